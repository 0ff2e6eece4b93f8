/*
 * Builds and runs the program's main window: menus, tool bars, the Time Bar and a status line
 * around an MDI area of world windows. The constructor wires up the command router and OnCreate
 * then makes the menus and bars; commands run along a chain from the active world and its frame to
 * this window and the application. Most methods start from currentDoc() and do little or nothing
 * without a world. Bar visibility lives in barVisible, which has to be saved before key-frame mode
 * hides the node bars and is read when they return. progressPercent decides whether the status
 * line shows plain text or a load's progress bar. On closing, settings are written first, then
 * unsaved worlds are offered for saving, and only then are media, documents and libraries shut
 * down.
 */
#include "app/QbMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include "kit/SoMfcGLBase.h"
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWhatsThis>
#include <QVBoxLayout>
#include <QTextBrowser>
#include <QScreen>

#include <algorithm>

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoSeparator.h>

#include "app/KeyFrameHostView.h"
#include "app/KeyFrameView.h"
#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/PanePrinter.h"
#include "app/PaneBar.h"
#include "app/QbBuildView.h"
#include "app/QbBuildViewer.h"
#include "app/QbChildFrame.h"
#include "kit/SoMfcRenderArea.h"
#include "app/SoMfcDocEnum.h"
#include "app/SplashWindow.h"
#include "app/ToolBarsDlg.h"
#include "core/MwDataLink.h"
#include "core/MwRuntime.h"
#include "platform/AppGlobals.h"
#include "platform/PostedEvents.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "res/Art.h"
#include "res/CommandIds.h"
#include "res/Menus.h"
#include "res/Strings.h"

// The three hooks start as empty functions, so OnCreate and closeEvent can call them without
// testing whether anything was installed. A replacement for initSound has to be in place before
// OnCreate, which calls it as its last step.
std::function<void()> QbMainFrame::initSound = [] {};
std::function<void()> QbMainFrame::shutdownSound = [] {};
std::function<void()> QbMainFrame::releaseMoviePlayers = [] {};

namespace {
// Profile sections and keys. Loading and saving share these constants, so changing one makes the
// program lose the setting stored under the old name.
const QString kSettings = QStringLiteral("Settings");
const QString kWindowPos = QStringLiteral("WindowPos");
const QString kBarSection = QStringLiteral("ToolBars");
const QString kBarKey = QStringLiteral("Layout");
const QString kSummary = QStringLiteral("ToolBars-Summary");
const QString kToolTip = QStringLiteral("ToolTip");
// This pair locates the number that OnCreate compares with barStateStamp before it accepts a saved
// bar layout.
const QString kProduct = QStringLiteral("Quorbel Builder 2.0");
const QString kStamp = QStringLiteral("Beta Version");

// barVisible index of each bar (Standard, Mode, Common, Geometry, Sensors, Group, KeyFrame).
int flagOf(int bar)
{
    // The table maps each position to itself except 4 and 5, which swap: bar 4 keeps its flag in
    // barVisible[5] and bar 5 in barVisible[4]. There is no range check, so bar must be 0 to 6.
    static const int map[7] = {0, 1, 2, 3, 5, 4, 6};   // by QbMainFrame::Bar
    return map[bar];
}
// Dialog row -> bar.
int barOfRow(int row)
{
    // The dialog lists the bars in an order of its own; row 1, for instance, is the Geometry bar.
    // OnToolBars chains both tables as flagOf(barOfRow(row)) to get from a row to its flag. The
    // row must be 0 to 6.
    static const int map[7] = {QbMainFrame::BarStandard, QbMainFrame::BarGeometry,
                               QbMainFrame::BarCommon, QbMainFrame::BarSensors,
                               QbMainFrame::BarGroup, QbMainFrame::BarMode,
                               QbMainFrame::BarKeyFrame};
    return map[row];
}
}

// --- window placement ---------------------------------------------------------

WindowPlacement WindowPlacement::parse(const QString &text)
{
    // Reads the ten comma-separated numbers that toString writes. Fewer than ten parts, or one
    // that is not a number, gives a default placement; parts after the tenth are ignored.
    WindowPlacement p;
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 10)
        return p;
    // All ten values are converted before the first is stored, so a text that is broken halfway
    // cannot yield a half-filled placement.
    long long v[10];
    for (int i = 0; i < 10; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toLongLong(&ok);
        if (!ok)
            return WindowPlacement();
    }
    p.flags = unsigned(v[0]);
    p.showCmd = unsigned(v[1]);
    if (p.showCmd == 2)      // a window saved minimised opens normal
        p.showCmd = 1;
    p.minX = int(v[2]);
    p.minY = int(v[3]);
    p.maxX = int(v[4]);
    p.maxY = int(v[5]);
    p.left = int(v[6]);
    p.top = int(v[7]);
    p.right = int(v[8]);
    p.bottom = int(v[9]);
    // Equal or reversed edges count as no rectangle, and LoadWindowPlacement then falls back to
    // its fixed size. Edges 100,50,900,650 pass, while 100,50,100,650 have no width and fail.
    p.hasNormalRect = p.right > p.left && p.bottom > p.top;
    return p;
}

QString WindowPlacement::toString() const
{
    // The order must match the indices in parse. A normal window with its corner at 100,50 and an
    // inner size of 800 x 600 is saved as "0,1,-1,-1,-1,-1,100,50,900,650".
    return QString::asprintf("%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", flags, showCmd, minX, minY, maxX, maxY,
                             left, top, right, bottom);
}

// --- construction -------------------------------------------------------------

QbMainFrame::QbMainFrame(QbBuildApp *app) : m_app(app)
{
    setObjectName(QStringLiteral("QbMainFrame"));
    setWindowTitle(qbString(128));
    // The program's icon for this window and, by default, every other one.
    QApplication::setWindowIcon(qbAppIcon());
    setWindowIcon(qbAppIcon());
    // OnTimer reads the time through this member instead of asking QTime itself, so another source
    // can be put in its place.
    clock = [] { return QTime::currentTime(); };
    m_mdi = new QMdiArea(this);
    m_mdi->setViewMode(QMdiArea::SubWindowView);
    setCentralWidget(m_mdi);
    // What's This on a world window or the empty area; the buttons and menu
    // items explain themselves with their prompts.
    m_mdi->setWhatsThis(QStringLiteral(
        "<b>World windows</b><p>Each open world has a window: the object tree on the left lists every "
        "node and field, the four panes show the world from the main viewpoint, the top, the right and "
        "the front. Click a shape in Pick mode to select it; the right button opens a pane's menu.</p>"));
    // Qt also sends this signal with a null window when no world window is active any more; the
    // cast then gives null and just the idle request remains.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *w) {
        if (auto *f = qobject_cast<QbChildFrame *>(w))
            f->SyncFrame(false);
        RequestIdleProcessing();
    });
    for (const CommandText &t : qbCommandTexts()) {
        // A menu text holds the label and, after a tab, the shortcut. "&Open\tCtrl+O" would give
        // the label "&Open" and the shortcut Ctrl+O; a text without a tab gives an empty second
        // part and sets no shortcut.
        CommandRouter::instance().setActionText(t.id, QString::fromLatin1(t.menuText).section(QLatin1Char('\t'), 0, 0),
                                                QString::fromLatin1(t.prompt));
        const QString keys = QString::fromLatin1(t.menuText).section(QLatin1Char('\t'), 1);
        if (!keys.isEmpty())
            CommandRouter::instance().action(t.id)->setShortcut(QKeySequence(keys));
    }
    connect(&CommandRouter::instance(), &CommandRouter::idlePassed, this, &QbMainFrame::onIdlePass);
    if (m_app)
        connect(&m_app->docManager, &DocManager::documentRemoved, this, [this] {
            // No world left: no viewer mode to show.
            if (m_app->docManager.documents().isEmpty())
                SetModeText(QString());
        });
    // The chain is built afresh at each call, so it follows the active world window. The order
    // sets who is asked first: the document, its frame, this window, the application. Without a
    // world window it starts at this window.
    CommandRouter::instance().setChainProvider([this] {
        QVector<CommandTarget *> chain;
        if (QbChildFrame *f = activeChildFrame()) {
            if (f->document())
                chain << f->document();
            chain << f;
        }
        chain << this;
        if (m_app)
            chain << m_app;
        return chain;
    });
}

QbMainFrame::~QbMainFrame()
{
    // The provider captures this window, so it has to be withdrawn before the window is gone; the
    // router is a single shared object and outlives it here.
    CommandRouter::instance().setChainProvider(nullptr);
}

// Builds the window's contents in a fixed order: the bars must exist before they are docked, be
// docked before a saved layout is restored, and be restored before their visibility is recorded.
// Returns false when a bar is missing.
bool QbMainFrame::OnCreate()
{
    createMenus();
    LoadWindowPlacement();
    createToolBars();
    createStatusBar();
    // createToolBars fills one slot for each definition, up to seven. The docking below and later
    // methods use the slots without a test, so an empty one ends the creation here.
    for (QToolBar *b : m_bars)
        if (!b)
            return false;

    // Default docking: Standard left of Geometry on the first top row, Mode
    // and Common on rows of their own, Group at the left, Sensors at the right.
    addToolBar(Qt::TopToolBarArea, m_bars[BarGeometry]);
    // A bar can be inserted only before one that is already in the window, which is why Geometry
    // is added first although it stands second in the row.
    insertToolBar(m_bars[BarGeometry], m_bars[BarStandard]);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_bars[BarMode]);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_bars[BarCommon]);
    addToolBar(Qt::RightToolBarArea, m_bars[BarSensors]);
    addToolBar(Qt::LeftToolBarArea, m_bars[BarGroup]);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_bars[BarKeyFrame]);
    addDockWidget(Qt::BottomDockWidgetArea, m_timeBar);

    Profile &profile = Profile::app();
    // A saved layout is used only if the stored stamp equals the program's own; a missing stamp
    // reads as -1. restoreState finds bars by object name, so this has to come after all of them
    // have been added.
    if (profile.getInt(kProduct, kStamp, -1) == QbBuildApp::barStateStamp) {
        const QByteArray state = QByteArray::fromBase64(profile.getString(kBarSection, kBarKey).toLatin1());
        if (!state.isEmpty())
            restoreState(state);
    }
    // Copies the bars' state after the restore into barVisible, the starting point for
    // ShowNodeBars and the Tool Bars dialog.
    SaveBarVisibility();

    showToolTips = profile.getInt(kSummary, kToolTip, 1);
    applyToolTips();

    m_clockTimer = new QTimer(this);
    // A tick every five seconds lets the shown minute lag by up to five seconds. Until the first
    // tick the clock pane keeps the text that createStatusBar gave it.
    m_clockTimer->setInterval(5000);
    connect(m_clockTimer, &QTimer::timeout, this, &QbMainFrame::OnTimer);
    m_clockTimer->start();

    SplashWindow::ShowSplash(this, m_app ? m_app->bitsPerPixel : 24);

    // The program starts outside key-frame mode, whatever the restored layout says about these
    // two, so they are hidden after the restore and not before it.
    m_bars[BarKeyFrame]->hide();
    m_timeBar->hide();

    initSound();
    return true;
}

// Turns the menu tables into Qt menus. Plain entries share the router's own actions, so their
// text, shortcut and state are kept in one place; the recent-file and window entries are filled in
// by the rebuild methods.
void QbMainFrame::createMenus()
{
    CommandRouter &r = CommandRouter::instance();
    // A std::function rather than a plain lambda, because fill has to call itself for submenus.
    std::function<void(QMenu *, const QVector<MenuItem> &)> fill = [&](QMenu *menu,
                                                                      const QVector<MenuItem> &items) {
        for (const MenuItem &m : items) {
            switch (m.kind) {
            case MenuItem::Command:
                if (m.text) {
                    // The same command under a text of this menu's own.
                    QAction *a = menu->addAction(QString::fromLatin1(m.text));
                    a->setData(m.id);
                    a->setStatusTip(r.action(m.id)->statusTip());
                    a->setWhatsThis(r.action(m.id)->whatsThis());
                    // The id is copied for the lambda, which runs long after this loop's reference
                    // to the item has gone.
                    const int id = m.id;
                    connect(a, &QAction::triggered, this, [id] { CommandRouter::instance().execute(id); });
                } else {
                    menu->addAction(r.action(m.id));
                }
                break;
            case MenuItem::Separator:
                menu->addSeparator();
                break;
            case MenuItem::Popup: {
                QMenu *sub = menu->addMenu(QString::fromLatin1(m.text));
                fill(sub, m.items);
                r.watchMenu(sub);
                break;
            }
            case MenuItem::RecentFiles:
                // The eight commands must have consecutive ids from CmdFileMru1. The actions start
                // hidden, and rebuildRecentFileMenu shows as many as there are files.
                for (int i = 0; i < 8; ++i) {
                    QAction *a = r.action(CmdFileMru1 + i);
                    a->setVisible(false);
                    m_recentActions << a;
                    menu->addAction(a);
                }
                break;
            case MenuItem::WindowList:
                // The separator and the menu are set together, so rebuildWindowList needs to test
                // only the menu. Rebuilding on aboutToShow brings the titles and the check mark up
                // to date each time the menu opens.
                m_windowListSeparator = menu->addSeparator();
                m_windowMenu = menu;
                connect(menu, &QMenu::aboutToShow, this, &QbMainFrame::rebuildWindowList);
                break;
            }
        }
    };
    for (const MenuItem &top : qbMenuBar()) {
        QMenu *menu = menuBar()->addMenu(QString::fromLatin1(top.text));
        fill(menu, top.items);
        r.watchMenu(menu);
        // The File menu is recognised by its position as the first one, not by its text.
        if (!m_fileMenu)
            m_fileMenu = menu;
    }

    if (m_app) {
        connect(&m_app->docManager, &DocManager::recentFilesChanged, this,
                &QbMainFrame::rebuildRecentFileMenu);
        connect(&m_app->docManager, &DocManager::documentAdded, this, &QbMainFrame::rebuildWindowList);
        connect(&m_app->docManager, &DocManager::documentRemoved, this, &QbMainFrame::rebuildWindowList);
    }
    // The first fill, for the case that no document or file change comes before the menus are
    // opened. Both calls need the actions and the menu made above.
    rebuildRecentFileMenu();
    rebuildWindowList();
}

// Throws away the old window entries and makes new ones in document order. It runs when the menu
// opens and whenever a document is added or removed.
void QbMainFrame::rebuildWindowList()
{
    if (!m_windowMenu)
        return;
    // Deleting a QAction also takes it out of the menu, so no separate removal is needed.
    qDeleteAll(m_windowActions);
    m_windowActions.clear();
    QMdiSubWindow *active = m_mdi->activeSubWindow();
    int n = 0;
    SoMfcDocEnum docs(m_app ? &m_app->docManager : nullptr);
    while (Document *d = docs.GetNextDoc()) {
        auto *doc = qobject_cast<QbBuildDoc *>(d);
        // Documents of another class, or without a frame yet, get no entry and use up no number.
        QbChildFrame *frame = doc ? doc->childFrame.data() : nullptr;
        if (!frame)
            continue;
        ++n;
        QString name = doc->pathName().isEmpty() ? frame->windowTitle() : doc->pathName();
        // A single ampersand would mark a shortcut letter and vanish from the text; doubled, it is
        // drawn as one.
        name.replace(QLatin1Char('&'), QLatin1String("&&"));
        // The first nine windows get a digit to press: the ninth reads "&9 name", the tenth just
        // its name. The number is put in before the name, so a "%1" inside a file name is left as
        // it is.
        auto *a = new QAction(n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(name) : name, m_windowMenu);
        a->setCheckable(true);
        a->setChecked(frame == active);
        // The window may close while its entry still exists. The QPointer is then null and the
        // click does nothing.
        QPointer<QbChildFrame> target(frame);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target) {
                m_mdi->setActiveSubWindow(target);
                target->setFocus();
            }
        });
        m_windowMenu->addAction(a);
        m_windowActions << a;
    }
    m_windowListSeparator->setVisible(n > 0);
}

void QbMainFrame::rebuildRecentFileMenu()
{
    // Entry i goes to the action of command CmdFileMru1 + i, so the position in the list is what
    // tells the command which file is meant. Entries beyond the available actions are not shown,
    // and spare actions are hidden.
    const QStringList entries = m_app ? m_app->docManager.recentFiles().entries() : QStringList();
    for (int i = 0; i < m_recentActions.size(); ++i) {
        QAction *a = m_recentActions[i];
        if (i < entries.size()) {
            QString shown = entries[i];
            shown.replace(QLatin1Char('&'), QLatin1String("&&"));
            a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
            a->setVisible(true);
        } else {
            a->setVisible(false);
        }
    }
}

// Builds the seven command bars and the Time Bar. A bar's index in the definitions becomes its
// index in m_bars, so the definitions have to follow the order of QbMainFrame::Bar.
void QbMainFrame::createToolBars()
{
    CommandRouter &r = CommandRouter::instance();
    const QVector<ToolBarDef> &defs = qbToolBars();
    // The buttons' pictures, all drawn at once.
    QVector<int> drawn;
    // Collects each command that still lacks an icon, once, even if it stands on several bars. An
    // id of 0 is a separator and has no picture. The icons come back in the order of the list, so
    // icons[i] belongs to drawn[i].
    for (int i = 0; i < defs.size() && i < 7; ++i)
        for (int id : defs[i].buttons)
            if (id && r.action(id)->icon().isNull() && !drawn.contains(id))
                drawn.push_back(id);
    const QVector<QIcon> icons = qbCommandIcons(drawn);
    for (int i = 0; i < drawn.size(); ++i)
        r.action(drawn[i])->setIcon(icons[i]);
    for (int i = 0; i < defs.size() && i < 7; ++i) {
        const ToolBarDef &d = defs[i];
        auto *bar = new QToolBar(QString::fromLatin1(d.title), this);
        // saveState and restoreState identify a bar by this name; a different name would make its
        // saved position unknown.
        bar->setObjectName(QStringLiteral("ToolBar%1").arg(d.barId));
        bar->setIconSize(QSize(16, 16));
        bar->setAllowedAreas(Qt::AllToolBarAreas);
        for (int id : d.buttons) {
            if (!id) {
                bar->addSeparator();
                continue;
            }
            QAction *a = r.action(id);
            bar->addAction(a);
            // The filter goes on the button and not on the bar, because tool-tip events are sent
            // to the button under the mouse. eventFilter then finds the bar as the button's
            // parent.
            if (QWidget *w = bar->widgetForAction(a))
                w->installEventFilter(this);
        }
        m_bars[i] = bar;
    }
    // Bar commands toggle their bars.
    m_timeBar = new TimeBar;
    m_timeBar->Create(this, 0xE81B);
    connect(m_timeBar, &TimeBar::statusMessage, this, [this](const QString &t) { SetStatusPrompt(t); });
    // The bar's close box leaves key-frame mode at once, bars and all.
    connect(m_timeBar, &TimeBar::closedByUser, this, [this] {
        // Closing the bar outside key-frame mode, or without a world, changes no mode.
        QbBuildDoc *doc = currentDoc();
        if (!doc || !doc->keyFrameMode)
            return;
        // Test mode first: the clock that the bar let go of stays off.
        setTestMode(false);
        ExitKeyFrameMode();
        RequestIdleProcessing();
    });
}

void QbMainFrame::createStatusBar()
{
    QStatusBar *sb = statusBar();
    sb->setObjectName(QStringLiteral("59393"));
    m_pane0 = new QLabel(qbString(StrIdleMessage), sb);
    m_pane0->setObjectName(QStringLiteral("0"));
    // The filter reports when the status bar's layout moves or resizes this label, so that the
    // progress bar can follow it.
    m_pane0->installEventFilter(this);
    // A stretch of 1 gives this label the width that the permanent panes leave over.
    sb->addWidget(m_pane0, 1);
    const int ids[4] = {PaneManipulator, PaneMode, PaneSpeed, PaneClock};
    for (int i = 0; i < 4; ++i) {
        auto *l = new QLabel(sb);
        // statusPane finds a label by this name, the pane's id written as a number.
        l->setObjectName(QString::number(ids[i]));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        sb->addPermanentWidget(l);
        // The slot must be filled before setPaneText, which looks the label up in m_panes and
        // would otherwise find nothing.
        m_panes[i] = l;
        setPaneText(ids[i], qbString(ids[i]));
    }
}

QToolBar *QbMainFrame::toolBarById(int barId) const
{
    // The bar commands are looked up here with their own ids, so a command's id has to equal the
    // barId of the bar it toggles. An unknown id gives nullptr.
    const int i = barIndexOfId(barId);
    return i < 0 ? nullptr : m_bars[i];
}

int QbMainFrame::barIndexOfId(int barId) const
{
    const QVector<ToolBarDef> &defs = qbToolBars();
    for (int i = 0; i < defs.size(); ++i)
        if (defs[i].barId == barId)
            return i;
    return -1;
}

QLabel *QbMainFrame::statusPane(int id) const
{
    if (id == 0)
        return m_pane0;
    for (QLabel *l : m_panes)
        if (l && l->objectName() == QString::number(id))
            return l;
    return nullptr;
}

// --- status line ----------------------------------------------------------------

void QbMainFrame::setPaneText(int id, const QString &text)
{
    QLabel *l = statusPane(id);
    if (!l)
        return;
    l->setText(text);
    // The pane is made just wide enough: the text, the contents margins, the frame on both sides
    // and 6 spare pixels. With no margins and a frame 1 pixel wide, a text of 60 pixels gives 60 +
    // 2 + 6 = 68. The width is fixed, so it has to be set again with each text.
    const int margins = l->contentsMargins().left() + l->contentsMargins().right() + 2 * l->frameWidth() + 6;
    l->setFixedWidth(QFontMetrics(statusBar()->font()).horizontalAdvance(text) + margins);
}

void QbMainFrame::SetModeText(const QString &text) { setPaneText(PaneMode, text); }

void QbMainFrame::SetManipulatorText(const QString &text)
{
    // A text of fewer than ten characters is treated as no manipulator and empties the pane; ten
    // or more are shown as given.
    setPaneText(PaneManipulator, text.size() < 10 ? QString() : text);
}

void QbMainFrame::SetSpeedText(int speed)
{
    setPaneText(PaneSpeed, QStringLiteral("Speed: ") + QString::number(speed));
}

// The width the status line's font gives the text (an estimate from the
// average character width would let the bar cover the end of the text).
int QbMainFrame::EstimateTextWidth(const QString &text) const
{
    return QFontMetrics(m_pane0 ? m_pane0->font() : statusBar()->font()).horizontalAdvance(text);
}

// Works in two ways, chosen by progressPercent. At 0 it removes a leftover progress bar and shows
// the text; otherwise it shows or moves the progress bar and the given text gives way to
// "Processing: ".
void QbMainFrame::SetStatusMessage(const QString &text)
{
    if (!m_pane0)
        return;
    if (progressPercent == 0) {
        if (m_progressBar) {
            m_progressBar->hide();
            // The bar is hidden at once but deleted later, when control is back in the event loop.
            // The pointer is cleared here so that resizeEvent and placeProgressBar stop using it.
            m_progressBar->deleteLater();
            m_progressBar = nullptr;
        }
        m_pane0->setText(text);
        // Anything but the idle text and the load's own text gives way to the
        // idle text at the next idle pass.
        m_transientMessage = text != qbString(StrIdleMessage) && text != QLatin1String("Processing: ");
        if (m_transientMessage)
            RequestIdleProcessing();
        return;
    }
    m_transientMessage = false;
    if (!m_progressBar) {
        // The bar is a child of the status bar but not part of its layout, so nothing moves it by
        // itself: placeProgressBar does so here, after a resize and when the label moves.
        m_progressBar = new QProgressBar(statusBar());
        m_progressBar->setObjectName(QStringLiteral("progress"));
        m_progressBar->setRange(0, 100);
        m_progressBar->setValue(0);
        m_progressBar->setTextVisible(false);
        m_pane0->setText(text);
        placeProgressBar();
        m_progressBar->show();
    }
    // The text has to be exactly this one during a load, since placeProgressBar measures it to
    // find where the bar starts.
    if (m_pane0->text() != QLatin1String("Processing: "))
        m_pane0->setText(QStringLiteral("Processing: "));
    // Several calls may come with the same percentage; they end here and cause no repaint.
    if (m_progressBar->value() == progressPercent)
        return;
    // The bar's own change of value draws the whole window at once, the GL
    // panes with it, inside the read's step: it waits for the window's
    // next paint instead.
    m_progressBar->setUpdatesEnabled(false);
    m_progressBar->setValue(progressPercent);
    m_progressBar->setUpdatesEnabled(true);
}

void QbMainFrame::SetStatusPrompt(const QString &text)
{
    // SetStatusMessage marks most texts as passing and asks for an idle pass. Clearing the mark
    // afterwards lets the prompt stay when that pass comes; done before the call, it would be set
    // again.
    SetStatusMessage(text);
    m_transientMessage = false;
}

void QbMainFrame::EndLoadStatus()
{
    if (MwRuntime::readState.load() != 0)
        return;   // another world is still being read: its frame's tick shows it
    // Both marks must be cleared before the call below: with a percentage left over,
    // SetStatusMessage would keep the progress bar instead of removing it.
    progressPercent = 0;
    loadShown = false;
    SetStatusMessage(qbString(StrIdleMessage));
}

void QbMainFrame::onIdlePass()
{
    // A passing text is replaced only when no load is on show. The mark is cleared first, so later
    // idle passes leave the label alone until a new message sets it again.
    if (m_transientMessage && progressPercent == 0 && !loadShown && m_pane0) {
        m_transientMessage = false;
        m_pane0->setText(qbString(StrIdleMessage));
    }
}

// The bar starts just after "Processing: " and runs to the pane's right edge.
void QbMainFrame::placeProgressBar()
{
    if (!m_progressBar || !m_pane0)
        return;
    const QRect pane = m_pane0->geometry();
    const int gap = 4;
    // With the pane's left edge at 2, no inner margin and a text 70 pixels wide, the bar starts at
    // 2 + 70 + 4 = 76. QRect's right edge is the last pixel inside, hence the + 1 below: a right
    // edge of 301 gives a width of 302 - 76 = 226.
    const int x = pane.left() + m_pane0->contentsRect().left() + EstimateTextWidth(QStringLiteral("Processing: ")) + gap;
    // A pane too narrow for a bar gets none rather than one over the next pane.
    m_progressBar->setGeometry(x, pane.top() + 2, std::max(0, pane.right() + 1 - x), std::max(4, pane.height() - 4));
}

void QbMainFrame::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    noteNormalGeometry();
    if (m_progressBar) {
        m_progressBar->hide();
        placeProgressBar();
        m_progressBar->show();
    }
}

// --- clock ----------------------------------------------------------------------

QString QbMainFrame::ClockText(int hour, int minute)
{
    // Hours 0 and 12 both show as 12. So 0:07 becomes " 12:07 AM ", 12:30 becomes " 12:30 PM " and
    // 13:05 becomes " 1:05 PM "; the spaces at both ends are part of the text.
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    return QString::asprintf(" %d:%02d %s ", h12, minute, hour >= 12 ? "PM" : "AM");
}

void QbMainFrame::OnTimer()
{
    const QTime t = clock();
    setPaneText(PaneClock, ClockText(t.hour(), t.minute()));
}

bool QbMainFrame::clockRunning() const { return m_clockTimer && m_clockTimer->isActive(); }

// --- placement and layout -----------------------------------------------------

namespace {
// The free area of the screen the window is meant for.
QRect availableArea(const QWidget *w)
{
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// A saved rectangle moved (and if need be shrunk) onto the free area, so the
// window never opens with its top edge or title bar off the screen.
QRect onScreen(QRect r, const QRect &area)
{
    if (area.isEmpty())
        return r;
    // The size is cut first, so that the moves below can bring every edge inside. On an area of
    // 1920 x 1040 at 0,0, a window of 800 x 600 saved at 1800,-20 has its right edge at 2599; it
    // moves left to x = 1120 and down to y = 0.
    r.setSize(r.size().boundedTo(area.size()));
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}
}  // namespace

// The normal rectangle is kept as the frame's top-left corner (title bar
// included) and the window's inner size, so a window put back where it was
// never has its title bar above the screen.
void QbMainFrame::LoadWindowPlacement()
{
    m_placement = WindowPlacement::parse(Profile::app().getString(kSettings, kWindowPos));
    if (m_placement.hasNormalRect) {
        m_normalRect = onScreen(QRect(m_placement.left, m_placement.top, m_placement.right - m_placement.left,
                                      m_placement.bottom - m_placement.top),
                                availableArea(this));
        // resize takes the inner size and move the frame's corner, the same mixed pair that
        // noteNormalGeometry and SaveWindowPlacement record. Using a different pair on one side
        // would shift or grow the window at each start.
        resize(m_normalRect.size());
        move(m_normalRect.topLeft());
    } else {
        resize(800, 600);
    }
}

void QbMainFrame::SaveWindowPlacement()
{
    WindowPlacement p;
    // The normal rectangle as the window last had it, also when it has been
    // maximised since the start.
    QRect normal(frameGeometry().topLeft(), geometry().size());
    // While the window is maximised, minimised or full screen its current geometry is not the one
    // to return to. The last noted rectangle comes first, then Qt's own record, and the current
    // geometry only if both are invalid.
    if (isMaximized() || isMinimized() || isFullScreen())
        normal = m_normalRect.isValid() ? m_normalRect : normalGeometry().isValid() ? normalGeometry() : normal;
    p.flags = isMaximized() ? 2 : 0;
    // 1 is normal, 2 minimised and 3 maximised. parse turns a saved 2 into 1, and showPlaced acts
    // on 3.
    p.showCmd = isMinimized() ? 2 : isMaximized() ? 3 : 1;
    p.minX = p.minY = -1;
    p.maxX = p.maxY = -1;
    p.left = normal.left();
    p.top = normal.top();
    // The edges are stored one past the last pixel, because LoadWindowPlacement takes right minus
    // left as the width. For left 100 and width 800 this is 900; QRect::right() would give 899 and
    // cost a pixel at every restart.
    p.right = normal.left() + normal.width();
    p.bottom = normal.top() + normal.height();
    Profile::app().writeString(kSettings, kWindowPos, p.toString());
}

void QbMainFrame::showPlaced()
{
    // Uses the placement that LoadWindowPlacement read, so OnCreate has to run first. The normal
    // size was already set there and is what the window returns to from maximised.
    if (m_placement.showCmd == 3)
        showMaximized();
    else
        showNormal();
    // A world window taken in while this window was hidden puts its title
    // into this one's only when the title changes.
    if (QbChildFrame *child = activeChildFrame()) {
        const QString title = child->windowTitle();
        // Setting the same title again would count as no change, so the title is emptied first and
        // the second call is a real change that reaches this window's caption.
        child->setWindowTitle(QString());
        child->setWindowTitle(title);
    }
}

void QbMainFrame::noteNormalGeometry()
{
    // Called on every move and resize, but it records only a visible window in its normal state.
    // Otherwise the maximised size would overwrite the one to go back to.
    if (isVisible() && !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        m_normalRect = QRect(frameGeometry().topLeft(), geometry().size());
}

void QbMainFrame::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    noteNormalGeometry();
}

void QbMainFrame::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const Qt::WindowStates old = static_cast<QWindowStateChangeEvent *>(event)->oldState();
    // Back from maximised: the size and place the window had before.
    if ((old & Qt::WindowMaximized) && !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
        && m_normalRect.isValid()) {
        resize(m_normalRect.size());
        move(m_normalRect.topLeft());
    }
}

void QbMainFrame::SaveBarVisibility()
{
    // isHidden tells the bar's own state. isVisible would also be false for a bar that is merely
    // inside a hidden main window.
    for (int bar = BarStandard; bar <= BarSensors; ++bar)
        barVisible[flagOf(bar)] = m_bars[bar] && !m_bars[bar]->isHidden() ? 1 : 0;
    // The key-frame bar's flag is updated only in key-frame mode. Outside it the program itself
    // hides the bar, which says nothing about the user's choice, so the flag keeps its earlier
    // value.
    QbBuildDoc *doc = currentDoc();
    if (doc && doc->keyFrameMode)
        barVisible[6] = !m_bars[BarKeyFrame]->isHidden() ? 1 : 0;
}

void QbMainFrame::applyToolTips()
{
    // The setting is stored as a property on each bar, where eventFilter looks it up for the
    // button concerned. The key-frame bar is left out of the setting and keeps its tips.
    for (int bar = BarStandard; bar <= BarSensors; ++bar)
        m_bars[bar]->setProperty("qbToolTips", showToolTips != 0);
    m_bars[BarKeyFrame]->setProperty("qbToolTips", true);
}

bool QbMainFrame::toolTipsShown(int bar) const
{
    return m_bars[bar] && m_bars[bar]->property("qbToolTips").toBool();
}

bool QbMainFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pane0 && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeProgressBar();
    // Tool tips and fly-by prompts of the bars follow the tool-tip setting.
    if (event->type() == QEvent::ToolTip || event->type() == QEvent::StatusTip) {
        // Returning true swallows the event, so neither the tip nor the prompt appears. Watched
        // objects whose parent is not a tool bar, such as the status label, pass on to the base
        // class.
        if (auto *w = qobject_cast<QWidget *>(watched))
            if (auto *bar = qobject_cast<QToolBar *>(w->parentWidget()))
                if (!bar->property("qbToolTips").toBool())
                    return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- bars and menus -------------------------------------------------------------

QMenu *QbMainFrame::createPopupMenu()
{
    // Qt calls this for a right click on the bars and the caller takes over the menu, so a new one
    // is made each time. Its check marks and enabled states are brought up to date before it is
    // returned.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("138"));
    CommandRouter &r = CommandRouter::instance();
    for (int id : {CmdBarStandard, CmdBarMode, CmdBarCommon, CmdBarGeometry, CmdBarGroup,
                   CmdBarSensors, CmdBarKeyFrame})
        menu->addAction(r.action(id));
    menu->addSeparator();
    menu->addAction(r.action(CmdBarStatus));
    r.updateMenu(menu);
    return menu;
}

// Swaps the node bars for the key-frame bars, or back. Hiding first records which node bars are
// on, since afterwards that could no longer be told from the bars themselves.
void QbMainFrame::ShowNodeBars(bool show)
{
    if (!show)
        SaveBarVisibility();
    // Only bars whose flag is set are touched, in both directions. If the user had Sensors
    // switched off, its flag is 0 and it stays off when the other bars return.
    for (int bar : {BarCommon, BarGeometry, BarGroup, BarSensors})
        if (barVisible[flagOf(bar)])
            m_bars[bar]->setVisible(show);
    m_timeBar->setVisible(!show);
    m_bars[BarKeyFrame]->setVisible(!show);
    m_bars[BarKeyFrame]->setWindowTitle(QStringLiteral("KeyFrame"));
}

// --- documents ------------------------------------------------------------------

void QbMainFrame::setCurrentDoc(QbBuildDoc *doc) { m_currentDoc = doc; }

QbBuildDoc *QbMainFrame::currentDoc() const { return m_currentDoc.data(); }

QbChildFrame *QbMainFrame::activeChildFrame() const
{
    QMdiSubWindow *w = m_mdi->activeSubWindow();
    // activeSubWindow is null while another window, such as a dialog, is active. The current
    // subwindow still names the world being worked on, so commands keep their target.
    if (!w)
        w = m_mdi->currentSubWindow();
    return qobject_cast<QbChildFrame *>(w);
}

void QbMainFrame::addChildFrame(QbChildFrame *frame)
{
    // The MDI area takes the frame over as its child.
    m_mdi->addSubWindow(frame);
    if (QbBuildDoc *doc = frame->document()) {
        // A document gets its key-frame view once, with its first frame; all such views are given
        // the same Time Bar. The document is made current before the frame is shown and activated,
        // because activation already runs SyncFrame.
        if (!doc->keyFrameView)
            doc->keyFrameView = new KeyFrameView(doc, m_timeBar, frame);
        setCurrentDoc(doc);
    }
    frame->showMaximized();
    m_mdi->setActiveSubWindow(frame);
    RequestIdleProcessing();
}

void QbMainFrame::forwardKeyFramerMessage(QObject *target, QEvent *event)
{
    // The type is tested first, since the cast below is valid only for a posted message. Without a
    // key-frame view there is nobody to forward to.
    if (event->type() != PostedMessageEvent::eventType() || !keyFrameView)
        return;
    auto *m = static_cast<PostedMessageEvent *>(event);
    if (m->message != MsgKeyFramer3 && m->message != MsgKeyFramer5)
        return;
    QObject *view = keyFrameView->messageTarget();
    // A message already addressed to the view is left alone; posting it again would have the view
    // receive it twice.
    if (target == view)
        return;
    postMessage(view, m->message, m->wParam, m->wParam);
}

void QbMainFrame::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void QbMainFrame::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    // Each local file is opened in turn. Web addresses and other URLs that are not files on this
    // machine are passed over.
    for (const QUrl &u : urls)
        if (u.isLocalFile() && m_app)
            m_app->OpenDocumentFile(u.toLocalFile());
}

// --- key-frame mode -------------------------------------------------------------

bool QbMainFrame::testMode() const
{
    // Test mode is one global field of the scene library, shared by all worlds. While the field
    // does not exist it reads as off and setTestMode has no effect. The cast relies on the field
    // being an SoSFBool.
    auto *f = static_cast<SoSFBool *>(SoDB::getGlobalField("MwTestMode"));
    return f && f->getValue();
}

void QbMainFrame::setTestMode(bool on)
{
    if (auto *f = static_cast<SoSFBool *>(SoDB::getGlobalField("MwTestMode")))
        f->setValue(on);
}

void QbMainFrame::OnKeyFrameMode()
{
    QbBuildDoc *doc = currentDoc();
    if (!doc)
        return;
    // The override cursor is a stack, so every path from here has to reach restoreOverrideCursor;
    // a return added in between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (doc->keyFrameMode) {
        // Switching the mode off here keeps the document's currentAnimationGroup, unlike
        // ExitKeyFrameMode, so the next entry shows the same group again.
        setTestMode(false);
        doc->keyFrameMode = false;
        ShowNodeBars(true);
    } else {
        // The flag must be set before SetKeyFrameView, which does no more than store the view
        // while the document is not in key-frame mode.
        doc->keyFrameMode = true;
        setTestMode(true);
        ShowNodeBars(false);
        SetKeyFrameView(doc->keyFrameView);
    }
    QApplication::restoreOverrideCursor();
}

// Ends the mode and forgets the chosen animation group. It does not touch test mode, so its
// callers switch that off themselves.
void QbMainFrame::ExitKeyFrameMode()
{
    if (QbBuildDoc *doc = currentDoc()) {
        doc->keyFrameMode = false;
        doc->currentAnimationGroup = nullptr;
    }
    ShowNodeBars(true);
}

void QbMainFrame::SetKeyFrameView(KeyFrameHostView *view)
{
    // The view is stored even when the rest is skipped, because forwardKeyFramerMessage and
    // CanKeyTreeItem work through it later.
    keyFrameView = view;
    QbBuildDoc *doc = currentDoc();
    if (!doc || !doc->keyFrameMode || !view)
        return;
    // A group already chosen wins over the tree selection, and the animation root is then left
    // unchanged.
    if (doc->currentAnimationGroup) {
        view->ShowAnimationGroup(doc->currentAnimationGroup);
        return;
    }
    view->ShowAnimationGroup(nullptr);
    KeyTreeItem *rootItem = doc->treeRootItem;
    KeyTreeItem *current = doc->treeCurrentItem;
    KeyTreeItem *found = nullptr;
    // The root is searched from the selected tree item upwards. With nothing selected, with the
    // tree's root selected or with no match, the tree's root is taken, and without any tree the
    // document's own root node.
    if (current && current != rootItem)
        found = FindAnimationRoot(current);
    if (!found)
        found = rootItem;
    SoNode *node = found ? found->GetNode() : static_cast<SoNode *>(doc->root());
    keyFrameRoot = node;
    view->SetAnimationRoot(node);
}

KeyTreeItem *QbMainFrame::FindAnimationRoot(KeyTreeItem *item)
{
    // Either type may be unknown to the scene library, which gives a bad type; it is tested below
    // before it is used in a comparison.
    const SoType proto = MwRuntime::typeFromVrmlName("PROTO");
    const SoType prot = SoType::fromName("PROT");
    // The search begins with the item itself and returns the nearest match, so a leaf two levels
    // below a suitable group yields that group. Items without a node are stepped over and do not
    // end the search.
    for (KeyTreeItem *it = item; it; it = it->GetParentItem()) {
        SoNode *node = it->GetNode();
        if (!node)
            continue;
        const SoType t = node->getTypeId();
        if ((!proto.isBad() && t.isDerivedFrom(proto)) || (!prot.isBad() && t.isDerivedFrom(prot)))
            return it;
        // Being a group is not enough: the node must also have a field named "children".
        if (node->isOfType(SoGroup::getClassTypeId()) && node->getField("children"))
            return it;
    }
    return nullptr;
}

// Tells whether a field of a tree item can be given keys. Asking about a TimeSensor has a side
// effect: it becomes the view's animation timer and the answer is still false.
bool QbMainFrame::CanKeyTreeItem(KeyTreeItem *item, const QString &fieldName)
{
    QbBuildDoc *doc = currentDoc();
    if (!doc || !doc->keyFrameMode || !item || !item->GetNode())
        return false;
    SoNode *node = item->GetNode();
    const SoType timeSensor = MwRuntime::typeFromVrmlName("TimeSensor");
    if (!timeSensor.isBad() && node->isOfType(timeSensor)) {
        if (keyFrameView)
            keyFrameView->SelectAnimationTimer(node);
        return false;
    }
    MwDataLink *link = MwRuntime::getDataLink(node);
    if (!link)
        return false;
    // Only an exposed field can be keyed; an unknown name, a field of another kind or a node
    // without a data link gives false.
    MwFieldLink *f = link->findLinkByName(fieldName.toLatin1().constData());
    return f && f->kind == MW_EXPOSED_FIELD;
}

// --- Tool Bars dialog -------------------------------------------------------------

void QbMainFrame::OnToolBars()
{
    QbBuildDoc *doc = currentDoc();
    if (!doc)
        return;
    const bool kf = doc->keyFrameMode;
    // In key-frame mode the node bars are hidden by the program, so reading them now would
    // overwrite the user's choice. The flags saved on entry are shown instead, with the key-frame
    // bar marked as on.
    if (!kf)
        SaveBarVisibility();
    else
        barVisible[6] = 1;
    ToolBarsDlg dlg(this);
    for (int row = 0; row < 7; ++row)
        dlg.visible[row] = barVisible[flagOf(barOfRow(row))];
    dlg.showToolTips = showToolTips;
    dlg.keyFrameMode = kf;
    // Lets the dialog show or hide a bar directly, while barVisible is changed only after the
    // dialog is accepted.
    dlg.applyRow = [this](int row, bool show) { m_bars[barOfRow(row)]->setVisible(show); };
    dlg.OnInitDialog();
    if (UiService::get().runModal(&dlg) != QDialog::Accepted)
        return;
    // Takes over only the rows that belong to the present mode: the key-frame row inside it, the
    // four node bars outside it, Standard and Mode in both. The others keep their flags for the
    // next change of mode.
    auto take = [&](int row) { barVisible[flagOf(barOfRow(row))] = dlg.visible[row]; };
    if (kf) {
        take(ToolBarsDlg::RowKeyFrame);
    } else {
        take(ToolBarsDlg::RowGeometry);
        take(ToolBarsDlg::RowSensor);
        take(ToolBarsDlg::RowCommon);
        take(ToolBarsDlg::RowGroup);
    }
    take(ToolBarsDlg::RowStandard);
    take(ToolBarsDlg::RowMode);
    showToolTips = dlg.showToolTips;
    Profile::app().writeInt(kSummary, kToolTip, showToolTips);
    applyToolTips();
}

// --- other commands -------------------------------------------------------------

void QbMainFrame::OnTestMode() { setTestMode(!testMode()); }

void QbMainFrame::OnFileClose()
{
    QbChildFrame *f = activeChildFrame();
    QbBuildDoc *doc = f ? f->document() : nullptr;
    // As the window's close box: a world still loading stays, and unsaved
    // edits are offered for saving first (Cancel keeps the world open).
    if (doc && (!doc->CanCloseFrame() || !doc->SaveModified()))
        return;
    ViewSuspendCount = 99;
    if (doc)
        doc->OnCloseDocument();
    ViewSuspendCount = 0;
    update();
}

void QbMainFrame::openHelp()
{
    // Beside the program in the build tree; under share/ once installed.
    const QString dir = QCoreApplication::applicationDirPath();
    QString path = dir + QStringLiteral("/help/index.html");
    const QString installed = dir + QStringLiteral("/../share/qbbuild/help/index.html");
    // The page beside the program wins if both exist. If neither does, path still names that first
    // place, and this is the one the message shows.
    if (!QFileInfo::exists(path) && QFileInfo::exists(installed))
        path = QFileInfo(installed).canonicalFilePath();
    if (!QFileInfo::exists(path)) {
        showMessage(QStringLiteral("Cannot find the help file ") + path, MsgIcon::Exclamation);
        ViewSuspendCount = 0;
        return;
    }
    // The page is shown in a window of the program's own, so the help works
    // with or without a web browser on the machine.
    if (!m_helpWindow) {
        auto *window = new QDialog(this, Qt::Window);
        window->setObjectName(QStringLiteral("HelpWindow"));
        // The window destroys itself when closed, so m_helpWindow has to read as null afterwards
        // for the next call to build a new one. While it is open, a call just brings it to the
        // front.
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto *browser = new QTextBrowser(window);
        browser->setOpenExternalLinks(true);
        browser->setSource(QUrl::fromLocalFile(path));
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser);
        // The title comes from the page, so it can be asked for only after setSource has loaded
        // it.
        const QString title = browser->documentTitle();
        window->setWindowTitle(title.isEmpty() ? QStringLiteral("Help") : title);
        const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
        // At most nine tenths of the screen: an area of 800 x 600 gives 720 x 540, a large one the
        // full 760 x 640.
        window->resize(std::min(760, screen.width() * 9 / 10), std::min(640, screen.height() * 9 / 10));
        window->move(screen.center() - window->rect().center());
        m_helpWindow = window;
    }
    m_helpWindow->show();
    m_helpWindow->raise();
    m_helpWindow->activateWindow();
    // The help is a window of its own: nothing here stays modal.
    ViewSuspendCount = 0;
}

// What's This: the next click on a button, menu item or window explains it
// instead of acting.
void QbMainFrame::OnContextHelp()
{
    if (!QWhatsThis::inWhatsThisMode())
        QWhatsThis::enterWhatsThisMode();
}

void QbMainFrame::OnHelpContents() { ViewSuspendCount = 1; openHelp(); }
void QbMainFrame::OnHelpIndex() { ViewSuspendCount = 1; openHelp(); }
void QbMainFrame::OnHelpFinder() { ViewSuspendCount = 1; openHelp(); }

bool QbMainFrame::handlesCommand(int id) const
{
    // These are the commands that onCommand carries out but that have no case of their own in
    // onUpdate.
    switch (id) {
    case CmdFileClose:
    case CmdHelpTopics:
    case CmdHelpIndex:
    case CmdHelpFinder:
    case CmdContextHelp:
    case CmdDefaultHelp:
        return true;
    default:
        return false;
    }
}

// Sets the enabled and checked state of a command. It is meant to be a query, with one exception:
// for CmdKeyFrameMode it also ends the mode when the Time Bar is found closed.
bool QbMainFrame::onUpdate(int id, CmdUi &ui)
{
    QbBuildDoc *doc = currentDoc();
    const bool kf = doc && doc->keyFrameMode;
    switch (id) {
    case CmdToolBarsDialog:
        ui.Enable(doc != nullptr);
        return true;
    case CmdBarStandard: case CmdBarGeometry: case CmdBarGroup: case CmdBarCommon:
    case CmdBarSensors: case CmdBarMode: case CmdBarKeyFrame:
        // The two modes exclude each other's bars: in key-frame mode only the KeyFrame bar can be
        // toggled, outside it every one but that.
        ui.Enable(kf ? id == CmdBarKeyFrame : id != CmdBarKeyFrame);
        ui.SetCheck(toolBarById(id) && !toolBarById(id)->isHidden());
        return true;
    case CmdBarStatus:
        ui.Enable(true);
        ui.SetCheck(!statusBar()->isHidden());
        return true;
    case CmdKeyFrameMode:
        if (!activeChildFrame() || !doc || !doc->hasShapeNode()) {
            ui.Enable(false);
            ui.SetCheck(0);
            return true;
        }
        ui.Enable(true);
        if (!doc->keyFrameMode) {
            ui.SetCheck(0);
        } else if (!m_timeBar->isHidden()) {
            ui.SetCheck(1);
        } else {
            // The Time Bar was closed: key-frame mode ends.
            ExitKeyFrameMode();
            setTestMode(false);
            ui.SetCheck(0);
        }
        return true;
    case CmdTestMode:
        if (doc && activeChildFrame()) {
            // Key-frame mode switches test mode on by itself, so the command is shown checked and
            // cannot be changed until that mode ends.
            ui.Enable(!kf);
            ui.SetCheck(kf ? 1 : testMode());
        } else {
            ui.Enable(false);
        }
        return true;
    case CmdAnimationTrigger:
    case CmdKeyFrameOptions:
        ui.Enable(kf);
        return true;
    case CmdToggleTimeBar:
        ui.Enable(kf);
        if (kf)
            ui.SetCheck(!m_timeBar->isHidden());
        return true;
    case CmdKeyEditWindow:
        // With a field being animated the command shows its editor again
        // after Hide, or first after a key made without the editor.
        if (!kf || !doc->keyFrameView || !doc->keyFrameView->hasCurrentInterpolator()) {
            ui.Enable(false);
        } else {
            ui.Enable(true);
            ui.SetCheck(doc->keyFrameView->editWindowVisible());
        }
        return true;
    case CmdFilePrint:
    case CmdFilePrintDirect:
    case CmdFilePrintPreview:
        ui.Enable(printView() != nullptr);
        return true;
    case CmdFilePrintSetup:
        ui.Enable(true);
        return true;
    case CmdWindowCascade:
    case CmdWindowTileHorz:
    case CmdWindowTileVert:
    case CmdWindowArrange:
        ui.Enable(!m_mdi->subWindowList().isEmpty());
        return true;
    default:
        return onUpdatePaneCommand(id, ui);
    }
}

// The scene view of a pane of the current world; nullptr without one or
// while the world loads.
QbBuildView *QbMainFrame::paneView(int pane) const
{
    QbBuildDoc *doc = currentDoc();
    if (!doc || doc->loading || !activeChildFrame())
        return nullptr;
    return doc->sceneView(pane);
}

QbBuildView *QbMainFrame::printView() const
{
    // The pane that holds the keyboard focus, else the main pane.
    QbBuildView *view = paneView(0);
    QWidget *focus = QApplication::focusWidget();
    for (int pane = 1; pane < 4 && focus; ++pane)
        if (QbBuildView *v = paneView(pane))
            if (v->isAncestorOf(focus))
                view = v;
    return view && view->glWindow() ? view : nullptr;
}

QImage QbMainFrame::panePicture(QbBuildView *view) const
{
    auto *gl = view ? qobject_cast<SoMfcGLWidget *>(view->glWindow()) : nullptr;
    if (!gl)
        return QImage();
    QImage picture = gl->grabFramebuffer();
    // A pane whose frame buffer cannot be read back is taken as drawn on screen.
    if (picture.isNull() && gl->isVisible())
        picture = gl->grab().toImage();
    return picture;
}

bool QbMainFrame::onUpdatePaneCommand(int id, CmdUi &ui)
{
    int pane = 0;
    const PaneStyleCommand *style = nullptr;
    // The lookup fills in the pane and, for a draw-style command, the style; for the pane's other
    // commands style stays null, which the branches below rely on.
    if (!qbFindPaneCommand(id, &pane, &style))
        return false;
    QbBuildView *view = paneView(pane);
    const PaneCommandIds &ids = qbPaneCommands(pane);
    if (id == CmdHeadlight && !currentDoc()) {
        ui.Enable(true);   // does nothing visible without a world
        return true;
    }
    // The viewpoint list belongs to the Viewpoints dialog.
    if (!view || id == ids.viewpoints) {
        ui.Enable(false);
        return true;
    }
    ui.Enable(true);
    // A draw style is checked when the viewer's present value for that kind of style equals the
    // command's. The reset and switch commands carry no check mark.
    if (style)
        ui.SetCheck(view->viewer()->GetDrawStyle(style->which) == style->style);
    else if (id == ids.headlight)
        ui.SetCheck(view->viewer()->IsHeadlight());
    return true;
}

bool QbMainFrame::onPaneCommand(int id)
{
    int pane = 0;
    const PaneStyleCommand *style = nullptr;
    if (!qbFindPaneCommand(id, &pane, &style))
        return false;
    QbBuildView *view = paneView(pane);
    if (!view)
        return true;   // the headlight without a world: nothing visible
    SoMfcRenderArea::RequestIdleProcessing();
    QbBuildViewer *viewer = view->viewer();
    const PaneCommandIds &ids = qbPaneCommands(pane);
    // Draw styles go straight to the viewer. The other pane commands go through the pane's bar,
    // and have no effect if the view has none.
    if (style)
        viewer->SetDrawStyle(style->which, style->style);
    else if (PaneBar *bar = view->paneBar()) {
        // The bar does what its buttons do and shows the new state.
        if (id == ids.headlight) bar->ToggleHeadlight();
        else if (id == ids.resetViewer) bar->ResetViewer();
        else if (id == ids.switchView) bar->SwitchView();
    }
    viewer->Redraw();
    return true;
}

// Every listed case returns true, even if it found nothing to act on, such as no world; only the
// pane commands in the default branch can report an id as not handled.
bool QbMainFrame::onCommand(int id)
{
    QbBuildDoc *doc = currentDoc();
    switch (id) {
    case CmdToolBarsDialog: OnToolBars(); return true;
    case CmdBarStandard: case CmdBarGeometry: case CmdBarGroup: case CmdBarCommon:
    case CmdBarSensors: case CmdBarMode: case CmdBarKeyFrame:
        if (QToolBar *b = toolBarById(id))
            b->setVisible(b->isHidden());
        return true;
    case CmdBarStatus:
        statusBar()->setVisible(statusBar()->isHidden());
        return true;
    case CmdKeyFrameMode: OnKeyFrameMode(); return true;
    case CmdTestMode: OnTestMode(); return true;
    case CmdAnimationTrigger:
    case CmdKeyEditWindow:
    case CmdToggleTimeBar:
    case CmdKeyFrameOptions:
        if (doc && doc->keyFrameView) {
            // The view of the current document is used here, not the keyFrameView member, which
            // holds the one last passed to SetKeyFrameView.
            KeyFrameHostView *v = doc->keyFrameView;
            if (id == CmdAnimationTrigger) v->OnInsertAnimationTrigger();
            else if (id == CmdKeyEditWindow) v->ToggleInterpolatorEditor();
            else if (id == CmdToggleTimeBar) v->ToggleTimeBar();
            else v->OnKeyFrameOptions();
        }
        return true;
    case CmdFileClose: OnFileClose(); return true;
    case CmdHelpTopics: case CmdDefaultHelp: OnHelpContents(); return true;
    case CmdContextHelp: OnContextHelp(); return true;
    case CmdHelpIndex: OnHelpIndex(); return true;
    case CmdHelpFinder: OnHelpFinder(); return true;
    case CmdFilePrint:
    case CmdFilePrintDirect:
    case CmdFilePrintPreview: {
        // A pane without a picture gives no empty page: the user is told.
        const QImage picture = panePicture(printView());
        if (picture.isNull())
            showMessage(QStringLiteral("The pane has no picture to print."), MsgIcon::Exclamation);
        else if (id == CmdFilePrint)
            PanePrinter::print(this, picture);
        else if (id == CmdFilePrintDirect)
            PanePrinter::printDirect(picture);
        else
            PanePrinter::printPreview(this, picture);
        return true;
    }
    case CmdFilePrintSetup: PanePrinter::printSetup(this); return true;
    case CmdWindowCascade: cascadeWindows(); return true;
    case CmdWindowTileHorz: tileWindows(false); return true;
    case CmdWindowTileVert: tileWindows(true); return true;
    case CmdWindowArrange: arrangeMinimized(); return true;
    default: return onPaneCommand(id);
    }
}

// The world windows that take part in Cascade and Tile: every one not
// minimised, bottom of the stack first.
QList<QMdiSubWindow *> QbMainFrame::arrangedWindows() const
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *w : m_mdi->subWindowList(QMdiArea::StackingOrder))
        if (!w->isMinimized() && !w->isHidden())
            windows << w;
    return windows;
}

// The world windows overlapping, each one title bar lower and further right
// than the one below it and large enough to work in; the active one on top.
void QbMainFrame::cascadeWindows()
{
    const QList<QMdiSubWindow *> windows = arrangedWindows();
    if (windows.isEmpty())
        return;
    // Noted before the loop, because showing and raising the windows changes which one is active;
    // it is made active again at the end.
    QMdiSubWindow *active = m_mdi->activeSubWindow();
    const QRect area = m_mdi->viewport()->rect();
    const int step = std::max(16, windows.first()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr,
                                                                         windows.first()) + 4);
    const int n = int(windows.size());
    // The size leaves room for all steps but is at least two thirds of the area. With an area of
    // 1200 x 900, a step of 30 and four windows it is 1110 x 810, and the last window, at 90,90,
    // just reaches the far edges.
    const QSize size(std::max(area.width() * 2 / 3, area.width() - step * (n - 1)),
                     std::max(area.height() * 2 / 3, area.height() - step * (n - 1)));
    int k = 0;
    for (QMdiSubWindow *w : windows) {
        QPoint at(area.left() + step * k, area.top() + step * k);
        // With many windows the two-thirds minimum applies. For twenty windows in that area the
        // size is 800 x 600; the twelfth would end at 330 + 600 = 930, below 900, so it starts
        // again at the corner.
        if (at.x() + size.width() > area.right() + 1 || at.y() + size.height() > area.bottom() + 1) {
            k = 0;   // start again at the top-left corner
            at = area.topLeft();
        }
        // A maximised window has to leave that state before it is given a place and size of its
        // own.
        w->showNormal();
        w->setGeometry(QRect(at, size));
        w->raise();
        ++k;
    }
    if (active && !active->isMinimized())
        m_mdi->setActiveSubWindow(active);
}

// The world windows in strips across the area: one above the other (Tile
// Horizontally) or side by side (Tile Vertically).
void QbMainFrame::tileWindows(bool sideBySide)
{
    const QList<QMdiSubWindow *> windows = arrangedWindows();
    if (windows.isEmpty())
        return;
    QMdiSubWindow *active = m_mdi->activeSubWindow();
    const QRect area = m_mdi->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        // Strip edges by proportion, so the strips fill the area exactly.
        QRect r;
        if (sideBySide) {
            // Each strip begins where the one before it ends. A width of 1000 for three windows
            // gives the edges 0, 333, 666 and 1000, so the strips are 333, 333 and 334 wide and no
            // pixel is left over.
            const int x0 = area.left() + area.width() * i / n, x1 = area.left() + area.width() * (i + 1) / n;
            r = QRect(x0, area.top(), x1 - x0, area.height());
        } else {
            const int y0 = area.top() + area.height() * i / n, y1 = area.top() + area.height() * (i + 1) / n;
            r = QRect(area.left(), y0, area.width(), y1 - y0);
        }
        windows[i]->showNormal();
        windows[i]->setGeometry(r);
    }
    if (active && !active->isMinimized())
        m_mdi->setActiveSubWindow(active);
}

// The minimised world windows in a row along the bottom of the area.
void QbMainFrame::arrangeMinimized()
{
    const QRect area = m_mdi->viewport()->rect();
    int x = area.left();
    for (QMdiSubWindow *w : m_mdi->subWindowList())
        if (w->isMinimized()) {
            // The + 1 makes up for QRect's bottom being the last pixel inside: with a bottom of
            // 599 and a height of 30 the window goes to y = 570 and touches the edge.
            w->move(x, area.bottom() - w->height() + 1);
            x += w->width();
        }
}

// --- closing --------------------------------------------------------------------

void QbMainFrame::closeEvent(QCloseEvent *event)
{
    // The window refuses to close while a world is still being read; nothing has been changed or
    // saved at this point.
    if (MwRuntime::readState.load() != 0) {
        event->ignore();
        return;
    }
    // Raised for the whole of the closing. Every way out from here has to put it back to 0, as the
    // cancelled branch below does.
    ViewSuspendCount = 99;
    // The layout as the user left it, without the key-frame bars.
    QbBuildDoc *doc = currentDoc();
    // In key-frame mode the node bars are hidden by the program. Saving now would record them as
    // switched off, so the flags from entering the mode are used.
    if (!doc || !doc->keyFrameMode)
        SaveBarVisibility();
    ShowNodeBars(true);
    Profile::app().writeString(kBarSection, kBarKey, QString::fromLatin1(saveState().toBase64()));
    // The layout and placement are written before the question about unsaved worlds, so they are
    // stored even if the user then cancels.
    SaveWindowPlacement();

    if (m_app && !m_app->docManager.SaveAllModified()) {
        // Cancelled: the clock and the media keep running.
        ViewSuspendCount = 0;
        event->ignore();
        return;
    }
    // From here on the closing can no longer be cancelled, so media and the clock are stopped only
    // now.
    releaseMoviePlayers();
    shutdownSound();
    m_clockTimer->stop();
    // The documents are closed before ShutdownLibraries, since their scenes need the libraries
    // while they are being taken down.
    if (m_app)
        m_app->docManager.CloseAllDocuments();
    ViewSuspendCount = 0;
    if (m_app)
        m_app->ShutdownLibraries();
    event->accept();
    emit closed();
}
