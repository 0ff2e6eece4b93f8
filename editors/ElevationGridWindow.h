// The editing window of the ElevationGrid editor: the grid in perspective
// with its wire frame, vertex markers, height dragger and trackball, driven by
// the tools of the "Elevation" and "Color" pages. The scene and the tools are
// ElevationGridScene's; this widget feeds it the mouse, draws it and runs the
// scene library's sensor queues when it changes.
#pragma once

#include <memory>

#include "editors/SceneEditorWindow.h"
#include "editors/ElevationGridScene.h"

class MwElevationGrid;

class ElevationGridWindow : public SceneEditorWindow<ElevationGridScene> {
    Q_OBJECT
public:
    explicit ElevationGridWindow(QWidget *parent = nullptr);
    ~ElevationGridWindow() override;

    // FALSE without a grid. The window holds the grid until ReleaseScene.
    bool Create(QWidget *parent, MwElevationGrid *grid);

    void SetMode(int mode) override;
    void SetSubMode(int subMode) override;
    void RestoreState(SoNode *snapshot) override;

    void ApplyChanges(const GridChangeRequest &request);
    void GetReadouts(GridChangeRequest &out) const;
    void SetStretch(float tolerance, int radius);

    MwElevationGrid *grid() const { return m_scene ? m_scene->grid() : nullptr; }

protected:
    SbColor &scenePaintColor() override { return m_scene->paintColor; }
    void leftUp(const QPoint &) override { m_scene->LeftUp(); }
    void moveTo(const QPoint &p, bool) override { m_scene->MouseMove(p.x(), p.y()); }
};
