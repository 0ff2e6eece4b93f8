/*
 * Lists the tool bars with an icon for shown or hidden and lets the user switch them. The public
 * fields must be filled before OnInitDialog, which builds the rows from them. A click then goes
 * through onItemClicked to toggleRow, which updates the array, the icon and, through applyRow, the
 * bar itself. Closing only accepts, as the changes are already made.
 */
#include "app/ToolBarsDlg.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "res/Art.h"

const char *ToolBarsDlg::rowName(int row)
{
    // In the order of the Row enum; the index is not checked, so row must be 0 to 6.
    static const char *const names[7] = {"Standard ToolBar", "Geometry Node ToolBar",
                                         "Common Node ToolBar", "Sensor Node ToolBar",
                                         "Group Node ToolBar", "Mode View ToolBar",
                                         "KeyFrame ToolBar"};
    return names[row];
}

ToolBarsDlg::ToolBarsDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("135"));
    setWindowTitle(QStringLiteral("ToolBars"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("1449"));
    m_list->setIconSize(QSize(16, 16));
    m_toolTips = new QCheckBox(QStringLiteral("&Show ToolTips"), this);
    m_toolTips->setObjectName(QStringLiteral("1531"));
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("1"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QListWidget::itemClicked, this, &ToolBarsDlg::onItemClicked);
    // Also fires when OnInitDialog changes the box, which just writes the same setting back as 0
    // or 1.
    connect(m_toolTips, &QCheckBox::toggled, this, [this](bool on) { showToolTips = on ? 1 : 0; });
    auto *side = new QVBoxLayout;
    side->addWidget(close);
    side->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addLayout(side);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(m_toolTips);
}

void ToolBarsDlg::OnInitDialog()
{
    m_toolTips->setChecked(showToolTips != 0);
    // Emptied first, so that a second call does not double the rows.
    m_list->clear();
    // A name 125 pixels wide gives 150, and a minimum list width of 190.
    const int width = int(1.2 * QFontMetrics(m_list->font()).horizontalAdvance(
                                    QLatin1String(rowName(RowGeometry))));
    m_list->setMinimumWidth(width + 16 + 24);
    for (int r = 0; r < 7; ++r) {
        auto *item = new QListWidgetItem(QIcon(qbBitmap(visible[r] ? 412 : 411)),
                                         QLatin1String(rowName(r)), m_list);
        item->setData(Qt::UserRole, r);
    }
    m_list->setFocus();
    m_list->setCurrentRow(0);
}

void ToolBarsDlg::onItemClicked(QListWidgetItem *item) { toggleRow(item->data(Qt::UserRole).toInt()); }

void ToolBarsDlg::toggleRow(int row)
{
    if (row < 0 || row > 6)
        return;
    // The four node bars are locked in key-frame mode and the KeyFrame bar outside it; the
    // Standard and Mode View rows can be toggled in both.
    const bool nodeRow = row >= RowGeometry && row <= RowGroup;
    if ((nodeRow && keyFrameMode) || (row == RowKeyFrame && !keyFrameMode))
        return;
    visible[row] = visible[row] ? 0 : 1;
    if (QListWidgetItem *item = m_list->item(row))
        item->setIcon(QIcon(qbBitmap(visible[row] ? 412 : 411)));
    // Calling an empty std::function would throw, so a dialog without a callback only updates its
    // own state.
    if (applyRow)
        applyRow(row, visible[row] != 0);
}
