// What the Script Editor and the Prototype Editor share: a working copy of a
// declared interface (eventIn, eventOut, exposedField and field entries with
// a data type, a name and a default value), the controls that edit one entry
// and the list that shows them all. Nothing reaches the node before the
// opener applies the entries after OK.
#pragma once

#include <QDialog>
#include <QString>

#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class OwnerDrawListCtrl;
class SoField;
class SoNode;

// 0 eventIn, 1 eventOut, 2 exposedField, 3 field: the alphabetical order.
enum ScriptFieldKind { KindEventIn = 0, KindEventOut = 1, KindExposedField = 2, KindField = 3 };
// 0 MFColor .. 18 SFVec3f, alphabetical.
enum ScriptFieldType {
    TypeMFColorEntry = 0, TypeMFFloatEntry, TypeMFInt32Entry, TypeMFNodeEntry, TypeMFRotationEntry,
    TypeMFStringEntry, TypeMFVec2fEntry, TypeMFVec3fEntry, TypeSFBoolEntry, TypeSFColorEntry, TypeSFFloatEntry,
    TypeSFImageEntry, TypeSFInt32Entry, TypeSFNodeEntry, TypeSFRotationEntry, TypeSFStringEntry, TypeSFTimeEntry,
    TypeSFVec2fEntry, TypeSFVec3fEntry, DataTypeCount
};

struct ScriptFieldEntry {
    int kind = KindEventIn;
    int dataType = TypeMFColorEntry;
    QString name;
    QString defaultValue = QStringLiteral(" ");   // " " for an entry without a value
};

class InterfaceEntryDlg : public QDialog {
public:
    // Names of the codes; empty for any other code.
    static QString GetInterfaceKindName(int code);
    static QString GetDataTypeName(int code);
    // The data type code of a field, -1 for a type outside the list.
    static int DataTypeOf(const SoField *field);

    // The declared entries of a node's interface table in table order, as
    // the editors list them (internal entries and the names in `skip` left
    // out): events without a value, node and image fields with an empty one.
    static std::vector<ScriptFieldEntry> EntriesOf(SoNode *node, const std::vector<QString> &skip = {});

    // A VRML identifier: what the reader can read back as a name.
    static bool IsVrmlIdentifier(const QString &name);

    // The working copy, filled by the opener before the dialog runs.
    std::vector<ScriptFieldEntry> entries;
    int kind;
    int dataType;
    QString fieldName;
    QString defaultValue = QStringLiteral(" ");
    // The data type the default value was made for (-1: none).
    int defaultValueType = -1;
    // Set Default Value chose the value since the last Apply.
    bool defaultValueChosen = false;

    void OnApply();
    void OnRemove();
    void OnSelChangeDataType();
    void OnSelChangeFieldType();
    void OnSetDefaultValue();
    void OnClickEntry();

    QComboBox *KindBox() const { return m_kindBox; }
    QComboBox *DataTypeBox() const { return m_typeBox; }
    QLineEdit *NameEdit() const { return m_nameEdit; }
    QLabel *DefaultValueLabel() const { return m_defaultLabel; }
    QPushButton *ApplyButton() const { return m_apply; }
    QPushButton *RemoveButton() const { return m_remove; }
    QPushButton *SetDefaultButton() const { return m_setDefault; }
    OwnerDrawListCtrl *EntryView() const { return m_view; }

protected:
    struct Ids {
        int kind, dataType, name, defaultValue, apply, remove, setDefault;
        const char *setDefaultText;
        // The Script Editor starts a new entry's default over after Apply.
        bool resetDefaultAfterApply;
    };
    InterfaceEntryDlg(QWidget *parent, const Ids &ids, int startKind, int startType, const QString &startName);

    // The entry controls laid out in a grid, the entry view below them.
    QGridLayout *EntryControls();
    // Columns, rows, the first entry in the controls.
    void InitEntries();
    // The entry controls from the members (false) or back into them (true).
    void UpdateEntryData(bool save);
    // Refuses (with a message) a name the reader could not read back.
    static bool CheckName(const QString &name, const char *what);

private:
    void InsertColumns();
    void FillList();
    void ShowFirstEntry();
    void AddEntryRow(const ScriptFieldEntry &entry, int row);
    void SetEntryRow(const ScriptFieldEntry &entry, int row);
    void SetTypeDefaultText();
    void UpdateDefaultValueButton();
    void ShowDefaultValue();

    Ids m_ids;
    QComboBox *m_kindBox = nullptr;
    QComboBox *m_typeBox = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QLabel *m_defaultLabel = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_setDefault = nullptr;
    OwnerDrawListCtrl *m_view = nullptr;
};

// Declares every entry on a Script or PROTO node, in list order.
template <class Node> void declareEntries(Node *node, const std::vector<ScriptFieldEntry> &entries)
{
    for (const ScriptFieldEntry &e : entries) {
        const QString type = InterfaceEntryDlg::GetDataTypeName(e.dataType);
        node->addDeclaration(e.kind, type.toUtf8().constData(), e.name.toUtf8().constData(),
                             e.defaultValue.toUtf8().constData());
    }
}
