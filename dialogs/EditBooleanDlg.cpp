/*
 * Edits a boolean through two exclusive radio buttons. The caller's choice selects the starting
 * button, each click updates both choice and the attached field, and the modal result tells the
 * caller whether to keep what the clicks wrote.
 */
#include "dialogs/EditBooleanDlg.h"

#include <Inventor/fields/SoSFBool.h>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "platform/DialogChecks.h"

EditBooleanDlg::EditBooleanDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("368"));
    setWindowTitle(QStringLiteral("Edit Boolean"));
    m_true = withId(new QRadioButton(QStringLiteral("&True"), this), 1455);
    m_false = withId(new QRadioButton(QStringLiteral("&False"), this), 1456);
    auto *group = new QButtonGroup(this);
    group->addButton(m_true);
    group->addButton(m_false);
    connect(m_true, &QRadioButton::clicked, this, &EditBooleanDlg::OnTrue);
    connect(m_false, &QRadioButton::clicked, this, &EditBooleanDlg::OnFalse);
    auto *all = new QVBoxLayout(this);
    all->addWidget(m_true);
    all->addWidget(m_false);
    addOkCancel(this, all);
}

int EditBooleanDlg::DoModal()
{
    OnInitDialog();
    const int r = runDialog(this);
    // The buttons are read again on OK: True gives 0, False gives 1 and no selection gives -1. The
    // field is not written here, so OK without a click leaves it untouched.
    if (r == IdOk)
        choice = m_true->isChecked() ? 0 : m_false->isChecked() ? 1 : -1;
    return r;
}

void EditBooleanDlg::OnInitDialog()
{
    m_true->setChecked(choice == 0);
    m_false->setChecked(choice == 1);
}

void EditBooleanDlg::OnTrue()
{
    m_true->setChecked(true);
    choice = 0;
    if (field)
        field->setValue(TRUE);
}

void EditBooleanDlg::OnFalse()
{
    m_false->setChecked(true);
    choice = 1;
    if (field)
        field->setValue(FALSE);
}
