/*
 * Edits a script as plain text in a resizable window. OnInitDialog copies text into the box and
 * accept copies it back, so Cancel leaves text as it was. The event filter sees the box's key
 * presses first and takes Ctrl+Tab out of them, because the box itself uses Tab for indenting.
 */
#include "dialogs/EditScriptDlg.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "platform/DialogChecks.h"
#include "res/Art.h"

namespace {
// Longest script accept keeps, in QString characters.
constexpr int kMaxScript = 65535;
}

EditScriptDlg::EditScriptDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("409"));
    setWindowTitle(QStringLiteral("Edit Script"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    const QPixmap icon = qbBitmap(415);
    if (!icon.isNull())
        setWindowIcon(QIcon(icon));
    m_box = withId(new QPlainTextEdit(this), 1526);
    m_box->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab stops every eight average characters, as an edit box has them;
    // the Tab key indents the script text, Ctrl+Tab moves on to OK and
    // Cancel.
    m_box->setTabStopDistance(8 * QFontMetrics(m_box->font()).averageCharWidth());
    m_box->setTabChangesFocus(false);
    m_box->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Script"), this);
    label->setBuddy(m_box);
    layout->addWidget(label);
    layout->addWidget(m_box, 1);
    addOkCancel(this, layout);
    // Below this the controls stay where they are.
    m_box->setMinimumSize(40, 20);
    // The larger of the layout's own minimum and kMinimumClient wins, for width and height
    // separately.
    setMinimumSize(std::max(kMinimumClient, layout->minimumSize().width()),
                   std::max(kMinimumClient, layout->minimumSize().height()));
    resize(480, 360);
}

int EditScriptDlg::DoModal()
{
    OnInitDialog();
    return runDialog(this);
}

void EditScriptDlg::OnInitDialog()
{
    m_box->setPlainText(text);
    m_box->setFocus();
}

void EditScriptDlg::accept()
{
    // Characters past the limit are dropped without a message; a shorter script is taken whole.
    text = m_box->toPlainText().left(kMaxScript);
    QDialog::accept();
}

bool EditScriptDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Qt usually reports Shift+Tab as Key_Backtab, but Key_Tab with Shift is handled too; both
        // move the focus backward. Returning true keeps the key from the box.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            (key->modifiers() & Qt::ControlModifier)) {
            focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
