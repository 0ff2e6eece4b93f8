// One 3-D pane of a world: it hosts a QbBuildViewer, draws through it, turns
// mouse and key input into scene-library events for the scene or the
// viewer's navigation, runs the flying timer, picks and shows the pane's
// context menu.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class BindableSearch;
class PaneBar;
class QMenu;
class QTimer;
class QbBuildDoc;
class QbBuildViewer;
class SoEvent;
class SoKeyboardEvent;
class SoLocation2Event;
class SoMouseButtonEvent;
class SoPath;
class QbBuildViewGL;

class QbBuildView : public QWidget {
    Q_OBJECT
public:
    explicit QbBuildView(QbBuildDoc *doc, QWidget *parent = nullptr);
    ~QbBuildView() override;

    // FALSE: the panes make no GL window (headless runs); the viewer then
    // keeps its scene and cameras but draws nothing.
    static bool createGLWindows;

    QbBuildViewer *viewer() const { return m_viewer.get(); }
    QbBuildDoc *document() const;
    QWidget *glWindow() const;
    int paneKind() const { return m_paneKind; }

    // Gives the pane its kind (0 main, 1 top/bottom, 2 right/left, 3
    // front/back), its context menu and the document's scene (`found`: that
    // scene's bindables, when they have been searched for already).
    void SetPaneType(int kind, const BindableSearch *found = nullptr);
    // Draws one frame unless the pane is suspended or smaller than 40 x 40;
    // TRUE when the viewer rendered (or would have, without a GL window).
    bool OnDraw();
    // The flying timer and load attach.
    void OnTimer(int id);
    void DispatchEvent(const SoEvent *event);
    // Ends a navigation begun before a modal state; the scene gets no event.
    void EndNavigation();
    // The picked path under a window point (y down), referenced, or nullptr.
    SoPath *PickPath(int x, int y);
    // Builds the pane's context menu with its marks; shown by ShowContextMenu.
    QMenu *BuildContextMenu();
    void ShowContextMenu(const QPoint &pos);
    void UpdateCursor();
    bool flying() const;
    int drawCount() const { return m_draws; }

    // Input, from the pane's own widget or its GL window (positions in pane
    // pixels, y down).
    void handleMousePress(QMouseEvent *event);
    void handleMouseRelease(QMouseEvent *event);
    void handleMouseMove(QMouseEvent *event);
    void handleKey(QKeyEvent *event, bool down);
    // The drop of the dragged library item at a pane point (y down): what
    // the shape there (or empty space) takes; the drag ends.
    void DropLibraryItemAt(const QPoint &pos);
    // Shows the GL window of the next pane waiting for one (see QueueGLWindow).
    static void ShowNextGLWindow();
    // First thing in a program's main: in the process that primes the GL
    // driver's cache for the panes (see SoMfcGLBase::PrepareGL), its whole
    // work and exit status; elsewhere -1, and the program may start that
    // process.
    static int PrimeRendererIfAsked(int argc, char **argv);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override { handleMousePress(event); }
    void mouseReleaseEvent(QMouseEvent *event) override { handleMouseRelease(event); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { handleMousePress(event); }
    void mouseMoveEvent(QMouseEvent *event) override { handleMouseMove(event); }
    void keyPressEvent(QKeyEvent *event) override { handleKey(event, true); }
    void keyReleaseEvent(QKeyEvent *event) override { handleKey(event, false); }
    void showEvent(QShowEvent *event) override;
    // Library drops: a drag from a library palette ends over the pane.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Puts the pane in line to show its GL window, once it is shown with a size.
    void QueueGLWindow();
    void sendButton(int button, bool down, const QPointF &pos, Qt::KeyboardModifiers mods);

    QPointer<QbBuildDoc> m_doc;
    std::unique_ptr<QbBuildViewer> m_viewer;
    QbBuildViewGL *m_gl = nullptr;
    int m_paneKind = 0;
    int m_width = 0, m_height = 0;
    bool m_drawing = false;
    int m_draws = 0;
    QTimer *m_flyTimer;
    std::unique_ptr<SoLocation2Event> m_location;
    std::unique_ptr<SoMouseButtonEvent> m_button;
    std::unique_ptr<SoKeyboardEvent> m_key;

public:
    // --- pane bar: made by SetPaneType for the pane's kind ---
    PaneBar *paneBar() const { return m_paneBar; }

private:
    PaneBar *m_paneBar = nullptr;
};
