// The Extrusion Editor in the real program on the test run's X server: Enter
// on the Extrusion's tree item opens the modeless sheet beside the main
// window; "Creates a circle" on the Cross Section page reshapes the
// extrusion in the panes at once; the close box keeps the edit; Ctrl+S saves
// it and the world opened again shows the round extrusion.
#include "tests/editors/program/EditorProgram.h"

#include <QRegularExpression>

using namespace editorprogram;

namespace {

// A square tube along y, red whichever way it is lit.
const char kTube[] = "#VRML V2.0 utf8\n"
                     "Shape {\n"
                     "  appearance Appearance { material Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } }\n"
                     "  geometry DEF TUBE Extrusion { spine [0 -1 0, 0 1 0] solid FALSE }\n"
                     "}\n";


int redIn(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            n += qRed(c) > 150 && qGreen(c) < 80 && qBlue(c) < 80;
        }
    return n;
}

// Pixels red in one picture and not in the other.
int redChanged(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height() && y < b.height(); ++y)
        for (int x = 0; x < a.width() && x < b.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const bool ra = qRed(p) > 150 && qGreen(p) < 80 && qBlue(p) < 80;
            const bool rb = qRed(q) > 150 && qGreen(q) < 80 && qBlue(q) < 80;
            n += ra != rb;
        }
    return n;
}

// What the caption's close box does: the window manager's request to close.
void closeBox(unsigned long window)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &e);
    XFlush(d);
    XCloseDisplay(d);
}

void moveBelow(unsigned long window, unsigned long other)
{
    moveWindow(window, QPoint(0, rootRectOf(other).bottom() + 11));
}

// The number of values in the world text's crossSection list.
int crossSectionValues(const QString &text)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("crossSection\\s*\\[([^\\]]*)\\]")).match(text);
    if (!m.hasMatch())
        return -1;
    return int(m.captured(1).split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts).size());
}

class ExtrusionProgram : public EditorProgram {
protected:
    void SetUp() override
    {
        EditorProgram::SetUp();
        world = write(QStringLiteral("tube.wrl"), kTube);
    }
    void start() { ASSERT_TRUE(EditorProgram::start(world)); }
    // The main window once the world shows, its picture settled.
    unsigned long shown(QImage &picture)
    {
        const unsigned long main = mainShowing(isRed);
        if (!main)
            return 0;
        picture = steadyPicture(main);
        return main;
    }
    // The window's picture once it holds: the same in two grabs in a row.
    QImage steadyPicture(unsigned long window)
    {
        QImage picture, last;
        waitFor([&] {
            last = picture;
            picture = pictureOf(window);
            return !last.isNull() && picture == last;
        });
        return picture;
    }

    QString world;
};

TEST_F(ExtrusionProgram, CircleFromTheSheetShowsAtOnceAndSurvivesCloseBoxSaveAndReopen)
{
    start();
    const qint64 pid = p.processId();
    QImage square;
    const unsigned long main = shown(square);
    ASSERT_TRUE(main) << errors();

    // The tree has the keyboard with the root selected; the Extrusion item is
    // the last one. Enter edits it.
    qbprogram::sendKey(main, XK_End);
    qbprogram::sendKey(main, XK_Return);
    ASSERT_TRUE(waitFor([pid] { return windowsOfProcess(pid).size() >= 2; }))
        << "the Extrusion Editor did not open\n" << errors();
    const unsigned long sheet = windowsOfProcess(pid).back();
    EXPECT_EQ(windowsOfProcess(pid).front(), main) << "the main window stays";
    // Without a window manager the sheet sits over the panes: it is moved
    // below the main window, as a user would drag it aside.
    moveBelow(sheet, main);
    square = steadyPicture(main);

    // "Creates a circle": the fourth button of the Cross Section page's tool
    // bar. The panes show the round extrusion while the sheet is open.
    QImage round;
    const auto changed = [&] {
        round = pictureOf(main);
        return redChanged(square, round) > 300;
    };
    ASSERT_TRUE(clickOnce(sheet, QPoint(119, 59)));
    EXPECT_TRUE(waitFor(changed)) << "the panes did not change: " << redChanged(square, round) << " pixels";
    round = steadyPicture(main);
    EXPECT_LT(redIn(round), redIn(square));

    // The close box keeps the edit.
    closeBox(sheet);
    ASSERT_TRUE(waitFor([pid] { return windowsOfProcess(pid).size() == 1; })) << "the sheet stayed open";
    EXPECT_LT(redChanged(round, steadyPicture(main)), 100) << "the close box undid the edit";

    // Ctrl+S writes the round cross section into the world: 17 points and
    // the first again, which closes a written cross section.
    qbprogram::focusWindow(main);
    qbprogram::sendKey(main, XK_s, ControlMask);
    const auto saved = [&] {
        QFile f(world);
        return f.open(QIODevice::ReadOnly) ? crossSectionValues(QString::fromUtf8(f.readAll())) : -1;
    };
    EXPECT_TRUE(waitFor([&] { return saved() == 36; })) << "crossSection values saved: " << saved() << "\n"
                                                                << [&] {
                                                                       QFile f(world);
                                                                       f.open(QIODevice::ReadOnly);
                                                                       return f.readAll().toStdString();
                                                                   }();
    closeCleanly();

    // Opened again, the world shows the round extrusion.
    start();
    QImage reopened;
    ASSERT_TRUE(shown(reopened)) << errors();
    EXPECT_LT(redChanged(round, reopened), redChanged(square, round) / 4)
        << "reopened " << redIn(reopened) << " red pixels, edited " << redIn(round) << ", square " << redIn(square);
    closeCleanly();
}

}  // namespace
