// A user animates a world by key frames in the real program, through the X
// server's mouse and keyboard: the Box's translation, its Material's colour
// and its Transform's rotation at three times, the values typed into the key
// value editors. Play moves the cursor and the Box; the saved world is read
// by the scene library's own reader, whose interpolators give at four
// fractions what the keys were given; opened again, test mode moves the Box.
#include "tests/support/ProgramDriver.h"

#include <Inventor/SbLinear.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/VRMLnodes/SoVRMLColorInterpolator.h>
#include <Inventor/VRMLnodes/SoVRMLOrientationInterpolator.h>
#include <Inventor/VRMLnodes/SoVRMLPositionInterpolator.h>
#include <Inventor/VRMLnodes/SoVRMLTimeSensor.h>
#include <Inventor/VRMLnodes/SoVRMLTransform.h>
#include <Inventor/engines/SoEngineOutput.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/fields/SoSFColor.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFVec3f.h>
#include <Inventor/nodes/SoSeparator.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace qbprogram;

// The Box is off to the right: the pane's centre shows the small box.
const char kWorld[] = "#VRML V2.0 utf8\n"
                      "DEF Mover Transform { translation 3 0 0 children Shape {\n"
                      "  appearance Appearance { material DEF Paint Material { diffuseColor 0 1 0 } }\n"
                      "  geometry Box { size 2 2 2 } } }\n"
                      "Shape { geometry Box { size 1 1 1 } }\n";

bool isDot(QRgb p) { return p == qRgb(255, 0, 0) || p == qRgb(0, 0, 255); }

// The key dots of the Time Bar (in the window's lower half): the x of time 0
// and of time 1, and the centre y of each row of dots, the time axis first.
struct Dots {
    int x0 = 0, x1 = 0;
    std::vector<int> rows;
    int x(float t) const { return x0 + int(std::lround(t * float(x1 - x0))); }
};

Dots findDots(const QImage &img)
{
    // Every row has a key at time 0: the rows are where dots are at the
    // leftmost dot's x (tool-bar pictures lie right of it).
    Dots d;
    int minX = img.width();
    for (int y = img.height() / 2; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (isDot(img.pixel(x, y)))
                minX = std::min(minX, x);
    if (minX == img.width())
        return d;
    std::vector<int> ys;
    int maxX = minX;
    for (int y = img.height() / 2; y < img.height(); ++y) {
        bool row = false;
        for (int x = minX; x <= minX + 8; ++x)
            row = row || isDot(img.pixel(x, y));
        if (!row)
            continue;
        ys.push_back(y);
        for (int x = minX; x < img.width(); ++x)
            if (isDot(img.pixel(x, y)))
                maxX = std::max(maxX, x);
    }
    d.x0 = minX + 4;
    d.x1 = maxX - 4;
    for (size_t i = 0; i < ys.size();) {
        size_t j = i;
        while (j + 1 < ys.size() && ys[j + 1] - ys[j] <= 2)
            ++j;
        d.rows.push_back((ys[i] + ys[j]) / 2);
        i = j + 1;
    }
    return d;
}

// The pane shows the green Box: a row of it at least 30 pixels long (the
// green pictures of the tool bars and the object tree are narrower, and a
// pane that has not drawn the Box yet shows only those).
bool boxShows(const QImage &img, int above)
{
    for (int y = 0; y < above; y += 2) {
        int run = 0;
        for (int x = 0; x < img.width() && run < 30; x += 2)
            run = isGreen(img.pixel(x, y)) ? run + 2 : 0;
        if (run >= 30)
            return true;
    }
    return false;
}

// The x of the time line's cursor mark (green, just above the axis's dots), or -1.
int cursorX(const QImage &img, int axisY)
{
    int sum = 0, n = 0;
    for (int y = axisY - 6; y <= axisY + 2; ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qGreen(p) > 100 && qRed(p) < 60 && qBlue(p) < 60) {
                sum += x;
                ++n;
            }
        }
    return n ? sum / n : -1;
}

// The first node of `type` under `root` (with the nodes in fields).
SoNode *firstOf(SoNode *root, SoType type)
{
    SoSearchAction s;
    s.setType(type);
    s.setInterest(SoSearchAction::FIRST);
    s.setSearchingAll(TRUE);
    s.apply(root);
    return s.getPath() ? s.getPath()->getTail() : nullptr;
}

// The centre of the Time Bar's close box: the rightmost grey marks at the
// right end of the bar's caption row, above the tool bar over the axis at
// axisY; null when there are none.
QPoint closeBoxOf(const QImage &img, int axisY)
{
    std::vector<QPoint> dark;
    int right = -1;
    for (int y = std::max(0, axisY - 58); y < axisY - 38; ++y)
        for (int x = img.width() - 30; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 160) {
                dark.push_back(QPoint(x, y));
                right = std::max(right, x);
            }
    QPoint sum;
    int n = 0;
    for (const QPoint &p : dark)
        if (p.x() >= right - 8) {
            sum += p;
            ++n;
        }
    return n ? sum / n : QPoint();
}

class KeyFrameProgram : public Program {
protected:
    qint64 pid() { return p.processId(); }
    QPoint inMain(QPoint local) { return windowRectOf(pid()).topLeft() + local; }
    // View > KeyFrame Mode (the item above Test Mode, the menu's last),
    // and the wait for the Time Bar.
    bool enterKeyFrameMode()
    {
        const QRect win = windowRectOf(pid());
        if (!openMenu(XK_v))
            return false;
        typeKeys(0, {XK_Up});
        typeKeys(0, {XK_Up});
        typeKeys(0, {XK_Return});
        // The Time Bar's white field list where the pane was.
        return onlyMainWindowLeft() &&
               waitFor([&] { return pictureOf(mainWindow()).pixel(win.width() * 3 / 5, win.height() - 60) == qRgb(255, 255, 255); });
    }
    // File > Save (Ctrl+S): the world's new text once it holds `mark`
    // (empty when it was not written).
    QByteArray save(const QString &world, const char *mark)
    {
        auto text = [&] {
            QFile f(world);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray before = text();
        QByteArray saved;
        if (!focusMain())
            return QByteArray();
        typeKeys(XK_Control_L, {XK_s});
        const bool done = waitFor([&] {
            saved = text();
            return saved != before && saved.contains(mark);
        });
        return done ? saved : QByteArray();
    }
    // The key value editor's window, once it is another than `before`.
    unsigned long editorWindow(unsigned long before = 0)
    {
        unsigned long found = 0;
        waitFor([&] {
            const std::vector<unsigned long> w = windowsOfProcess(pid());
            found = w.size() >= 2 && w[1] != before ? w[1] : 0;
            return found != 0 && rootRectOf(found).width() > 100;
        });
        return found;
    }
    // The main pane (its black sky) and the centre of the green Box in it,
    // in root coordinates; the centre is null while the Box does not show.
    struct BoxInPane {
        QRect pane;
        QPoint centre;
        int width = 0;
    };
    BoxInPane boxInPane()
    {
        const Screenshot s = shot();
        const std::vector<QRect> panes = s.panes(colourNear(Qt::black, 12));
        if (panes.empty())
            return {};
        const Blob box = s.shape(isGreen, panes.front(), 400);
        return {panes.front(), box.found() ? box.point() : QPoint(), box.box.width()};
    }
    // Gives the editor the keyboard, clicks an edit of it, selects its text
    // and types `text`.
    void typeInto(unsigned long editor, QPoint local, const QString &text)
    {
        ASSERT_TRUE(qbprogram::focusWindow(editor));
        ASSERT_TRUE(clickOnce(rootRectOf(editor).topLeft() + local));
        typeKeys(XK_Control_L, {XK_a});
        typeText(editor, text);
    }
    // Clicks a key dot of the Time Bar and waits until it shows selected.
    bool clickDot(QPoint local)
    {
        return clickOnce(inMain(local)) && waitFor([&] { return pictureOf(mainWindow()).pixel(local) == qRgb(255, 0, 0); });
    }
    // Animates the tree's field item `row` rows below the world's root item
    // (Return is a double-click's keyboard twin in key-frame mode). The main
    // window gets the keyboard back first, and with it the tree.
    void keyFrameTreeRow(int row)
    {
        qbprogram::focusWindow(windowOfProcess(pid()));
        typeKeys(0, {XK_Home});
        for (int i = 0; i < row; ++i)
            typeKeys(0, {XK_Down});
        typeKeys(0, {XK_Return});
    }
    // Starts the program on `world` and switches key-frame mode on (View >
    // KeyFrame Mode, the item above Test Mode, the menu's last); then
    // expands every branch of the tree (its root item, Edit > Expand All
    // Children): below the root Mover and its fields center, rotation,
    // scale, scaleOrientation, translation, bboxCenter, bboxSize, children;
    // then its Shape, appearance, Appearance, material, Material and the
    // Material's ambientIntensity and diffuseColor.
    // The world is attached, and the commands that wait for it are on,
    // once the object tree shows a row below its root (Mover's).
    bool treeShowsWorld()
    {
        const QImage img = pictureOf(mainWindow());
        int dark = 0;
        for (int y = 131; y < 149 && y < img.height(); ++y)
            for (int x = 60; x < 270 && x < img.width(); ++x)
                dark += qGray(img.pixel(x, y)) < 90;
        return dark > 15;
    }
    void startInKeyFrameMode(const QString &world)
    {
        start(world);
        ASSERT_TRUE(waitFor([&] { return boxShows(pictureOf(mainWindow()), 380) && treeShowsWorld(); }));
        ASSERT_TRUE(enterKeyFrameMode()) << "key-frame mode never started";
        ASSERT_TRUE(clickOnce(inMain(QPoint(150, 122))));
        ASSERT_TRUE(focusMain());
        typeKeys(0, {XK_Home});
        ASSERT_TRUE(openMenu(XK_e)) << "the Edit menu never opened";
        typeKeys(0, {XK_x});
        ASSERT_TRUE(onlyMainWindowLeft());
    }
};

TEST_F(KeyFrameProgram, KeyFramedBoxPlaysSavesAndPlaysElsewhere)
{
    const QString world = write(QStringLiteral("mover.wrl"), kWorld);
    startInKeyFrameMode(world);
    if (HasFatalFailure())
        return;
    const QRect win = windowRectOf(pid());
    keyFrameTreeRow(6);   // translation
    unsigned long editor = editorWindow();
    ASSERT_TRUE(editor) << "no Position Editor";
    keyFrameTreeRow(3);   // rotation
    editor = editorWindow(editor);
    ASSERT_TRUE(editor) << "no Orientation Editor";
    keyFrameTreeRow(16);   // diffuseColor
    editor = editorWindow(editor);
    ASSERT_TRUE(editor) << "no Color Editor";

    Dots dots;
    ASSERT_TRUE(waitFor([&] { return (dots = findDots(pictureOf(mainWindow()))).rows.size() == 4; }))
        << dots.rows.size() << " rows of dots";
    const int axisY = dots.rows[0];
    const int moveY = dots.rows[1], turnY = dots.rows[2], paintY = dots.rows[3];

    // A frame at 0.5 on the time axis: every row gets a key there.
    ASSERT_TRUE(clickOnce(inMain(QPoint(dots.x(0.5f), axisY))));
    ASSERT_TRUE(waitFor([&] { return isDot(pictureOf(mainWindow()).pixel(dots.x(0.5f), paintY)); }));

    // Translation: x 1.5 at 0.5 and -1 at 1 (the Position Editor's X edit).
    ASSERT_TRUE(clickDot(QPoint(dots.x(0.5f), moveY)));
    editor = editorWindow(editor);
    ASSERT_TRUE(editor) << "no Position Editor";
    pointer::click(rootRectOf(editor).topLeft() + QPoint(20, 19));   // X Axis on
    typeInto(editor, QPoint(75, 46), QStringLiteral("1.5"));
    ASSERT_TRUE(clickDot(QPoint(dots.x(1.0f), moveY)));
    typeInto(editor, QPoint(75, 46), QStringLiteral("-1"));
    // Rotation: 45 degrees at 0.5, 90 at 1 (about z, the editor's axis).
    ASSERT_TRUE(clickDot(QPoint(dots.x(0.5f), turnY)));
    editor = editorWindow(editor);
    ASSERT_TRUE(editor) << "no Orientation Editor";
    typeInto(editor, QPoint(131, 104), QStringLiteral("45"));
    ASSERT_TRUE(clickDot(QPoint(dots.x(1.0f), turnY)));
    typeInto(editor, QPoint(131, 104), QStringLiteral("90"));
    // Colour: white at 1, the centre of the colour wheel.
    ASSERT_TRUE(clickDot(QPoint(dots.x(1.0f), paintY)));
    editor = editorWindow(editor);
    ASSERT_TRUE(editor) << "no Color Editor";
    pointer::click(rootRectOf(editor).topLeft() + QPoint(112, 111));

    // The first frame (its key), Continuous Play, Play: the cursor and the Box move.
    const int barY = axisY - 23, middle = win.width() / 2;
    ASSERT_TRUE(clickDot(QPoint(dots.x(0.0f), moveY)));
    // The key's Position Editor stands over the pane; its Hide button puts it
    // away, so that the pane shows the whole Box at every frame.
    editor = editorWindow(editor);
    ASSERT_TRUE(editor) << "no Position Editor";
    pointer::click(rootRectOf(editor).topLeft() + QPoint(302, 169));
    ASSERT_TRUE(onlyMainWindowLeft()) << "Hide left the Position Editor up";
    // Home is where frame 0 puts the Box, right of the pane's middle (x 3),
    // once two grabs in a row agree: a grab taken while the pane is still
    // drawing the frame is not it.
    QPoint home, last;
    double unit = 0;   // pixels a unit of x at the Box's depth (the Box is 2 wide)
    ASSERT_TRUE(waitFor([&] {
        const BoxInPane b = boxInPane();
        home = b.centre;
        unit = b.width / 2.0;
        const bool settled = home == last;
        last = home;
        return settled && !home.isNull() && home.x() > b.pane.center().x() + 30;
    })) << "the first frame did not show";
    // The frame buttons move the Box with the cursor: Next Frame (0.5, the
    // Box 1.5 left of home; frame 1 would put it 4 left), then First Frame;
    // Play (looping) moves the cursor and the Box, Stop brings it back.
    auto framesAndPlayMoveTheBox = [&](const char *when) {
        SCOPED_TRACE(when);
        pointer::click(inMain(QPoint(middle - 5, barY)));
        EXPECT_TRUE(waitFor([&] {
            const BoxInPane b = boxInPane();
            return std::abs(cursorX(pictureOf(mainWindow()), axisY) - dots.x(0.5f)) <= 3 && !b.centre.isNull() &&
                   std::abs(home.x() - b.centre.x() - 1.5 * unit) < 0.4 * unit;
        })) << "Next Frame did not show the frame at 0.5";
        pointer::click(inMain(QPoint(middle - 79, barY)));
        EXPECT_TRUE(waitFor([&] { return boxInPane().centre == home; }))
            << "First Frame did not bring the Box back";
        pointer::click(inMain(QPoint(middle - 29, barY)));    // Play/Stop
        EXPECT_TRUE(waitFor([&] {
            const QPoint now = boxInPane().centre;
            return cursorX(pictureOf(mainWindow()), axisY) > dots.x(0.2f) && !now.isNull() && now.x() < home.x() - 15;
        })) << "Play moved neither the cursor nor the Box";
        pointer::click(inMain(QPoint(middle - 29, barY)));    // Stop
        EXPECT_TRUE(waitFor([&] { return boxInPane().centre == home; }))
            << "the Box did not go back to the current frame";
    };
    pointer::click(inMain(QPoint(middle + 135, barY)));   // Continuous Play
    framesAndPlayMoveTheBox("before the save");

    // File > Save (Ctrl+S), read as text by the scene library alone.
    const QByteArray saved = save(world, "ColorInterpolator");
    ASSERT_FALSE(saved.isEmpty()) << "File > Save did not write the world";
    SoInput in;
    in.setBuffer(saved.constData(), size_t(saved.size()));
    SoSeparator *read = SoDB::readAll(&in);
    ASSERT_TRUE(read) << saved.constData();
    read->ref();
    auto find = [&](SoType type) { return firstOf(read, type); };
    auto *move = static_cast<SoVRMLPositionInterpolator *>(find(SoVRMLPositionInterpolator::getClassTypeId()));
    auto *turn = static_cast<SoVRMLOrientationInterpolator *>(find(SoVRMLOrientationInterpolator::getClassTypeId()));
    auto *paint = static_cast<SoVRMLColorInterpolator *>(find(SoVRMLColorInterpolator::getClassTypeId()));
    auto *clock = static_cast<SoVRMLTimeSensor *>(find(SoVRMLTimeSensor::getClassTypeId()));
    ASSERT_TRUE(move && turn && paint && clock) << saved.constData();
    EXPECT_TRUE(clock->loop.getValue());
    SoSFVec3f movedTo;
    SoSFRotation turnedTo;
    SoSFColor paintedIn;
    movedTo.connectFrom(&move->value_changed);
    turnedTo.connectFrom(&turn->value_changed);
    paintedIn.connectFrom(&paint->value_changed);
    struct At { float fraction, x, degrees; SbColor colour; };
    for (const At a : {At{0.0f, 3.0f, 0.0f, SbColor(0, 1, 0)}, At{0.25f, 2.25f, 22.5f, SbColor(0, 1, 0)},
                       At{0.75f, 0.25f, 67.5f, SbColor(0.5f, 1, 0.5f)}, At{1.0f, -1.0f, 90.0f, SbColor(1, 1, 1)}}) {
        SCOPED_TRACE(a.fraction);
        move->set_fraction.setValue(a.fraction);
        turn->set_fraction.setValue(a.fraction);
        paint->set_fraction.setValue(a.fraction);
        EXPECT_NEAR(movedTo.getValue()[0], a.x, 1e-3f);
        EXPECT_NEAR(movedTo.getValue()[1], 0.0f, 1e-3f);
        EXPECT_TRUE(turnedTo.getValue().equals(SbRotation(SbVec3f(0, 0, 1), float(a.degrees * M_PI / 180)), 1e-3f));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(paintedIn.getValue()[i], a.colour[i], 0.03f) << i;
    }
    movedTo.disconnect();
    turnedTo.disconnect();
    paintedIn.disconnect();
    read->unref();

    // Key-frame mode goes on after the save.
    framesAndPlayMoveTheBox("after the save");
    closeCleanly();

    // Opened again: test mode runs the saved clock, the Box goes left.
    start(world);
    QPoint again, before;
    // The Box's place before test mode, once two grabs in a row agree.
    ASSERT_TRUE(waitFor([&] {
        const QPoint now = boxInPane().centre;
        const bool settled = now == before;
        before = now;
        return settled && !(again = now).isNull() && treeShowsWorld();
    }));
    switchTestModeOn([&] {
        const QPoint now = boxInPane().centre;
        return !now.isNull() && now.x() < again.x() - 15;
    });
    closeCleanly();
}

// Keys made by dragging in a pane: the Box picked (right of the pane's
// middle) gives its Transform's channels to the Time Bar; a frame at 0.5,
// and a 100 px drag on the manipulator there moves the Box and goes into
// the translation's key at 0.5, as the scene library reads the saved world.
TEST_F(KeyFrameProgram, DragInPaneRecordsKey)
{
    const QString world = write(QStringLiteral("dragged.wrl"), kWorld);
    start(world);
    ASSERT_TRUE(waitFor([&] { return boxShows(pictureOf(mainWindow()), 380); }));
    ASSERT_TRUE(enterKeyFrameMode()) << "key-frame mode never started";

    // The pane (its black sky) and the Box's face toward it, bright green
    // (its sides are darker), in root coordinates.
    QRect pane;
    ASSERT_TRUE(waitFor([&] {
        const std::vector<QRect> panes = shot().panes(colourNear(Qt::black, 12));
        pane = panes.empty() ? QRect() : panes.front();
        return !pane.isEmpty();
    }));
    auto face = [&] { return shot().shape(colourNear(QColor(0, 255, 0), 60), pane, 400); };
    Blob from;
    ASSERT_TRUE(waitFor([&] { return (from = face()).found(); }));
    ASSERT_GT(from.centre.x(), pane.center().x() + 30) << "the Box should be right of the pane's middle";

    // Picked, the Box's Transform gets its channels (translation, rotation
    // and scale) and each a key at 0 and at 1.
    Dots dots;
    ASSERT_TRUE(clickOnce(from.point()));
    ASSERT_TRUE(waitFor([&] { return (dots = findDots(pictureOf(mainWindow()))).rows.size() == 4; }))
        << "picking the Box gave " << dots.rows.size() << " rows of dots";
    const int axisY = dots.rows[0];

    // A frame at 0.5: every channel gets a key there.
    ASSERT_TRUE(clickOnce(inMain(QPoint(dots.x(0.5f), axisY))));
    ASSERT_TRUE(waitFor([&] {
        const QImage img = pictureOf(mainWindow());
        for (size_t row = 1; row < dots.rows.size(); ++row)
            if (!isDot(img.pixel(dots.x(0.5f), dots.rows[row])))
                return false;
        return true;
    })) << "no frame at 0.5";

    // Pressed off the face's middle (a press there turns the manipulator),
    // then 100 px toward the pane's middle: the face (2 units high) follows
    // the pointer, the drag runs in its plane.
    ASSERT_TRUE(waitFor([&] { return (from = face()).found(); }));
    const QPoint press = from.point() + QPoint(from.box.width() / 5, from.box.height() / 5);
    const QPoint step(-100, 0);
    pointer::drag(press, press + step, 20);
    Blob now;
    EXPECT_TRUE(waitFor([&] {
        now = face();
        return now.found() && std::fabs(now.centre.x() - (from.centre.x() + step.x())) <= 6 &&
               std::fabs(now.centre.y() - from.centre.y()) <= 3;
    })) << "dragged 100 px, the Box went from " << from.centre.x() << "," << from.centre.y() << " to "
              << now.centre.x() << "," << now.centre.y();
    // The translation's key at 0.5 stays on the Time Bar.
    EXPECT_TRUE(isDot(pictureOf(mainWindow()).pixel(dots.x(0.5f), dots.rows[1])));

    const QByteArray saved = save(world, "PositionInterpolator");
    ASSERT_FALSE(saved.isEmpty()) << "File > Save did not write the world";
    closeCleanly();

    SoInput in;
    in.setBuffer(saved.constData(), size_t(saved.size()));
    SoSeparator *read = SoDB::readAll(&in);
    ASSERT_TRUE(read) << saved.constData();
    read->ref();
    // The interpolator routed to the Box's translation.
    auto *mover = static_cast<SoVRMLTransform *>(SoNode::getByName("Mover"));
    ASSERT_TRUE(mover) << saved.constData();
    SoEngineOutput *out = nullptr;
    SoVRMLPositionInterpolator *move = nullptr;
    if (mover->translation.getConnectedEngine(out) && out && out->getNodeContainer() &&
        out->getNodeContainer()->isOfType(SoVRMLPositionInterpolator::getClassTypeId()))
        move = static_cast<SoVRMLPositionInterpolator *>(out->getNodeContainer());
    ASSERT_TRUE(move) << "no PositionInterpolator drives Mover.translation:\n" << saved.constData();
    std::vector<float> keys(move->key.getValues(0), move->key.getValues(0) + move->key.getNum());
    EXPECT_NE(std::find(keys.begin(), keys.end(), 0.5f), keys.end()) << saved.constData();
    // 100 px in the face's plane, at 2 units per face height.
    const float moved = -100.0f * 2.0f / float(from.box.height());
    SoSFVec3f at;
    at.connectFrom(&move->value_changed);
    struct At { float fraction, x; };
    for (const At a : {At{0.0f, 3.0f}, At{0.5f, 3.0f + moved}, At{1.0f, 3.0f}}) {
        SCOPED_TRACE(a.fraction);
        move->set_fraction.setValue(a.fraction);
        EXPECT_NEAR(at.getValue()[0], a.x, 0.1f * std::fabs(moved) + 1e-3f);
        EXPECT_NEAR(at.getValue()[1], 0.0f, 0.05f);
        EXPECT_NEAR(at.getValue()[2], 0.0f, 0.05f);
    }
    at.disconnect();
    read->unref();
}

// The Time Bar's close box ends key-frame mode as the menu command does: the
// Time Bar goes, and the Position Editor with it.
TEST_F(KeyFrameProgram, TimeBarCloseBoxClosesTheKeyEditor)
{
    startInKeyFrameMode(write(QStringLiteral("mover.wrl"), kWorld));
    if (HasFatalFailure())
        return;
    keyFrameTreeRow(6);   // translation
    ASSERT_TRUE(editorWindow()) << "no Position Editor";
    Dots dots;
    ASSERT_TRUE(waitFor([&] { return (dots = findDots(pictureOf(mainWindow()))).rows.size() == 2; }))
        << dots.rows.size() << " rows of dots";
    // The close box: the rightmost of the two buttons at the right end of the
    // bar's caption, above its tool bar.
    const QPoint box = closeBoxOf(pictureOf(mainWindow()), dots.rows[0]);
    ASSERT_FALSE(box.isNull()) << "no close box on the Time Bar";
    ASSERT_TRUE(clickOnce(inMain(box)));
    EXPECT_TRUE(waitFor([&] { return findDots(pictureOf(mainWindow())).rows.empty(); }))
        << "the Time Bar stayed";
    EXPECT_TRUE(onlyMainWindowLeft()) << "the Position Editor stayed open";
    closeCleanly();
}

// File > Exit, No to the save question, with the Color Editor open: the
// program ends (the editor, a window of its own, keeps nothing alive).
TEST_F(KeyFrameProgram, ExitEndsTheProgramWithTheColorEditorOpen)
{
    startInKeyFrameMode(write(QStringLiteral("mover.wrl"), kWorld));
    if (HasFatalFailure())
        return;
    keyFrameTreeRow(16);   // diffuseColor
    const unsigned long editor = editorWindow();
    ASSERT_TRUE(editor) << "no Color Editor";
    // A frame at 0.5 on the time axis changes the world.
    Dots dots;
    ASSERT_TRUE(waitFor([&] { return (dots = findDots(pictureOf(mainWindow()))).rows.size() == 2; }))
        << dots.rows.size() << " rows of dots";
    ASSERT_TRUE(clickOnce(inMain(QPoint(dots.x(0.5f), dots.rows[0]))));
    ASSERT_TRUE(waitFor([&] { return isDot(pictureOf(mainWindow()).pixel(dots.x(0.5f), dots.rows[1])); }));
    // File > Exit (Alt+F, X).
    ASSERT_TRUE(openMenu(XK_f)) << "the File menu never opened";
    const std::vector<unsigned long> withMenu = windowsOfProcess(pid());
    typeKeys(0, {XK_x});
    const unsigned long question = newWindow(withMenu);
    ASSERT_TRUE(question) << "no save question: the world did not change";
    qbprogram::sendKey(question, XK_n);
    EXPECT_TRUE(qbprogram::ended(p)) << "the program is still running";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
}

}  // namespace

