/*
 * Shows the text in lines as a list and reports the picked row through chosenIndex. Filling the
 * list uses up lines from the front, so afterwards that string is free to carry the chosen text
 * back. Selecting a row updates chosenIndex at once; OK then stores the row's text, while a double
 * click closes the dialog without doing so.
 */
#include "dialogs/SelectFieldDlg.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "platform/DialogChecks.h"

SelectFieldDlg::SelectFieldDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("400"));
    m_label = withId(new QLabel(this), 1529);
    m_list = withId(new QListWidget(this), 1528);
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnSelChangeList(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnDblClkList(); });
    auto *all = new QVBoxLayout(this);
    all->addWidget(m_label);
    all->addWidget(m_list);
    addOkCancel(this, all);
}

int SelectFieldDlg::DoModal()
{
    OnInitDialog();
    return runDialog(this);
}

void SelectFieldDlg::OnInitDialog()
{
    switch (mode) {
    case 0:
        setWindowTitle(QStringLiteral("Select Field For IS Connection"));
        m_label->setText(QStringLiteral("Available Fields:"));
        break;
    case 1:
        setWindowTitle(QStringLiteral("Select Prototype For Instance"));
        m_label->setText(QStringLiteral("Legal Prototypes:"));
        break;
    default:
        setWindowTitle(QStringLiteral("Undefined"));
        m_label->setText(QStringLiteral("Undefined:"));
        break;
    }
    // Signals stay blocked while the list is rebuilt, so OnSelChangeList cannot overwrite
    // chosenIndex before the user has picked a row.
    m_list->blockSignals(true);
    m_list->clear();
    // One entry per line up to the first empty line.
    for (;;) {
        const int lf = lines.indexOf(QLatin1Char('\n'));
        const QString piece = lf < 0 ? lines : lines.left(lf);
        if (piece.isEmpty())
            break;
        m_list->addItem(piece);
        // Removes the entry along with its line feed. "A\nB\n" gives rows 0 and 1 and leaves lines
        // empty, which ends the loop; a last line without a line feed is taken whole.
        lines.remove(0, lf < 0 ? lines.size() : lf + 1);
    }
    m_list->setCurrentRow(-1);
    m_list->blockSignals(false);
}

void SelectFieldDlg::OnSelChangeList() { chosenIndex = m_list->currentRow(); }

void SelectFieldDlg::OnDblClkList()
{
    chosenIndex = m_list->currentRow();
    // Calls the base class directly, bypassing the accept below that would replace lines.
    QDialog::accept();
}

void SelectFieldDlg::accept()
{
    const QListWidgetItem *item = m_list->currentItem();
    // With no current row, lines becomes an empty string and the dialog still closes with OK.
    lines = item ? item->text() : QString();
    QDialog::accept();
}
