// The main window: the seven tool bars, the Time Bar, the status line with
// its five panes and the load progress bar, the clock, window placement and
// bar layout in the profile, the Tool Bars dialog, the help commands and the
// key-frame mode switch.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QImage>
#include <QTime>
#include <functional>

#include "platform/Commands.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QProgressBar;
class QTimer;
class QToolBar;
class QbBuildApp;
class QbBuildDoc;
class QbBuildView;
class QbChildFrame;
class TimeBar;
class KeyFrameHostView;
class KeyTreeItem;
class SoNode;

// The main window placement, as kept in "Settings"/"WindowPos".
struct WindowPlacement {
    unsigned flags = 0;
    unsigned showCmd = 3;         // 1 normal, 2 minimised, 3 maximised
    int minX = -1, minY = -1, maxX = 0, maxY = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool hasNormalRect = false;
    // Ten numbers, or the maximised default when the text has fewer.
    static WindowPlacement parse(const QString &text);
    QString toString() const;
};

class QbMainFrame : public QMainWindow, public CommandTarget {
    Q_OBJECT
public:
    explicit QbMainFrame(QbBuildApp *app);
    ~QbMainFrame() override;

    // Builds bars, status line and timers; false when something could not be
    // made (the program does not start).
    bool OnCreate();
    // Shows the window as its saved placement says.
    void showPlaced();

    // Bars and panes, in the order of the bar table.
    enum Bar { BarStandard, BarMode, BarCommon, BarGeometry, BarGroup, BarSensors, BarKeyFrame };
    QToolBar *toolBar(int bar) const { return m_bars[bar]; }
    QToolBar *toolBarById(int barId) const;
    TimeBar *timeBar() const { return m_timeBar; }
    QLabel *statusPane(int id) const;   // 0 or a pane id
    QProgressBar *progressBar() const { return m_progressBar; }
    QMdiArea *mdiArea() const { return m_mdi; }

    void SetStatusMessage(const QString &text);
    // A prompt for where the pointer is (a button's, a bar's): it stays on
    // the status line until the next text, through idle passes.
    void SetStatusPrompt(const QString &text);
    void SetModeText(const QString &text);
    void SetManipulatorText(const QString &text);
    void SetSpeedText(int speed);
    int progressPercent = 0;
    bool loadShown = false;   // "Processing: " is on show for a read
    // A read has ended without its frame (a failed open): the progress bar
    // goes and the status line shows the idle text.
    void EndLoadStatus();

    // The clock: " h:mm AM " on a 12-hour clock.
    static QString ClockText(int hour, int minute);
    std::function<QTime()> clock;       // the time the clock shows
    void OnTimer();
    bool clockRunning() const;

    // Key-frame mode.
    void OnKeyFrameMode();
    void ExitKeyFrameMode();
    void ShowNodeBars(bool show);
    void SetKeyFrameView(KeyFrameHostView *view);
    static KeyTreeItem *FindAnimationRoot(KeyTreeItem *item);
    bool CanKeyTreeItem(KeyTreeItem *item, const QString &fieldName);
    void SaveBarVisibility();

    void OnToolBars();
    void OnTestMode();
    void OnFileClose();
    void OnHelpContents();
    void OnHelpIndex();
    void OnHelpFinder();

    bool onCommand(int id) override;
    bool onUpdate(int id, CmdUi &ui) override;
    bool handlesCommand(int id) const override;

    // The child frames call these.
    void setCurrentDoc(QbBuildDoc *doc);
    QbBuildDoc *currentDoc() const;
    QbChildFrame *activeChildFrame() const;
    void addChildFrame(QbChildFrame *frame);

    // Copies of the key framer's posted messages go to the key-frame view.
    void forwardKeyFramerMessage(QObject *target, QEvent *event);

    int barVisible[7] = {0, 0, 0, 0, 0, 0, 1};   // Standard, Mode, Common, Geometry, Sensors, Group, KeyFrame
    int showToolTips = 1;
    KeyFrameHostView *keyFrameView = nullptr;
    SoNode *keyFrameRoot = nullptr;
    bool toolTipsShown(int bar) const;

    // The media of the running worlds; replaced when sound and movies exist.
    static std::function<void()> initSound, shutdownSound, releaseMoviePlayers;

    QMenu *createPopupMenu() override;
    void rebuildRecentFileMenu();
    // The Window menu's list of open worlds, one item each.
    void rebuildWindowList();

signals:
    // The user's close went through (every world saved or given up): the
    // program ends, whatever other windows are still open.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createMenus();
    void createToolBars();
    void createStatusBar();
    void applyToolTips();
    void LoadWindowPlacement();
    void SaveWindowPlacement();
    void noteNormalGeometry();
    void setPaneText(int id, const QString &text);
    int EstimateTextWidth(const QString &text) const;
    void placeProgressBar();
    // Puts the idle text back in place of a transient message.
    void onIdlePass();
    void openHelp();
    void OnContextHelp();
    int barIndexOfId(int barId) const;
    bool testMode() const;
    void setTestMode(bool on);
    QbBuildView *paneView(int pane) const;
    QbBuildView *printView() const;
    QImage panePicture(QbBuildView *view) const;
    bool onUpdatePaneCommand(int id, CmdUi &ui);
    bool onPaneCommand(int id);
    QList<QMdiSubWindow *> arrangedWindows() const;
    void cascadeWindows();
    void tileWindows(bool sideBySide);
    void arrangeMinimized();

    QbBuildApp *m_app;
    QMdiArea *m_mdi = nullptr;
    QToolBar *m_bars[7] = {};
    TimeBar *m_timeBar = nullptr;
    QLabel *m_pane0 = nullptr;
    QLabel *m_panes[4] = {};
    QProgressBar *m_progressBar = nullptr;
    QTimer *m_clockTimer = nullptr;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_windowMenu = nullptr;
    QAction *m_windowListSeparator = nullptr;
    QList<QAction *> m_windowActions;
    QList<QAction *> m_recentActions;
    QPointer<QbBuildDoc> m_currentDoc;
    QPointer<QWidget> m_helpWindow;
    WindowPlacement m_placement;
    QRect m_normalRect;   // frame corner and inner size while neither maximised nor minimised
    bool m_transientMessage = false;
};
