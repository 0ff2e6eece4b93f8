/*
 * Asks for a PROTO's name above the entry controls inherited from InterfaceEntryDlg. DoModal fills
 * the controls from protoName and the entries before running, so the caller sets these first;
 * accept stores them back only once the name has passed CheckProtoName.
 */
#include "dialogs/PrototypeEditorDlg.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/MwProtoInstance.h"
#include "core/MwRuntime.h"
#include "dialogs/DialogParts.h"
#include "platform/DialogChecks.h"

PrototypeEditorDlg::PrototypeEditorDlg(QWidget *parent)
    : InterfaceEntryDlg(parent, {20004, 20005, 20006, 1513, 20001, 20002, 1511, "&Set Default Value", false}, 0, 0,
                        QString())
{
    setObjectName(QStringLiteral("20018"));
    setWindowTitle(QStringLiteral("Prototype Editor"));
    m_protoNameEdit = withId(new QLineEdit(this), 20003);
    m_protoNameEdit->setMaxLength(80);
    auto *layout = new QVBoxLayout(this);
    auto *nameRow = new QFormLayout;
    nameRow->addRow(QStringLiteral("&PROTO Name:"), m_protoNameEdit);
    layout->addLayout(nameRow);
    layout->addLayout(EntryControls());
    addOkCancel(this, layout);
}

int PrototypeEditorDlg::DoModal()
{
    OnInitDialog();
    return runDialog(this);
}

void PrototypeEditorDlg::OnInitDialog()
{
    m_protoNameEdit->setText(protoName);
    InitEntries();
}

bool PrototypeEditorDlg::CheckProtoName(const QString &name)
{
    if (name.isEmpty())
        return true;
    if (!CheckName(name, "PROTO"))
        return false;
    // A node type of the program or the library keeps its name; another
    // PROTO's name may be taken again.
    const SoType type = MwRuntime::typeFromVrmlName(name.toUtf8().constData());
    // A bad type means the name is unknown and so free; a type derived from MwProtoInstance
    // belongs to a PROTO. What remains is a built-in node type, which is refused.
    if (type.isBad() || type.isDerivedFrom(MwProtoInstance::getClassTypeId()))
        return true;
    showMessage(QStringLiteral("\"%1\" is the name of a built-in node type. Please choose another PROTO name.")
                    .arg(name),
                MsgIcon::Exclamation, MsgOk);
    return false;
}

void PrototypeEditorDlg::accept()
{
    // Outer blanks are dropped before the tests, so a name of blanks alone counts as empty. This
    // test is needed because CheckProtoName lets empty text pass.
    const QString name = m_protoNameEdit->text().trimmed();
    // A PROTO without a name cannot be written: the dialog stays open with
    // everything applied so far.
    if (name.isEmpty()) {
        showMessage(QStringLiteral("Please enter a PROTO name."), MsgIcon::Exclamation, MsgOk);
        m_protoNameEdit->setFocus();
        return;
    }
    if (!CheckProtoName(name)) {
        m_protoNameEdit->setFocus();
        m_protoNameEdit->selectAll();
        return;
    }
    // Reached only with a valid name, so a refused OK leaves protoName as it was.
    protoName = name;
    UpdateEntryData(true);
    QDialog::accept();
}
