/*
 * Lets the user pick draw styles from two combo boxes and passes each pick to the viewer. Two
 * fixed tables tie a box position to a style number, and the static lookups translate both ways.
 * The caller sets stillIndex and motionIndex before DoModal, which loads them into the boxes; from
 * then on a changed box is read back, translated and applied.
 */
#include "app/RenderingModeDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/QbBuildViewer.h"
#include "dialogs/DialogParts.h"
#include "platform/DialogChecks.h"

namespace {

// Both lists in their order, with the viewer's style of each entry.
struct Entry {
    const char *text;
    int style;
};
// An entry's place here is its combo box index, so the style must be looked up: index 0 is style
// 6.
const Entry kStill[] = {{"Bounding Box", 6}, {"Default", 0}, {"Flat Shading", 3}, {"Hidden Line", 1},
                        {"Smooth Shading", 2}, {"Vertex", 5}, {"Wire Frame", 4}};
// The extra entry at index 4 shifts those after it: Smooth Shading is index 4 in the still list
// but 5 here.
const Entry kMotion[] = {{"Bounding Box", 6}, {"Default", 0},        {"Flat Shading", 3}, {"Hidden Line", 1},
                         {"Same As Still", 9}, {"Smooth Shading", 2}, {"Vertex", 5},       {"Wire Frame", 4}};

template <size_t N> int styleAt(const Entry (&list)[N], int index)
{
    return index >= 0 && index < int(N) ? list[index].style : -1;
}

// Style 9 is in the motion list alone, so looking it up in the still list gives -1.
template <size_t N> int indexOf(const Entry (&list)[N], int style)
{
    for (size_t i = 0; i < N; ++i)
        if (list[i].style == style)
            return int(i);
    return -1;
}

template <size_t N> QStringList textsOf(const Entry (&list)[N])
{
    QStringList texts;
    for (const Entry &e : list)
        texts << QLatin1String(e.text);
    return texts;
}

}  // namespace

int RenderingModeDlg::StyleAt(int which, int index) { return which == 0 ? styleAt(kStill, index) : styleAt(kMotion, index); }

int RenderingModeDlg::IndexOf(int which, int style) { return which == 0 ? indexOf(kStill, style) : indexOf(kMotion, style); }

const QStringList &RenderingModeDlg::Entries(int which)
{
    // Built once, on the first call, so the returned reference stays valid.
    static const QStringList still = textsOf(kStill), motion = textsOf(kMotion);
    return which == 0 ? still : motion;
}

RenderingModeDlg::RenderingModeDlg(QbBuildViewer *viewer, QWidget *parent) : QDialog(parent), m_viewer(viewer)
{
    setObjectName(QStringLiteral("252"));
    setWindowTitle(QStringLiteral("Rendering Mode"));
    m_still = withId(new QComboBox(this), 1266);
    m_motion = withId(new QComboBox(this), 1268);
    m_still->addItems(Entries(0));
    m_motion->addItems(Entries(1));
    auto *stillLabel = new QLabel(QStringLiteral("&Still"), this);
    stillLabel->setBuddy(m_still);
    auto *motionLabel = new QLabel(QStringLiteral("In &Motion"), this);
    motionLabel->setBuddy(m_motion);
    auto *grid = new QGridLayout;
    grid->addWidget(stillLabel, 0, 0);
    grid->addWidget(m_still, 0, 1);
    grid->addWidget(motionLabel, 1, 0);
    grid->addWidget(m_motion, 1, 1);
    auto *all = new QVBoxLayout(this);
    all->addLayout(grid);
    addOkCancel(this, all);
    // Connected after the boxes are filled, since adding items to an empty box selects the first
    // and would signal a change.
    connect(m_still, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { onSelChange(0); });
    connect(m_motion, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { onSelChange(1); });
}

int RenderingModeDlg::DoModal()
{
    OnInitDialog();
    return runDialog(this);
}

void RenderingModeDlg::OnInitDialog()
{
    // Filling the boxes changes no style.
    const QSignalBlocker a(m_still), b(m_motion);
    // An index of -1 leaves the box with nothing selected.
    m_still->setCurrentIndex(stillIndex);
    m_motion->setCurrentIndex(motionIndex);
}

void RenderingModeDlg::UpdateData()
{
    stillIndex = m_still->currentIndex();
    motionIndex = m_motion->currentIndex();
}

void RenderingModeDlg::onSelChange(int which)
{
    UpdateData();
    const int style = StyleAt(which, which == 0 ? stillIndex : motionIndex);
    // A cleared box gives style -1 and is skipped, as is a style the viewer already has.
    if (m_viewer && style >= 0 && m_viewer->GetDrawStyle(which) != style)
        m_viewer->SetDrawStyle(which, style);
}
