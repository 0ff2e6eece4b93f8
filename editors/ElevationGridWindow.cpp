#include "editors/ElevationGridWindow.h"
#include "editors/RenderingPropPage.h"

#include "kit/SoMfcRenderArea.h"
#include "nodes/MwElevationGrid.h"
#include "res/Art.h"

#include <Inventor/nodes/SoSeparator.h>

#include <QCursor>
#include <QMouseEvent>
#include <QTimer>

ElevationGridWindow::ElevationGridWindow(QWidget *parent) : SceneEditorWindow(parent), m_tick(new QTimer(this))
{
    connect(m_tick, &QTimer::timeout, this, [this] {
        if (GetRenderArea())
            GetRenderArea()->OnTimer();
    });
}

ElevationGridWindow::~ElevationGridWindow() { ElevationGridWindow::ReleaseScene(); }

bool ElevationGridWindow::Create(QWidget *parent, MwElevationGrid *grid)
{
    if (!grid)
        return false;
    m_scene = std::make_unique<ElevationGridScene>(grid);
    m_scene->notify = [this](ElevationGridScene::Event e) { onSceneEvent(e); };
    setParent(parent);
    setObjectName(QStringLiteral("77"));
    EnableEvents(true);
    m_tick->start(10);
    return true;
}

void ElevationGridWindow::onSceneEvent(ElevationGridScene::Event e)
{
    switch (e) {
    case ElevationGridScene::UndoRedoChanged:
        PostUndoRedoAfterChange();
        break;
    case ElevationGridScene::ColorPicked:
        paintColor = m_scene->paintColor;
        emit colorPicked();
        break;
    case ElevationGridScene::CursorChanged:
        UpdateCursor();
        break;
    case ElevationGridScene::RedrawNeeded:
        update();
        break;
    }
}

void ElevationGridWindow::EnsureScene()
{
    if (!m_scene || m_scene->built())
        return;
    m_scene->Build(SbViewportRegion(short(std::max(1, width())), short(std::max(1, height()))));
    GetRenderArea()->SetSceneGraph(m_scene->root());
    GetRenderArea()->SetAutoRedraw(true);
}

void ElevationGridWindow::mousePressEvent(QMouseEvent *e)
{
    if (m_scene) {
        m_scene->paintColor = paintColor;
        const QPoint p = e->position().toPoint();
        if (e->button() == Qt::LeftButton)
            m_scene->LeftDown(p.x(), p.y(), e->modifiers() & Qt::ControlModifier);
        else if (e->button() == Qt::RightButton)
            m_scene->RightDown(p.x(), p.y());
        UpdateCursor();
    }
    EditorWindow::mousePressEvent(e);
}

void ElevationGridWindow::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_scene) {
        if (e->button() == Qt::LeftButton)
            m_scene->LeftUp();
        else if (e->button() == Qt::RightButton)
            m_scene->RightUp();
    }
    EditorWindow::mouseReleaseEvent(e);
}

void ElevationGridWindow::mouseMoveEvent(QMouseEvent *e)
{
    if (m_scene) {
        m_scene->paintColor = paintColor;
        const QPoint p = e->position().toPoint();
        m_scene->MouseMove(p.x(), p.y());
    }
    EditorWindow::mouseMoveEvent(e);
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
    if (m_scene && snapshot && snapshot->isOfType(MwElevationGrid::getClassTypeId()))
        m_scene->RestoreState(static_cast<MwElevationGrid *>(snapshot));
}

void ElevationGridWindow::UpdateCursor()
{
    const int id = m_scene ? m_scene->CursorId() : 0;
    setCursor(id ? qbCursor(id) : QCursor(Qt::ArrowCursor));
}

void ElevationGridWindow::ReleaseScene()
{
    m_tick->stop();
    EditorWindow::ReleaseScene();
    m_scene.reset();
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
    out = m_scene ? m_scene->GetReadouts() : gridops::Readouts(nullptr);
}

void ElevationGridWindow::SetStretch(float tolerance, int radius)
{
    if (m_scene)
        m_scene->SetStretch(tolerance, radius);
}
