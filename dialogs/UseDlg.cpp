/*
 * Offers the given names in a combo box and returns the selected one. The opener constructs it,
 * may preselect a name with SetName, and reads Name() afterwards.
 */
#include "dialogs/UseDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>

#include "platform/ProfileHelpers.h"

UseDlg::UseDlg(const QStringList &names, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Edit USE "));
    setObjectName(QStringLiteral("351"));
    auto *layout = new QFormLayout(this);
    m_names = new QComboBox(this);
    m_names->setObjectName(QStringLiteral("1410"));
    m_names->addItems(names);
    // A filled combo box would otherwise select its first entry; with -1, Name() is empty until
    // something is selected.
    m_names->setCurrentIndex(-1);
    layout->addRow(QStringLiteral("&DEF Name"), m_names);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so this connection runs UseDlg::accept even though it names the base
    // class.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
    RestoreWindowPosition(this, QStringLiteral("USE Dlg"));
}

void UseDlg::accept()
{
    SaveWindowPosition(this, QStringLiteral("Use Dlg"));
    QDialog::accept();
}

void UseDlg::SetName(const QString &name)
{
    const int at = m_names->findText(name, Qt::MatchExactly);
    // A name that is not in the list leaves the selection as it was.
    if (at >= 0)
        m_names->setCurrentIndex(at);
}

QString UseDlg::Name() const { return m_names->currentText().left(80); }
