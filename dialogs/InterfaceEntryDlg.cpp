/*
 * Edits a list of interface declarations, each with a kind, data type, name and default value.
 * entries holds the data and m_view shows it row for row, so both must change together and keep
 * the same indices. kind, dataType and fieldName mirror the input controls through
 * UpdateEntryData, while defaultValue has its own label. defaultValueType and defaultValueChosen
 * record what that value was made for, and OnApply uses them to decide whether an entry may take
 * it. entries must be filled before InitEntries is called.
 */
#include "dialogs/InterfaceEntryDlg.h"

#include <Inventor/SbColor.h>
#include <Inventor/SbRotation.h>
#include <Inventor/fields/SoMField.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFColor.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFInt32.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFString.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/fields/SoSFVec2f.h>
#include <Inventor/fields/SoSFVec3f.h>
#include <Inventor/nodes/SoMaterial.h>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <memory>

#include "core/MwDataLink.h"
#include "core/MwDeclarationFields.h"
#include "core/MwRuntime.h"
#include "dialogs/DialogParts.h"
#include "dialogs/FieldEditors.h"
#include "dialogs/OwnerDrawListCtrl.h"
#include "platform/DialogChecks.h"
#include "platform/Ui.h"

namespace {

// The position is the kind code: the combo box is filled in this order and its index is stored as
// kind.
const char *const kKindNames[] = {"eventIn", "eventOut", "exposedField", "field"};
// The position is the data type code, used by the combo box, by DataTypeOf and for looking up the
// field class.
const char *const kTypeNames[] = {"MFColor",  "MFFloat",  "MFInt32",  "MFNode",     "MFRotation",
                                  "MFString", "MFVec2f",  "MFVec3f",  "SFBool",     "SFColor",
                                  "SFFloat",  "SFImage",  "SFInt32",  "SFNode",     "SFRotation",
                                  "SFString", "SFTime",   "SFVec2f",  "SFVec3f"};
// This checks the number of names, not their order, which has to be kept in step with the type
// codes by hand.
static_assert(sizeof(kTypeNames) / sizeof(kTypeNames[0]) == DataTypeCount, "one name per data type");

// Words that VRML keeps for itself: never a name.
const char *const kKeywords[] = {"DEF",  "EXTERNPROTO", "FALSE",   "IS",       "NULL",         "PROTO", "ROUTE",
                                 "TO",   "TRUE",        "USE",     "eventIn",  "eventOut",     "exposedField",
                                 "field"};

// Types whose default is not edited as text; Set Default Value is off for them.
bool holdsNoText(int type) { return type == TypeMFNodeEntry || type == TypeSFImageEntry || type == TypeSFNodeEntry; }

bool isEvent(int kind) { return kind == KindEventIn || kind == KindEventOut; }

// The default value a change of kind or data type puts into the controls.
QString typeDefaultText(int type)
{
    // The default branch gives nodes and images a single space, which blank() reads as no value. A
    // string starts empty, which is blank as well.
    switch (type) {
    case TypeMFColorEntry: case TypeSFColorEntry: return QStringLiteral("0 0 0");
    case TypeMFFloatEntry: case TypeSFFloatEntry: return QStringLiteral("0.0");
    case TypeMFInt32Entry: case TypeSFInt32Entry: case TypeSFTimeEntry: return QStringLiteral("0");
    case TypeMFRotationEntry: case TypeSFRotationEntry: return QStringLiteral("0 0 1 0");
    case TypeMFStringEntry: case TypeSFStringEntry: return QString();
    case TypeMFVec2fEntry: case TypeSFVec2fEntry: return QStringLiteral("1 1");
    case TypeMFVec3fEntry: case TypeSFVec3fEntry: return QStringLiteral("1 1 1");
    case TypeSFBoolEntry: return QStringLiteral("TRUE");
    default: return QStringLiteral(" ");
    }
}

// The value a value dialog starts from when the entry has none yet.
QString startText(int type)
{
    // Differs from typeDefaultText just for single vectors: SFVec2f starts at "0 0" rather than "1
    // 1", while MFVec2f keeps "1 1".
    switch (type) {
    case TypeSFVec2fEntry: return QStringLiteral("0 0");
    case TypeSFVec3fEntry: return QStringLiteral("0 0 0");
    default: return typeDefaultText(type);
    }
}

// An empty text and exactly one space both stand for no value.
bool blank(const QString &text) { return text.isEmpty() || text == QLatin1String(" "); }

QString fieldText(SoField *field)
{
    // Inventor writes the value in its file syntax, the same form SoField::set reads, so the text
    // can be fed back into a field later.
    SbString s;
    field->get(s);
    return QString::fromUtf8(s.getString());
}

// The Edit Number dialog's settings.
bool numberRequest(FieldEditRequest &r, const char *title, int mode, double value, double step, int decimals)
{
    // Always returns true, so that requestFor can return the call directly. The limits in the
    // request are left as the caller set them.
    r.kind = FieldEditRequest::Number;
    r.title = QLatin1String(title);
    r.numberMode = mode;
    r.value = value;
    r.step = step;
    r.decimals = decimals;
    return true;
}

// Fills the request of the value dialog for a temporary field of the type;
// false when the type has no dialog.
bool requestFor(int type, SoField *f, SoNode *material, FieldEditRequest &r)
{
    // The request just points at the field; whoever owns it must keep it alive until the dialog
    // has run.
    r.field = f;
    r.min = -1000000000.0;
    r.max = 1000000000.0;
    // Relies on the multiple-value types coming first, up to MFVec3f. MFNode would pass too;
    // OnSetDefaultValue turns it away beforehand.
    if (type <= TypeMFVec3fEntry) {
        r.kind = FieldEditRequest::MFField;
        return true;
    }
    switch (type) {
    case TypeSFBoolEntry:
        r.kind = FieldEditRequest::Boolean;
        r.choice = static_cast<SoSFBool *>(f)->getValue() ? 1 : 0;
        return true;
    case TypeSFColorEntry:
        r.kind = FieldEditRequest::Color;
        r.title = QStringLiteral("Edit Color");
        r.owner = material;
        static_cast<SoSFColor *>(f)->getValue().getValue(r.values[0], r.values[1], r.values[2]);
        return true;
    case TypeSFFloatEntry:
        return numberRequest(r, "Edit SFFloat", FieldEditRequest::FloatMode, static_cast<SoSFFloat *>(f)->getValue(),
                             0.1, 2);
    case TypeSFInt32Entry:
        return numberRequest(r, "Edit SFInt32", FieldEditRequest::IntegerMode, static_cast<SoSFInt32 *>(f)->getValue(),
                             1, 0);
    case TypeSFTimeEntry:
        // A time may not be negative, so the general lower limit set above is replaced.
        r.min = 0;
        return numberRequest(r, "Edit SFTime", FieldEditRequest::TimeMode,
                             static_cast<SoSFTime *>(f)->getValue().getValue(), 0.1, 2);
    case TypeSFRotationEntry: {
        r.kind = FieldEditRequest::Rotation;
        SbVec3f axis;
        float angle = 0;
        static_cast<SoSFRotation *>(f)->getValue().getValue(axis, angle);
        r.values[0] = axis[0], r.values[1] = axis[1], r.values[2] = axis[2], r.values[3] = angle;
        return true;
    }
    case TypeSFStringEntry:
        r.kind = FieldEditRequest::String;
        r.text = QString::fromUtf8(static_cast<SoSFString *>(f)->getValue().getString());
        return true;
    case TypeSFVec2fEntry: {
        r.kind = FieldEditRequest::Vec2f;
        const SbVec2f v = static_cast<SoSFVec2f *>(f)->getValue();
        r.values[0] = v[0], r.values[1] = v[1];
        // One low and high pair for each component.
        const float limits[4] = {-1e9f, 1e9f, -1e9f, 1e9f};
        std::copy(limits, limits + 4, r.limits);
        return true;
    }
    case TypeSFVec3fEntry: {
        r.kind = FieldEditRequest::Vec3f;
        const SbVec3f v = static_cast<SoSFVec3f *>(f)->getValue();
        r.values[0] = v[0], r.values[1] = v[1], r.values[2] = v[2];
        const float limits[6] = {-1e9f, 1e9f, -1e9f, 1e9f, -1e9f, 1e9f};
        std::copy(limits, limits + 6, r.limits);
        return true;
    }
    default:
        // Reached for the single node and image types, which have no value dialog.
        return false;
    }
}

}  // namespace

// --- names and codes -------------------------------------------------------------------------------

QString InterfaceEntryDlg::GetInterfaceKindName(int code)
{
    return code >= 0 && code < 4 ? QLatin1String(kKindNames[code]) : QString();
}

QString InterfaceEntryDlg::GetDataTypeName(int code)
{
    // A code outside the table, such as the -1 DataTypeOf returns for an unknown type, gives an
    // empty name.
    return code >= 0 && code < DataTypeCount ? QLatin1String(kTypeNames[code]) : QString();
}

int InterfaceEntryDlg::DataTypeOf(const SoField *field)
{
    if (!field)
        return -1;
    // Matches by VRML type name, so the result follows the order of kTypeNames and not any
    // Inventor type number.
    const std::string name = MwRuntime::vrmlFieldTypeName(field->getTypeId());
    for (int i = 0; i < DataTypeCount; i++)
        if (name == kTypeNames[i])
            return i;
    return -1;
}

std::vector<ScriptFieldEntry> InterfaceEntryDlg::EntriesOf(SoNode *node, const std::vector<QString> &skip)
{
    std::vector<ScriptFieldEntry> out;
    // A null node and a node without a data link both give an empty list.
    MwDataLink *link = node ? MwRuntime::getDataLink(node) : nullptr;
    if (!link)
        return out;
    for (MwFieldLink *e : link->entries) {
        // Internal links and links without a field are not part of the declared interface shown to
        // the user.
        if (e->kind == MW_INTERNAL || !e->field)
            continue;
        ScriptFieldEntry entry;
        entry.name = QString::fromUtf8(e->name.getString());
        if (std::find(skip.begin(), skip.end(), entry.name) != skip.end())
            continue;
        entry.kind = mwDeclarationOfKind(e->kind);
        entry.dataType = DataTypeOf(e->field);
        // An event carries no default, so it gets the single space that UpdateDefaultValueButton
        // also uses; node and image types get an empty text.
        if (isEvent(entry.kind))
            entry.defaultValue = QStringLiteral(" ");
        else if (holdsNoText(entry.dataType))
            entry.defaultValue.clear();
        else
            entry.defaultValue = fieldText(e->field);
        out.push_back(entry);
    }
    return out;
}

bool InterfaceEntryDlg::IsVrmlIdentifier(const QString &name)
{
    if (!IsValidDefName(name))
        return false;
    // The comparison is case sensitive: "TRUE" is refused here, "true" is not.
    for (const char *word : kKeywords)
        if (name == QLatin1String(word))
            return false;
    return true;
}

bool InterfaceEntryDlg::CheckName(const QString &name, const char *what)
{
    // A valid name passes silently; a refused one brings up a message, so this belongs in answers
    // to user actions.
    if (IsVrmlIdentifier(name))
        return true;
    showMessage(QStringLiteral("\"%1\" is not a valid %2 name. A name may not begin with a digit, '+' or '-', nor "
                               "contain blanks, quotes, '#', '.', ',', braces, brackets, backslashes or control "
                               "characters, nor be a VRML keyword.")
                    .arg(name, QLatin1String(what)),
                MsgIcon::Exclamation, MsgOk);
    return false;
}

// --- the dialog ------------------------------------------------------------------------------------

InterfaceEntryDlg::InterfaceEntryDlg(QWidget *parent, const Ids &ids, int startKind, int startType,
                                     const QString &startName)
    : QDialog(parent), kind(startKind), dataType(startType), fieldName(startName), m_ids(ids)
{
    m_kindBox = withId(new QComboBox(this), ids.kind);
    for (const char *name : kKindNames)
        m_kindBox->addItem(QLatin1String(name));
    m_typeBox = withId(new QComboBox(this), ids.dataType);
    for (const char *name : kTypeNames)
        m_typeBox->addItem(QLatin1String(name));
    m_nameEdit = withId(new QLineEdit(this), ids.name);
    m_nameEdit->setMaxLength(80);
    m_defaultLabel = withId(new QLabel(this), ids.defaultValue);
    m_defaultLabel->setMinimumWidth(120);
    m_apply = withId(new QPushButton(QStringLiteral("&Apply"), this), ids.apply);
    m_remove = withId(new QPushButton(QStringLiteral("&Remove"), this), ids.remove);
    m_setDefault = withId(new QPushButton(QLatin1String(ids.setDefaultText), this), ids.setDefault);
    // Push buttons in a QDialog are auto-default. Turning that off keeps Enter in the name box
    // from pressing one of these three.
    for (QPushButton *b : {m_apply, m_remove, m_setDefault})
        b->setAutoDefault(false);
    m_view = withId(new OwnerDrawListCtrl(this), 59497);
    m_view->setMinimumSize(440, 140);

    // activated comes from user choices and not from setCurrentIndex, so loading an entry does not
    // reset its default value. Choosing the same item again does emit it, and so resets the value.
    connect(m_kindBox, &QComboBox::activated, this, [this] { OnSelChangeFieldType(); });
    connect(m_typeBox, &QComboBox::activated, this, [this] { OnSelChangeDataType(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(m_setDefault, &QPushButton::clicked, this, [this] { OnSetDefaultValue(); });
    connect(m_view, &OwnerDrawListCtrl::rowClicked, this, [this] { OnClickEntry(); });
}

QGridLayout *InterfaceEntryDlg::EntryControls()
{
    // The layout is returned without a parent, and the caller has to put it into the dialog's own
    // layout. The widgets already belong to the dialog.
    auto *grid = new QGridLayout;
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("Field &Type:"), m_kindBox), 0, 0);
    grid->addWidget(m_kindBox, 0, 1);
    grid->addWidget(label(QStringLiteral("&Data Type:"), m_typeBox), 0, 2);
    grid->addWidget(m_typeBox, 0, 3);
    grid->addWidget(label(QStringLiteral("Field &Name:"), m_nameEdit), 1, 0);
    grid->addWidget(m_nameEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Default Value:"), this), 1, 2);
    grid->addWidget(m_defaultLabel, 1, 3);
    grid->addWidget(m_setDefault, 2, 1);
    grid->addWidget(m_apply, 2, 2);
    grid->addWidget(m_remove, 2, 3);
    grid->addWidget(m_view, 3, 0, 1, 4);
    return grid;
}

void InterfaceEntryDlg::InitEntries()
{
    // The columns must exist before FillList sets their cells, and the rows before ShowFirstEntry
    // selects one.
    InsertColumns();
    FillList();
    ShowFirstEntry();
}

void InterfaceEntryDlg::InsertColumns()
{
    // columnCount marks the columns as made, so InitEntries can run again without adding them
    // twice.
    if (m_view->columnCount == 4)
        return;
    m_view->InsertColumn(0, QStringLiteral("Field Type"), 100);
    m_view->InsertColumn(1, QStringLiteral("Data Type"), 100);
    m_view->InsertColumn(2, QStringLiteral("Field Name"), 100);
    m_view->InsertColumn(3, QStringLiteral("Default Value"), 125);
    m_view->columnCount = 4;
}

void InterfaceEntryDlg::FillList()
{
    m_view->DeleteAllItems();
    for (size_t i = 0; i < entries.size(); i++)
        AddEntryRow(entries[i], int(i));
}

void InterfaceEntryDlg::ShowFirstEntry()
{
    // With entries, the first one is loaded into the members and selected; without any, the kind,
    // type and name already in the members stay and just the default text is made for that type.
    if (!entries.empty()) {
        const ScriptFieldEntry &e = entries.front();
        dataType = e.dataType;
        kind = e.kind;
        fieldName = e.name;
        defaultValue = e.defaultValue;
        defaultValueType = e.dataType;
        m_view->SelectItem(0);
    } else {
        SetTypeDefaultText();
    }
    UpdateEntryData(false);
    // Runs after the members are loaded because it reads kind and dataType, and before the label
    // is shown because it may blank the default of an event.
    UpdateDefaultValueButton();
    ShowDefaultValue();
}

void InterfaceEntryDlg::AddEntryRow(const ScriptFieldEntry &entry, int row)
{
    // The row has to exist before its cells are set; row must be the entry's index in entries.
    m_view->InsertItem(row, QString());
    SetEntryRow(entry, row);
}

void InterfaceEntryDlg::SetEntryRow(const ScriptFieldEntry &entry, int row)
{
    m_view->SetItemText(row, 0, GetInterfaceKindName(entry.kind));
    m_view->SetItemText(row, 1, GetDataTypeName(entry.dataType));
    m_view->SetItemText(row, 2, entry.name);
    m_view->SetItemText(row, 3, entry.defaultValue);
    m_view->viewport()->update();
}

void InterfaceEntryDlg::UpdateEntryData(bool save)
{
    // save true reads the controls into the members, false writes the members to the controls. A
    // combo box without a selection yields -1, which is why callers test for negative codes. The
    // default value is not moved in either direction.
    if (save) {
        kind = m_kindBox->currentIndex();
        dataType = m_typeBox->currentIndex();
        // Blanks around a name are never part of it.
        fieldName = m_nameEdit->text().trimmed();
        return;
    }
    const QSignalBlocker quietKind(m_kindBox), quietType(m_typeBox);
    m_kindBox->setCurrentIndex(kind);
    m_typeBox->setCurrentIndex(dataType);
    m_nameEdit->setText(fieldName);
}

void InterfaceEntryDlg::ShowDefaultValue() { m_defaultLabel->setText(defaultValue); }

void InterfaceEntryDlg::SetTypeDefaultText()
{
    // The Prototype Editor keeps the value for the new fields it makes: it
    // shows the value they will take, the type's start value.
    defaultValue = m_ids.resetDefaultAfterApply ? typeDefaultText(dataType) : startText(dataType);
    // Tags the text with the type it was made for; OnApply and OnSetDefaultValue compare this tag
    // before they reuse the text.
    defaultValueType = dataType;
    // A value picked in a value dialog for the previous choice no longer counts as chosen.
    defaultValueChosen = false;
    ShowDefaultValue();
}

void InterfaceEntryDlg::UpdateDefaultValueButton()
{
    // Just fields and exposed fields of a type with editable text have a default value.
    const bool valued = (kind == KindExposedField || kind == KindField) && dataType >= 0 &&
                        dataType < DataTypeCount && !holdsNoText(dataType);
    m_setDefault->setEnabled(valued);
    // Overwrites whatever SetTypeDefaultText made, so this method has to run after it.
    if (!valued) {
        defaultValue = QStringLiteral(" ");
        ShowDefaultValue();
    }
}

void InterfaceEntryDlg::OnSelChangeFieldType()
{
    // The members must be current first, since the next two calls read them. Picking eventIn with
    // SFFloat makes "0.0" and then blanks it to " ".
    UpdateEntryData(true);
    SetTypeDefaultText();
    UpdateDefaultValueButton();
}

void InterfaceEntryDlg::OnSelChangeDataType()
{
    // Reads the new type before the default is made. A default chosen for the old type is dropped,
    // even if the user goes back to that type.
    UpdateEntryData(true);
    defaultValue = QStringLiteral(" ");
    ShowDefaultValue();
    SetTypeDefaultText();
    UpdateDefaultValueButton();
}

void InterfaceEntryDlg::OnClickEntry()
{
    const int row = m_view->GetSelectedItem();
    // Covers a click that leaves no valid row selected; the controls then stay as they are.
    if (row < 0 || row >= int(entries.size()))
        return;
    const ScriptFieldEntry &e = entries[size_t(row)];
    kind = e.kind;
    dataType = e.dataType;
    fieldName = e.name;
    defaultValue = e.defaultValue;
    defaultValueType = e.dataType;
    // The value shown belongs to the clicked entry and was not picked for a new one, so OnApply
    // must not treat it as chosen.
    defaultValueChosen = false;
    ShowDefaultValue();
    UpdateEntryData(false);
    UpdateDefaultValueButton();
}

void InterfaceEntryDlg::OnApply()
{
    UpdateEntryData(true);
    // An entry needs a kind and a data type; an empty name adds nothing.
    if (fieldName.isEmpty() || kind < 0 || dataType < 0)
        return;
    // Runs before anything is changed, so a refused name leaves the list and the default value
    // alone.
    if (!CheckName(fieldName, "field"))
        return;
    // A value made for another data type never passes to this entry: it
    // starts from its type's start value.
    if ((kind == KindExposedField || kind == KindField) && !holdsNoText(dataType) && defaultValueType != dataType) {
        defaultValue = startText(dataType);
        defaultValueType = dataType;
        ShowDefaultValue();
    }
    // The name is the key: a match is replaced in place, otherwise a new entry is appended, so
    // applying does not produce a second entry of the same name. Changing the name of a selected
    // entry therefore adds an entry and keeps the old one.
    auto same = std::find_if(entries.begin(), entries.end(),
                             [this](const ScriptFieldEntry &e) { return e.name == fieldName; });
    // A new field takes the value Set Default Value chose for it, else its
    // type's start value, never the value shown for another entry.
    if (same == entries.end() && !m_ids.resetDefaultAfterApply && !defaultValueChosen &&
        (kind == KindExposedField || kind == KindField) && !holdsNoText(dataType)) {
        // Clicking an SFFloat entry with "2.5", typing an unused name and applying gives the new
        // entry "0.0". With resetDefaultAfterApply set, the new entry takes the "2.5".
        defaultValue = startText(dataType);
        ShowDefaultValue();
    }
    // A chosen value serves one Apply; the next new name needs its own choice.
    defaultValueChosen = false;
    const ScriptFieldEntry entry{kind, dataType, fieldName, defaultValue};
    if (same != entries.end()) {
        *same = entry;
        // The distance from begin() is also the row, because the list shows entries in the same
        // order.
        SetEntryRow(entry, int(same - entries.begin()));
    } else {
        entries.push_back(entry);
        AddEntryRow(entry, int(entries.size()) - 1);
    }
    // The entry has its own copy by now. OnSetDefaultValue reads this space as no value and begins
    // from the type's start value.
    if (m_ids.resetDefaultAfterApply)
        defaultValue = QStringLiteral(" ");
}

void InterfaceEntryDlg::OnRemove()
{
    const int row = m_view->GetSelectedItem();
    if (m_view->GetItemCount() == 0 || row < 0 || row >= int(entries.size()))
        return;
    // The entry and its row go together; removing just one would shift every later index between
    // entries and the list.
    entries.erase(entries.begin() + row);
    m_view->DeleteItem(row);
    // Selects the entry that moved up into the gap, or the new last one: removing row 2 of three
    // selects row 1. Removing the only entry passes -1.
    m_view->SelectItem(row < m_view->GetItemCount() ? row : row - 1);
}

void InterfaceEntryDlg::OnSetDefaultValue()
{
    UpdateEntryData(true);
    if (dataType < 0 || dataType >= DataTypeCount || holdsNoText(dataType))
        return;
    const SoType type = mwDeclaredFieldType(kTypeNames[dataType]);
    // A type Inventor does not know or cannot create ends the action without a message.
    if (type.isBad() || !type.canCreateInstance())
        return;
    // The value dialog works on this temporary field, which is deleted on return. No node is
    // touched, and the list changes only when the user applies.
    std::unique_ptr<SoField> field(static_cast<SoField *>(type.createInstance()));
    // Starts from the shown value if it was made for this type, otherwise from the type's start
    // value.
    if (blank(defaultValue) || defaultValueType != dataType)
        defaultValue = startText(dataType);
    defaultValueType = dataType;
    // Taken after the start value is filled in, so Cancel on an entry without a value leaves that
    // start value showing, not a blank.
    const QString before = defaultValue;
    // A blank text holds nothing to parse, so the field then keeps the value it was created with.
    if (!blank(defaultValue))
        field->set(defaultValue.toUtf8().constData());
    // The colour editor works on a material while it is open.
    SoMaterial *material = new SoMaterial;
    // Inventor nodes are reference counted from zero. This reference keeps the material alive
    // while the editor runs, and the unref below deletes it once nothing else holds it.
    material->ref();
    FieldEditRequest r;
    if (requestFor(dataType, field.get(), material, r)) {
        if (FieldEditors::get().Run(r)) {
            // Edit String returns its result in r.text and does not write the field, so the field
            // is set here before it is read back.
            if (dataType == TypeSFStringEntry)
                static_cast<SoSFString *>(field.get())->setValue(r.text.toUtf8().constData());
            // Takes the field's own spelling of the value; a string abc comes back in quotes,
            // ready to be parsed on the next run.
            defaultValue = fieldText(field.get());
            // Lets the next Apply give this value to a new name instead of the type's start value.
            defaultValueChosen = true;
        } else {
            defaultValue = before;
        }
    }
    material->unref();
    ShowDefaultValue();
}
