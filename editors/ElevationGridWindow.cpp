/*
 * Passes the editor pages' requests to the ElevationGridScene that Create makes, which holds the
 * state and does the work. Before Create, the mode setters still record their value, while the
 * other requests do nothing or return the readouts of a null grid.
 */
#include "editors/ElevationGridWindow.h"
#include "editors/RenderingPropPage.h"

#include "kit/SoMfcRenderArea.h"
#include "nodes/MwElevationGrid.h"

ElevationGridWindow::ElevationGridWindow(QWidget *parent) : SceneEditorWindow(parent) {}

ElevationGridWindow::~ElevationGridWindow() { ElevationGridWindow::ReleaseScene(); }

bool ElevationGridWindow::Create(QWidget *parent, MwElevationGrid *grid)
{
    if (!grid)
        return false;
    m_scene = std::make_unique<ElevationGridScene>(grid);
    adopt(parent);
    return true;
}

void ElevationGridWindow::SetMode(int mode)
{
    m_mode = mode;
    if (m_scene)
        m_scene->SetMode(mode);
}

void ElevationGridWindow::SetSubMode(int subMode)
{
    m_subMode = subMode;
    if (m_scene)
        m_scene->SetSubMode(subMode);
}

void ElevationGridWindow::RestoreState(SoNode *snapshot)
{
    // The snapshot arrives as a plain SoNode, so its type is tested before the cast; another type
    // is ignored.
    if (m_scene && snapshot && snapshot->isOfType(MwElevationGrid::getClassTypeId()))
        m_scene->RestoreState(static_cast<MwElevationGrid *>(snapshot));
}

void ElevationGridWindow::ApplyChanges(const GridChangeRequest &request)
{
    if (!m_scene)
        return;
    m_scene->ApplyChanges(request);
    update();
}

void ElevationGridWindow::GetReadouts(GridChangeRequest &out) const
{
    // Without a scene, out is still overwritten, so no old values remain in it.
    out = m_scene ? m_scene->GetReadouts() : gridops::Readouts(nullptr);
}

void ElevationGridWindow::SetStretch(float tolerance, int radius)
{
    if (m_scene)
        m_scene->SetStretch(tolerance, radius);
}
