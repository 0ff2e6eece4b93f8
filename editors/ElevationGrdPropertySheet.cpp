#include "editors/ElevationGrdPropertySheet.h"

#include "kit/SoMfcRenderArea.h"
#include "editors/CPropertyGridElevation.h"
#include "editors/ElevationGridWindow.h"
#include "editors/GridOperations.h"
#include "editors/IFSEditorColorPage.h"
#include "dialogs/DialogParts.h"
#include "nodes/MwElevationGrid.h"
#include "platform/DialogChecks.h"
#include "platform/Ui.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

ElevationGrdPropertySheet::ElevationGrdPropertySheet(const QString &caption, MwElevationGrid *grid, QWidget *parent,
                                                     int selectPage)
    : QDialog(parent), m_grid(grid), m_selectPage(selectPage)
{
    setWindowTitle(caption);
    setObjectName(QStringLiteral("ElevationGrdPropertySheet"));
    if (m_grid)
        m_grid->ref();
    m_tabs = new QTabWidget(this);
    m_elevation = new CPropertyGridElevation;
    m_color = new IFSEditorColorPage;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    layout->addLayout(buttons);
    addOkCancel(this, buttons);
}

ElevationGrdPropertySheet::~ElevationGrdPropertySheet()
{
    OnDestroy();
    if (m_grid)
        m_grid->unref();
}

void ElevationGrdPropertySheet::OnInitDialog()
{
    if (m_tabs->count() > 0)
        return;
    m_elevation->OnInitDialog();
    m_color->OnInitDialog();
    const QSize page = dialogUnits(0, 0, 305, 193).size();
    m_elevation->setFixedSize(page);
    m_color->setFixedSize(page);
    m_tabs->addTab(m_elevation, QStringLiteral("Elevation"));
    m_tabs->addTab(m_color, QStringLiteral("Color"));

    auto *window = new ElevationGridWindow;
    if (m_grid && window->Create(this, m_grid)) {
        m_window = window;
        m_window->raise();
        m_window->GetRenderArea()->SetAutoRedraw(true);
        m_window->SetMode(4);
        m_elevation->SetEditorWindow(m_window);
        m_color->SetEditorWindow(m_window);
        // The window holds the grid now.
        m_grid->unref();
        m_grid = nullptr;
    } else {
        delete window;
    }
    m_tabs->setCurrentIndex(std::clamp(m_selectPage, 0, 1));
    // Each page places the window when it is shown.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) {
        if (auto *p = qobject_cast<RenderingPropPage *>(m_tabs->widget(i)))
            p->LayoutEditorWindow();
    });
}

void ElevationGrdPropertySheet::OnDestroy()
{
    if (!m_window)
        return;
    if (MwElevationGrid *g = m_window->grid()) {
        g->ref();
        if (m_grid)
            m_grid->unref();
        m_grid = g;
    }
    m_elevation->SetEditorWindow(nullptr);
    m_color->SetEditorWindow(nullptr);
    delete m_window;
    m_window = nullptr;
}

void ElevationGrdPropertySheet::accept()
{
    m_color->OnOK();
    QDialog::accept();
}

void ElevationGrdPropertySheet::reject()
{
    m_color->OnCancel();
    QDialog::reject();
}

void ElevationGrdPropertySheet::TrimGridFields(MwElevationGrid *grid) { gridops::TrimGridFields(grid); }

int editElevationGrid(MwElevationGrid *grid, QWidget *parent)
{
    if (!grid)
        return IdCancel;
    grid->ref();
    auto *saved = new MwElevationGrid;
    saved->ref();
    saved->copyFrom(grid);
    int answer;
    {
        ElevationGrdPropertySheet sheet(QStringLiteral("ElevationGrid Editor"), grid, parent, 0);
        sheet.OnInitDialog();
        answer = runDialog(&sheet);
        sheet.OnDestroy();
        if (answer == IdOk && sheet.grid()) {
            ElevationGrdPropertySheet::TrimGridFields(grid);
            // The editor gives every grid a Color node to paint on; a grid
            // that had none and was not painted keeps its colorPerVertex.
            if (!grid->color.getValue() && !saved->color.getValue()) {
                grid->colorPerVertex = saved->colorPerVertex.getValue();
                grid->colorPerVertex.setDefault(saved->colorPerVertex.isDefault());
            }
        } else
            grid->copyFrom(saved);
    }
    saved->unref();
    grid->unref();
    return answer;
}
