/*
 * Asks for a sensor kind and a node to attach it to. OnKind and OnSelChange copy each choice into
 * kind and nodeName at once, so accept only has to check that a node name is there. Both members
 * can therefore have changed after a Cancel.
 */
#include "dialogs/InsertTriggerDlg.h"

#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "platform/DialogChecks.h"

InsertTriggerDlg::InsertTriggerDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("18100"));
    setWindowTitle(QStringLiteral("Insert Trigger"));
    // ids, texts, m_radio and the values of kind share one index, so their order must change
    // together.
    static const int ids[3] = {10490, 10510, 10520};
    static const char *const texts[3] = {"&Proximity Sensor", "&Touch Sensor",
                                         "&Visibility Sensor"};
    auto *all = new QVBoxLayout(this);
    for (int k = 0; k < 3; ++k) {
        m_radio[k] = withId(new QRadioButton(QLatin1String(texts[k]), this), ids[k]);
        // OnKind sets all three buttons itself. Without auto-exclusion a click on the chosen
        // button switches it off, and OnKind switches it on again.
        m_radio[k]->setAutoExclusive(false);
        // clicked is not emitted by setChecked, so OnKind does not call itself through this
        // connection.
        connect(m_radio[k], &QRadioButton::clicked, this, [this, k] { OnKind(k); });
        all->addWidget(m_radio[k]);
    }
    m_list = withId(new QListWidget(this), 10530);
    m_list->setSortingEnabled(true);
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnSelChange(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnSelChange(); });
    auto *label = new QLabel(QStringLiteral("&Node to attach sensor:"), this);
    label->setBuddy(m_list);
    all->addWidget(label);
    all->addWidget(m_list);
    addOkCancel(this, all);
}

int InsertTriggerDlg::DoModal()
{
    OnInitDialog();
    return runDialog(this);
}

void InsertTriggerDlg::OnInitDialog()
{
    m_list->clear();
    m_list->addItems(names);
    // Each run starts with the touch sensor; a kind set before DoModal is overwritten.
    OnKind(1);
}

void InsertTriggerDlg::OnKind(int k)
{
    kind = k;
    for (int i = 0; i < 3; ++i)
        m_radio[i]->setChecked(i == k);
}

void InsertTriggerDlg::OnSelChange()
{
    // With no current item the last node name is kept.
    if (const QListWidgetItem *item = m_list->currentItem())
        nodeName = item->text();
}

void InsertTriggerDlg::accept()
{
    if (nodeName.isEmpty()) {
        showMessage(QStringLiteral("Please Select a Node to attach a sensor"), MsgIcon::Exclamation,
                    MsgOk);
        return;
    }
    QDialog::accept();
}
