// The main frame's commands that reach the printer, the help and the icons of
// minimised world windows: Print Direct, Print Setup, Help Index, Find Help
// and Arrange Icons, each run through its command's action as a menu entry,
// tool button or key runs it.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QStatusBar>
#include <QToolBar>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include "kit/SoMfcGLBase.h"
#include <QPageSetupDialog>
#include <QPushButton>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <Inventor/nodes/SoSeparator.h>

#include <algorithm>

#include "app/PanePrinter.h"
#include "app/QbBuildView.h"
#include "platform/Commands.h"
#include "res/CommandIds.h"
#include "tests/appgl/AppWindowTest.h"

namespace {

using qbtest::pump;
using qbtest::pumpUntil;

const char kRedBox[] = "#VRML V2.0 utf8\n"
                       "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } }"
                       " geometry Box { size 2 2 2 } }\n";

// Runs a command as its menu entry does: updated first, then triggered when
// enabled. False when it was disabled.
bool choose(int id)
{
    CommandRouter &r = CommandRouter::instance();
    r.updateAction(id);
    QAction *a = r.action(id);
    if (!a->isEnabled())
        return false;
    a->trigger();
    return true;
}

// What a printed PDF holds: its page size in points and whether a picture
// is on the page.
struct PrintedPage {
    QSizeF size;
    bool picture = false;
};
PrintedPage printedPage(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pdf = f.readAll();
    PrintedPage page;
    static const QRegularExpression box(QStringLiteral("/MediaBox \\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)\\s*\\]"));
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(pdf));
    if (m.hasMatch())
        page.size = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    page.picture = pdf.contains("/Subtype /Image");
    return page;
}

class FrameCommands : public qbtest::AppWindowTest {
protected:
    void TearDown() override
    {
        // The printer is the program's: the next test finds it as it was.
        PanePrinter::printer().setPageLayout(m_layout);
        AppWindowTest::TearDown();
    }
    // A world whose main pane has drawn its red box.
    QbBuildDoc *openRed(const QString &name = QStringLiteral("red.wrl"))
    {
        QbBuildDoc *doc = openWorld(write(name, kRedBox));
        QbBuildView *main = doc ? doc->GetMainView() : nullptr;
        if (!main || !pumpUntil([main] { return main->drawCount() > 0; }))
            return nullptr;
        return doc;
    }
    // Points the program's printer at a PDF file of the test's folder.
    QString printTo(const QString &name)
    {
        QPrinter &printer = PanePrinter::printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = dir.filePath(name);
        printer.setOutputFileName(pdf);
        return pdf;
    }

    QPageLayout m_layout = PanePrinter::printer().pageLayout();
};

// Print Direct prints the pane on the current printer at once: no dialog,
// no message, one page with the picture on it.
TEST_F(FrameCommands, PrintDirectPrintsThePaneWithoutADialog)
{
    ASSERT_TRUE(openRed());
    const QString pdf = printTo(QStringLiteral("direct.pdf"));
    ASSERT_TRUE(choose(CmdFilePrintDirect));
    EXPECT_TRUE(ui->modalDialogs.isEmpty());
    EXPECT_TRUE(ui->messages.isEmpty());
    const PrintedPage page = printedPage(pdf);
    EXPECT_TRUE(page.picture) << "no picture on the page";
    EXPECT_GT(page.size.height(), page.size.width());
}

// Print Setup runs the page setup dialog on the program's printer, as the
// program runs it: Cancel leaves the paper as it was, OK with Landscape
// turns the page of the next print.
TEST_F(FrameCommands, PrintSetupTurnsThePaperOfLaterPrintsAndCancelKeepsIt)
{
    ASSERT_TRUE(openRed());
    const auto setUp = [&](QDialogButtonBox::StandardButton end) {
        bool driven = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QPageSetupDialog *>(QApplication::activeModalWidget());
            if (!dialog || driven)
                return;
            driven = true;
            auto *landscape = dialog->findChild<QRadioButton *>(QStringLiteral("landscape"));
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            EXPECT_TRUE(landscape && buttons);
            if (landscape)
                landscape->click();
            if (buttons && buttons->button(end))
                buttons->button(end)->click();
            else
                dialog->reject();
        });
        watch.start(10);
        EXPECT_TRUE(choose(CmdFilePrintSetup));
        EXPECT_TRUE(driven) << "no page setup dialog";
    };
    const auto printDirect = [&](const QString &name) {
        const QString pdf = printTo(name);
        EXPECT_TRUE(choose(CmdFilePrintDirect));
        return printedPage(pdf);
    };
    // The program's own modal runs, not the recording ones: the dialog hands
    // its settings to the printer as its run ends.
    ui.reset();

    printTo(QStringLiteral("setup.pdf"));
    setUp(QDialogButtonBox::Cancel);
    const PrintedPage portrait = printDirect(QStringLiteral("cancelled.pdf"));
    EXPECT_TRUE(portrait.picture);
    EXPECT_GT(portrait.size.height(), portrait.size.width());

    setUp(QDialogButtonBox::Ok);
    const PrintedPage landscape = printDirect(QStringLiteral("landscape.pdf"));
    EXPECT_TRUE(landscape.picture);
    EXPECT_GT(landscape.size.width(), landscape.size.height());
    EXPECT_EQ(landscape.size.transposed(), portrait.size);
}

// Help Index and Find Help show the help page in the program's help window,
// the same one Help Topics shows; the panes go on drawing meanwhile.
TEST_F(FrameCommands, HelpIndexAndFindHelpShowTheHelpPage)
{
    const auto shownHelp = [&]() -> QWidget * {
        for (QWidget *w : app->mainFrame()->findChildren<QWidget *>(QStringLiteral("HelpWindow")))
            if (w->isVisible())
                return w;
        return nullptr;
    };
    for (const int id : {int(CmdHelpIndex), int(CmdHelpFinder)}) {
        SCOPED_TRACE(id);
        ASSERT_FALSE(shownHelp());
        ASSERT_TRUE(choose(id));
        ASSERT_TRUE(pumpUntil([&] { return shownHelp() != nullptr; }))
            << (ui->messages.isEmpty() ? std::string() : ui->messages[0].text.toStdString());
        QWidget *help = shownHelp();
        EXPECT_EQ(help->windowTitle(), QStringLiteral("Quorbel Builder 2.0 Help"));
        auto *page = help->findChild<QTextBrowser *>();
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->toPlainText().trimmed().isEmpty());
        EXPECT_EQ(ViewSuspendCount, 0);
        // The other help command raises the same window.
        ASSERT_TRUE(choose(id == CmdHelpIndex ? CmdHelpFinder : CmdHelpIndex));
        EXPECT_EQ(shownHelp(), help);
        EXPECT_EQ(app->mainFrame()->findChildren<QWidget *>(QStringLiteral("HelpWindow")).size(), 1);
        help->close();
        EXPECT_TRUE(pumpUntil([&] { return !shownHelp(); }));
    }
    EXPECT_TRUE(ui->messages.isEmpty());
}

// Arrange Icons lines the minimised world windows up along the bottom of
// the area, from its left edge, side by side; a window that is not
// minimised stays where it is.
TEST_F(FrameCommands, ArrangeIconsLinesTheMinimisedWorldsUpAlongTheBottom)
{
    for (const char *name : {"a.wrl", "b.wrl", "c.wrl"})
        ASSERT_TRUE(openRed(QString::fromLatin1(name)));
    QMdiArea *area = app->mainFrame()->mdiArea();
    const QList<QMdiSubWindow *> windows = area->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(windows.size(), 3);
    windows[2]->showNormal();
    windows[2]->setGeometry(60, 40, 300, 200);
    for (int i : {0, 1})
        windows[i]->showMinimized();
    pump(0);
    // Icons the user moved about.
    windows[0]->move(220, 120);
    windows[1]->move(30, 70);
    const QRect normal = windows[2]->geometry();

    ASSERT_TRUE(choose(CmdWindowArrange));
    pump(0);
    const QRect inside = area->viewport()->rect();
    QList<QRect> icons{windows[0]->geometry(), windows[1]->geometry()};
    std::sort(icons.begin(), icons.end(), [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
    EXPECT_EQ(icons[0].left(), inside.left());
    EXPECT_GT(icons[1].left(), icons[0].right());
    for (const QRect &icon : icons) {
        EXPECT_EQ(icon.bottom(), inside.bottom());
        EXPECT_TRUE(inside.contains(icon));
    }
    for (QMdiSubWindow *w : {windows[0], windows[1]})
        EXPECT_TRUE(w->isMinimized());
    EXPECT_EQ(windows[2]->geometry(), normal);
    EXPECT_FALSE(windows[2]->isMinimized());
}

}  // namespace

namespace {

// The View menu's bar entries hide a shown bar and show it again, each entry
// checked while its bar shows.
TEST_F(FrameCommands, BarEntriesHideAndShowTheirBars)
{
    ASSERT_TRUE(openRed());
    QbMainFrame *frame = app->mainFrame();
    for (int id : {int(CmdBarStandard), int(CmdBarSensors), int(CmdBarStatus)}) {
        SCOPED_TRACE(id);
        QWidget *bar = id == CmdBarStatus ? static_cast<QWidget *>(frame->statusBar()) : frame->toolBarById(id);
        ASSERT_TRUE(bar);
        ASSERT_TRUE(bar->isVisible());
        QAction *entry = CommandRouter::instance().action(id);
        for (const bool shows : {false, true}) {
            ASSERT_TRUE(choose(id));
            EXPECT_EQ(bar->isVisible(), shows);
            CommandRouter::instance().updateAction(id);
            EXPECT_EQ(entry->isChecked(), shows);
        }
    }
}

// The Open ... Library entries open Edit Library on the library of their
// kind; Cancel there leaves the world as it was.
TEST_F(FrameCommands, OpenLibraryEntriesEditTheLibraryOfTheirKind)
{
    QbBuildDoc *doc = openRed();
    ASSERT_TRUE(doc);
    const struct Case {
        int id;
        const char *title;
    } cases[] = {
        {CmdOpenMaterialLibrary, "Edit Material Library"},
        {CmdOpenObjectLibrary, "Edit Object Library"},
        {CmdOpenTextureLibrary, "Edit Texture Library"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        QString title;
        ui->modalHandler = [&](QDialog *d) {
            if (title.isEmpty())
                title = d->windowTitle();
            d->reject();
        };
        ASSERT_TRUE(choose(c.id));
        EXPECT_EQ(title, QLatin1String(c.title));
        EXPECT_FALSE(doc->isModified());
    }
}

}  // namespace

namespace {

// File New opens a second world window, empty, unchanged and in front, and
// leaves the open world as it was.
TEST_F(FrameCommands, FileNewOpensAnEmptyWorldBesideTheOpenOne)
{
    QbBuildDoc *red = openRed();
    ASSERT_TRUE(red);
    QMdiArea *area = app->mainFrame()->mdiArea();
    ASSERT_EQ(area->subWindowList().size(), 1);
    ASSERT_TRUE(choose(CmdFileNew));
    ASSERT_TRUE(pumpUntil([&] { return area->subWindowList().size() == 2; }));
    QbBuildDoc *fresh = app->mainFrame()->currentDoc();
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, red);
    EXPECT_FALSE(fresh->isModified());
    ASSERT_TRUE(fresh->root());
    EXPECT_EQ(fresh->root()->getNumChildren(), 0);
    EXPECT_FALSE(red->isModified());
    EXPECT_TRUE(ui->messages.isEmpty());
}

}  // namespace
