// The MDI child frame of one world: the object tree pane beside four scene
// panes in five layouts, and the 10 ms tick that shows load progress,
// attaches a finished load, hands a failed one to the application and
// services the scene library's sensors.
#pragma once

#include <QMdiSubWindow>
#include <QPointer>

#include "platform/Commands.h"

class QSplitter;
class QTimer;
class ObjectTreeWidget;
class QbBuildDoc;
class QbBuildView;

// Pane sizes of one layout; none is negative.
struct PaneLayoutSizes {
    int treeColumn = 0;
    int row0 = 0, row1 = 0;
    int column0 = 0, column1 = 0;
};

class QbChildFrame : public QMdiSubWindow, public CommandTarget {
    Q_OBJECT
public:
    enum Layout { LayoutEqualize = 0, LayoutMain = 1, LayoutTopBottom = 2, LayoutLeftRight = 3,
                  LayoutFrontBack = 4 };

    explicit QbChildFrame(QbBuildDoc *doc);
    ~QbChildFrame() override;
    QbBuildDoc *document() const;

    // The sizes of a client area of w x h pixels.
    static PaneLayoutSizes ComputeLayout(int w, int h, bool treeHidden, int layout);

    void Relayout();
    void ResizeTreePane();
    void LayoutScenePanes();
    void SyncFrame(bool force);
    void OnTimer();
    void StopTimer();

    ObjectTreeWidget *treePane() const { return m_tree; }
    QSplitter *outerSplitter() const { return m_outer; }
    QSplitter *sceneRow(int row) const { return m_rows[row]; }
    QSplitter *sceneSplitter() const { return m_scene; }

    int treeHidden = 0;
    int paneLayout = LayoutMain;

    bool onCommand(int id) override;
    bool onUpdate(int id, CmdUi &ui) override;
    bool handlesCommand(int id) const override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void OnSetFocus();
    void OnKillFocus();
    QSize clientSize() const;

    QPointer<QbBuildDoc> m_doc;
    QSplitter *m_outer = nullptr;
    QSplitter *m_scene = nullptr;
    QSplitter *m_rows[2] = {};
    ObjectTreeWidget *m_tree = nullptr;
    QbBuildView *m_views[4] = {};
    QTimer *m_timer = nullptr;
};
