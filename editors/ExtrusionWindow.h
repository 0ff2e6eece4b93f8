// The Extrusion editor's small GL windows: ExtrusionWindow draws an
// ExtrusionScene, feeds it the mouse, shows the cursor of its mode and runs
// the scene library's sensor queues every 10 ms while it lives. The four
// kinds only choose the scene's kind: CrossSectionWindow and SpineWindow edit
// their curve, SpineSelectWindow picks a spine point (spinePointSelected),
// CrossSectionPreviewWindow ignores the mouse.
#pragma once

#include <functional>
#include <memory>

#include "kit/SoMfcRenderWnd.h"
#include "editors/ExtrusionScene.h"

class ExtrusionCurve;
class MwExtrusion;
class QTimer;

class ExtrusionWindow : public SoMfcRenderWnd {
    Q_OBJECT
public:
    ~ExtrusionWindow() override;

    // Takes the node; the window's copies for "Undo changes" are taken now.
    void SetExtrusion(MwExtrusion *node);
    // Placed on `parent` in `rect` with the object name `id`; the scene is
    // built at once. FALSE without a node.
    bool Create(const QRect &rect, QWidget *parent, int id);

    void SetSelectMode() { setMode(ExtrusionScene::ModeSelect); }
    void SetModelMode() { setMode(ExtrusionScene::ModeModel); }
    void SetZoomMode() { setMode(ExtrusionScene::ModeZoom); }
    void ConnectEnds();
    void InsertVertex();
    void RemoveEveryOtherVertex();
    void DeleteCurrentPoint();
    void MakeTriangle();
    void MakeSquare();
    void MakeDefaultCircle();
    void MakeDefaultSemicircle();
    void MakeLine();
    void UndoChanges();
    void ViewAll();
    void RebuildDisplay();

    ExtrusionScene *scene() const { return m_scene.get(); }
    ExtrusionCurve *curve() const { return m_scene ? m_scene->curve() : nullptr; }

signals:
    // The select window picked a spine point that has its own scale value.
    void spinePointSelected(int index);

protected:
    explicit ExtrusionWindow(ExtrusionScene::Kind kind, QWidget *parent = nullptr);
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    void setMode(int mode);
    void apply(int mode, const std::function<void(ExtrusionCurve &)> &command, bool startsAfresh = false);
    void updateCursor();
    SbViewportRegion region() const;

    ExtrusionScene::Kind m_kind;
    std::unique_ptr<ExtrusionScene> m_scene;
    QTimer *m_tick;
};

class CrossSectionWindow : public ExtrusionWindow {
    Q_OBJECT
public:
    explicit CrossSectionWindow(QWidget *parent = nullptr) : ExtrusionWindow(ExtrusionScene::CrossSection, parent) {}
};

class SpineWindow : public ExtrusionWindow {
    Q_OBJECT
public:
    explicit SpineWindow(QWidget *parent = nullptr) : ExtrusionWindow(ExtrusionScene::Spine, parent) {}
};

class SpineSelectWindow : public ExtrusionWindow {
    Q_OBJECT
public:
    explicit SpineSelectWindow(QWidget *parent = nullptr) : ExtrusionWindow(ExtrusionScene::SpineSelect, parent) {}
};

class CrossSectionPreviewWindow : public ExtrusionWindow {
    Q_OBJECT
public:
    explicit CrossSectionPreviewWindow(QWidget *parent = nullptr)
        : ExtrusionWindow(ExtrusionScene::CrossSectionPreview, parent) {}
};
