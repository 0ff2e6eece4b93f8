/*
 * Asks for one line of text: OnInitDialog shows text in the box, and accept closes the dialog only
 * when exchangeText succeeds.
 */
#include "dialogs/EditStringDlg.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "platform/DialogChecks.h"

EditStringDlg::EditStringDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("144"));
    setWindowTitle(QStringLiteral("Edit String"));
    m_edit = withId(new QLineEdit(this), 1045);
    m_edit->setMinimumWidth(300);
    auto *all = new QVBoxLayout(this);
    all->addWidget(m_edit);
    addOkCancel(this, all);
}

int EditStringDlg::DoModal()
{
    OnInitDialog();
    return runDialog(this);
}

void EditStringDlg::OnInitDialog() { m_edit->setText(text); }

void EditStringDlg::accept()
{
    // On false the dialog stays open, so the user can correct the entry.
    if (exchangeText(m_edit, 128, text))
        QDialog::accept();
}
