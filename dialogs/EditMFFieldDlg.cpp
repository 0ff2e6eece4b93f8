/*
 * Edits a multiple-value field through a list with one row per value. The field is the source of
 * truth: the buttons change it directly, and the rows and texts are kept parallel to it by index.
 * Editing a string sets it directly, while the other types go through a temporary single-value
 * field that a type-specific dialog edits and whose text is then written back. selectedIndex
 * carries the current position between the buttons. OnInitDialog has to fill the list before the
 * buttons are used.
 */
#include "dialogs/EditMFFieldDlg.h"

#include <Inventor/SbRotation.h>
#include <Inventor/SbVec3f.h>
#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoMFInt32.h>
#include <Inventor/fields/SoMFRotation.h>
#include <Inventor/fields/SoMFString.h>
#include <Inventor/fields/SoMFVec2f.h>
#include <Inventor/fields/SoMFVec3f.h>
#include <Inventor/fields/SoSFColor.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFInt32.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFVec2f.h>
#include <Inventor/fields/SoSFVec3f.h>
#include <Inventor/nodes/SoMaterial.h>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/SoMfcColorEditor.h"
#include "dialogs/DialogParts.h"
#include "dialogs/EditNumberDlg.h"
#include "dialogs/EditStringDlg.h"
#include "dialogs/OwnerDrawListCtrl.h"
#include "dialogs/RotationDlg.h"
#include "dialogs/Vec2fDlg.h"
#include "dialogs/Vec3fDlg.h"
#include "platform/DialogChecks.h"

namespace {
// The null test comes first, so callers can ask about an unset field and simply get false.
bool is(const SoField *f, SoType t) { return f && f->isOfType(t); }

QString indexLabel(int i) { return QStringLiteral("[%1]").arg(i); }

QString fieldText(const SoField &f)
{
    SbString s;
    // SoField::get is not a const method, hence the cast; the field's value is only read.
    const_cast<SoField &>(f).get(s);
    return QString::fromUtf8(s.getString());
}

// The value editors of one element: each edits a single-value copy of the
// element in its dialog and returns the copy (for the caller to delete),
// as it was when the dialog was cancelled.
SoField *editColorValue(QWidget *parent, const SbString &text)
{
    auto *t = new SoSFColor;
    t->set(text.getString());
    auto *material = new SoMaterial;
    // The reference keeps the material alive while the editor is attached to it. The inner block
    // destroys the editor before unref releases the material.
    material->ref();
    {
        SoMfcColorEditor editor(parent, QStringLiteral("Edit Color"), t->getValue());
        editor.Attach(t, material);
        // The editor is attached to t and can change it while open, so the starting colour is kept
        // to undo those changes on cancel.
        const SbColor initial = t->getValue();
        if (editor.DoModal() != IdOk)
            t->setValue(initial);
    }
    material->unref();
    return t;
}

// An element of an MFFloat or MFInt32.
SoField *editNumberValue(QWidget *parent, SoField *field, int s)
{
    const bool isFloat = is(field, SoMFFloat::getClassTypeId());
    SoField *temp = nullptr;
    EditNumberDlg dlg(parent);
    // Each branch copies element s into a field of the matching single-value type. The later
    // static_casts depend on isFloat describing what temp really is, and anything that is not an
    // MFFloat is treated as an MFInt32.
    if (isFloat) {
        auto *t = new SoSFFloat;
        temp = t;
        t->setValue((*static_cast<SoMFFloat *>(field))[s]);
        dlg.title = QStringLiteral("Edit SFFloat");
        dlg.mode = 1;
        dlg.SetRange(0.1f, 2, -1000000000.0f, 1000000000.0f);
        dlg.value = t->getValue();
    } else {
        auto *t = new SoSFInt32;
        temp = t;
        t->setValue((*static_cast<SoMFInt32 *>(field))[s]);
        dlg.title = QStringLiteral("Edit SFInt32");
        dlg.mode = 0;
        dlg.SetRange(1.0f, 0, -1000000000.0f, 1000000000.0f);
        dlg.value = t->getValue();
    }
    // Taken before the dialog runs, while dlg.value still equals the element. On cancel it is
    // written back into temp, so the caller receives the old number.
    const double saved = dlg.value;
    dlg.field = temp;
    if (dlg.DoModal() != IdOk) {
        if (isFloat)
            static_cast<SoSFFloat *>(temp)->setValue(float(saved));
        else
            static_cast<SoSFInt32 *>(temp)->setValue(int(saved));
    }
    return temp;
}

// saved is passed by value, so it stays independent of the array element it came from. The dialog
// works on axis and angle, which getValue derives from the rotation, while a cancel restores the
// untouched rotation itself.
SoField *editRotationValue(QWidget *parent, const SbRotation saved)
{
    auto *t = new SoSFRotation;
    t->setValue(saved);
    RotationDlg dlg(parent);
    dlg.field = t;
    SbVec3f axis;
    float angle;
    saved.getValue(axis, angle);
    dlg.x = axis[0];
    dlg.y = axis[1];
    dlg.z = axis[2];
    dlg.angle = angle;
    if (dlg.DoModal() != IdOk)
        t->setValue(saved);
    return t;
}

SoField *editVec2fValue(QWidget *parent, const SbVec2f saved)
{
    auto *t = new SoSFVec2f;
    t->setValue(saved);
    Vec2fDlg dlg(parent);
    dlg.field = t;
    dlg.x = saved[0];
    dlg.y = saved[1];
    dlg.xMin = dlg.yMin = -1000000000.0f;
    dlg.xMax = dlg.yMax = 1000000000.0f;
    if (dlg.DoModal() != IdOk)
        t->setValue(saved);
    return t;
}

SoField *editVec3fValue(QWidget *parent, const SbVec3f saved)
{
    auto *t = new SoSFVec3f;
    t->setValue(saved);
    Vec3fDlg dlg(parent);
    dlg.field = t;
    dlg.x = saved[0];
    dlg.y = saved[1];
    dlg.z = saved[2];
    dlg.xMin = dlg.yMin = dlg.zMin = -1000000000.0f;
    dlg.xMax = dlg.yMax = dlg.zMax = 1000000000.0f;
    if (dlg.DoModal() != IdOk)
        t->setValue(saved);
    return t;
}

}  // namespace

EditMFFieldDlg::EditMFFieldDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("417"));
    setWindowTitle(QStringLiteral("Edit MFField"));
    m_list = withId(new OwnerDrawListCtrl(this), 59497);
    m_list->setMinimumSize(470, 200);
    connect(m_list, &OwnerDrawListCtrl::rowClicked, this, [this] { OnClickList(); });
    auto *buttons = new QVBoxLayout;
    struct B { int id; const char *text; void (EditMFFieldDlg::*slot)(); };
    for (const B &b : {B{1540, "&Add", &EditMFFieldDlg::OnAdd},
                       B{1541, "&Insert", &EditMFFieldDlg::OnInsert},
                       B{1542, "&Delete", &EditMFFieldDlg::OnDelete},
                       B{1543, "&Edit Value", &EditMFFieldDlg::OnEditValue}}) {
        auto *button = withId(new QPushButton(QLatin1String(b.text), this), b.id);
        // Push buttons in a QDialog are auto-default unless told otherwise, and would take over
        // the Enter key when focused. Turning that off leaves Enter to OK.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.slot);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addLayout(buttons);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    addOkCancel(this, all);
}

EditMFFieldDlg::~EditMFFieldDlg() = default;

int EditMFFieldDlg::DoModal()
{
    OnInitDialog();
    return runDialog(this);
}

void EditMFFieldDlg::OnInitDialog()
{
    // Rows and texts are emptied together before refilling, because insertRow adds to both and
    // expects them to have equal length.
    m_list->DeleteAllItems();
    texts.clear();
    m_list->InsertColumn(0, QStringLiteral("Index"), 50);
    m_list->InsertColumn(1, QStringLiteral("Value"), 400);
    m_list->columnCount = 2;
    if (field)
        for (int i = 0; i < field->getNum(); ++i)
            insertRow(i, valueText(i));
    m_list->SelectItem(selectedIndex);
}

// The text is in the form set1 parses, one number per component: a rotation gets the z axis and
// angle 0. The single blank for strings is a marker that setValueFromText turns into an empty
// string.
QString EditMFFieldDlg::defaultText() const
{
    if (is(field, SoMFColor::getClassTypeId()))
        return QStringLiteral("0 0 0");
    if (is(field, SoMFFloat::getClassTypeId()))
        return QStringLiteral("0.0");
    if (is(field, SoMFInt32::getClassTypeId()))
        return QStringLiteral("0");
    if (is(field, SoMFRotation::getClassTypeId()))
        return QStringLiteral("0 0 1 0");
    if (is(field, SoMFString::getClassTypeId()))
        return QStringLiteral(" ");
    if (is(field, SoMFVec2f::getClassTypeId()))
        return QStringLiteral("1 1");
    if (is(field, SoMFVec3f::getClassTypeId()))
        return QStringLiteral("1 1 1");
    return QStringLiteral(" ");
}

QString EditMFFieldDlg::valueText(int i) const
{
    if (!field || i < 0 || i >= field->getNum())
        return QStringLiteral(" ");
    QString text;
    if (is(field, SoMFString::getClassTypeId())) {
        // The string itself: its written form would show the quotes and the
        // escapes of quotes and backslashes.
        text = QString::fromUtf8((*static_cast<SoMFString *>(field))[i].getString());
    } else {
        SbString s;
        field->get1(i, s);
        text = QString::fromUtf8(s.getString());
        // Strips the text down to what lies between the outermost quotes. For "a b" with its
        // quotes, first is 0 and last is 4, so three characters from position 1 remain. A single
        // quote mark gives first equal to last and is left alone.
        const int first = text.indexOf(QLatin1Char('"')), last = text.lastIndexOf(QLatin1Char('"'));
        if (first >= 0 && last > first)
            text = text.mid(first + 1, last - first - 1);
    }
    // An empty value is shown as one blank, the same text a newly added string gets in its row.
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

void EditMFFieldDlg::insertRow(int i, const QString &text)
{
    const QString t = text.isEmpty() ? QStringLiteral(" ") : text;
    // An index at or past the end appends. This lets OnInitDialog fill an empty list in order and
    // OnAdd use the old count as the new row's index.
    if (i < texts.size())
        texts.insert(i, t);
    else
        texts.append(t);
    m_list->InsertItem(i, indexLabel(i));
    m_list->SetItemText(i, 0, indexLabel(i));
    m_list->SetItemText(i, 1, t);
}

void EditMFFieldDlg::refreshRows()
{
    if (!field)
        return;
    // Bounded by both counts, so a difference between field and list cannot index past either. The
    // labels are rewritten too, because an insert or delete shifts the number of each later row.
    for (int i = 0; i < field->getNum() && i < m_list->GetItemCount(); ++i) {
        const QString t = valueText(i);
        if (i < texts.size())
            texts[i] = t;
        m_list->SetItemText(i, 0, indexLabel(i));
        m_list->SetItemText(i, 1, t);
    }
}

// Replaces value i, so a caller adding a value must first open a slot with insertSpace. Strings
// bypass set1 because it would parse the text, and blanks or quotes inside a string have meaning
// there.
void EditMFFieldDlg::setValueFromText(int i, const QString &text)
{
    if (is(field, SoMFString::getClassTypeId())) {
        // A new string value is empty (its row shows a blank).
        static_cast<SoMFString *>(field)->set1Value(i, text == QLatin1String(" ")
                                                           ? SbString("")
                                                           : SbString(text.toUtf8().constData()));
        return;
    }
    field->set1(i, text.toUtf8().constData());
}

void EditMFFieldDlg::OnAdd()
{
    if (!field)
        return;
    const int n = field->getNum();
    // n is the count before the insertion and therefore the index of the new last value: with 3
    // values the new one is number 3, labelled [3].
    field->insertSpace(n, 1);
    setValueFromText(n, defaultText());
    insertRow(n, defaultText());
    selectedIndex = n;
    m_list->SelectItem(n);
}

void EditMFFieldDlg::OnInsert()
{
    if (!field)
        return;
    // With no values, inserting and adding come to the same thing; OnAdd also sets selectedIndex
    // to 0.
    if (field->getNum() == 0) {
        OnAdd();
        return;
    }
    // The upper bound is the count itself, not the last index, so a selection past the end inserts
    // after the last value: with 3 values, 7 becomes 3.
    const int s = qBound(0, selectedIndex, field->getNum());
    insertRow(s, defaultText());
    // Opens a slot by moving the later values up one place. Without it, setting value s would
    // overwrite the selected value instead of preceding it.
    field->insertSpace(s, 1);
    setValueFromText(s, defaultText());
    m_list->SelectItem(s);
    // The new row pushed the later ones down with their old labels. After an insert at 1, the row
    // still labelled [1] below it has to become [2].
    refreshRows();
}

void EditMFFieldDlg::OnDelete()
{
    if (!field || m_list->GetItemCount() == 0)
        return;
    const int s = selectedIndex;
    if (s < 0 || s >= m_list->GetItemCount() || s >= field->getNum())
        return;
    // Row, field value and text at s are removed together, before refreshRows pairs them by index
    // again.
    m_list->DeleteItem(s);
    field->deleteValues(s, 1);
    if (s < texts.size())
        texts.removeAt(s);
    refreshRows();
    // Deleting the last row leaves the selection one past the end. Deleting index 2 of 3 leaves 2
    // rows, so the selection moves to 1; when the only row goes, it stays 0.
    if (selectedIndex == m_list->GetItemCount() && selectedIndex != 0)
        --selectedIndex;
    m_list->SelectItem(selectedIndex);
}

void EditMFFieldDlg::OnClickList()
{
    // A negative row means nothing is selected; the earlier index is then kept for the buttons.
    const int row = m_list->GetSelectedItem();
    if (row >= 0)
        selectedIndex = row;
}

void EditMFFieldDlg::OnEditValue()
{
    if (!field || m_list->GetItemCount() == 0)
        return;
    const int s = selectedIndex;
    if (s < 0 || s >= field->getNum())
        return;
    QWidget *parent = editorParent ? editorParent : this;
    SoField *temp = nullptr;

    if (is(field, SoMFString::getClassTypeId())) {
        auto *mf = static_cast<SoMFString *>(field);
        EditStringDlg dlg(parent);
        dlg.text = QString::fromUtf8((*mf)[s].getString());
        // Set as the string itself: no text form, so quotes and backslashes
        // come back as they were.
        if (dlg.DoModal() == IdOk)
            mf->set1Value(s, SbString(dlg.text.toUtf8().constData()));
    } else if (is(field, SoMFColor::getClassTypeId())) {
        SbString one;
        // The colour travels as text: get1 writes this one element, and editColorValue parses it
        // into its temporary field.
        field->get1(s, one);
        temp = editColorValue(parent, one);
    } else if (is(field, SoMFFloat::getClassTypeId()) || is(field, SoMFInt32::getClassTypeId())) {
        temp = editNumberValue(parent, field, s);
    } else if (is(field, SoMFRotation::getClassTypeId())) {
        temp = editRotationValue(parent, (*static_cast<SoMFRotation *>(field))[s]);
    } else if (is(field, SoMFVec2f::getClassTypeId())) {
        temp = editVec2fValue(parent, (*static_cast<SoMFVec2f *>(field))[s]);
    } else if (is(field, SoMFVec3f::getClassTypeId())) {
        temp = editVec3fValue(parent, (*static_cast<SoMFVec3f *>(field))[s]);
    } else {
        // A type without an editor leaves the field and the rows unchanged.
        return;
    }
    if (temp) {
        // The text form lets one call serve all the non-string types. After a cancel temp holds
        // the starting value again, so the same path writes that back. temp belongs to this method
        // and is deleted once its text has been taken.
        field->set1(s, fieldText(*temp).toUtf8().constData());
        delete temp;
    }
    refreshRows();
    m_list->viewport()->update();
}
