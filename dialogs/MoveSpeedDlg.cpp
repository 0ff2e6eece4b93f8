/*
 * Edits one speed through a text box and a spin button that must agree. DoModal fills both from
 * speed; typing then clamps the text and passes the value on to the spin. Accepting writes the
 * result back to speed, so a caller sets speed first and reads it after the dialog returns.
 */
#include "dialogs/MoveSpeedDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "dialogs/SpinButton.h"
#include "platform/DialogChecks.h"
#include "platform/ProfileHelpers.h"

MoveSpeedDlg::MoveSpeedDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("273"));
    setWindowTitle(QStringLiteral("Edit Movement Speed"));
    m_edit = withId(new QLineEdit(this), 1411);
    m_spin = withId(new SpinButton(this), 1008);
    connect(m_edit, &QLineEdit::textChanged, this, [this] { OnChangeSpeed(); });
    auto *row = new QHBoxLayout;
    row->setSpacing(1);
    row->addWidget(new QLabel(QStringLiteral("Movement Speed"), this));
    row->addWidget(m_edit, 1);
    row->addWidget(m_spin);
    auto *all = new QVBoxLayout(this);
    all->addLayout(row);
    addOkCancel(this, all);
}

int MoveSpeedDlg::DoModal()
{
    OnInitDialog();
    return runDialog(this);
}

void MoveSpeedDlg::OnInitDialog()
{
    // Keeps OnChangeSpeed out while the text is loaded, because the spin is set up only on the
    // line after.
    m_inited = false;
    m_edit->setText(QString::number(speed, 'g', 7));
    m_spin->setUp(1411, this, 1.0f, 0, speed, 1.0f, 10000.0f);
    RestoreWindowPosition(this, QStringLiteral("Move Speed Dlg"));
    m_inited = true;
}

void MoveSpeedDlg::OnChangeSpeed()
{
    if (!m_inited)
        return;
    // Typing 12000 turns the text into 10000; that setText re-enters this method, and the nested
    // call finds the value in range.
    const long v = textToLong(m_edit->text(), 15);
    // Only the whole-number prefix is checked here: "2.5" stays as typed.
    if (v > 10000)
        m_edit->setText(QStringLiteral("10000"));
    else if (v < 1)
        m_edit->setText(QStringLiteral("1"));
    m_spin->SetValue(float(qBound(1L, v, 10000L)));
}

void MoveSpeedDlg::accept()
{
    // An empty text or a zero becomes 1 before the range check.
    if (textToDouble(m_edit->text()) == 0) {
        m_edit->setText(QStringLiteral("1"));
        speed = 1.0f;
    }
    SaveWindowPosition(this, QStringLiteral("Move Speed Dlg"));
    double v;
    // A refused number keeps the dialog open and speed unchanged.
    if (!exchangeNumber(m_edit, 1, 10000, v))
        return;
    speed = float(v);
    QDialog::accept();
}
