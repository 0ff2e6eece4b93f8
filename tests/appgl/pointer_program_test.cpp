// The pointer hits what it points at: the real program on the test run's X
// server, worked through the X server as a user's mouse works it, in every
// pane of every layout, after layout changes, a tree toggle and a window
// resize, with every shape away from its pane's centre.
#include <QColor>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "res/CommandIds.h"
#include "tests/support/ProgramMenus.h"

namespace {

using namespace qbprogram;

// Objects of their own colours, placed so that no two meet in any pane's
// picture and none sits near a pane's centre (the world's middle is empty).
// Colours are emitted: lighting does not change them. Each drag sensor is
// the sibling of the Transform it moves, as worlds use them.
const char kWorld[] = R"(#VRML V2.0 utf8
Background { skyColor 0.2 0.3 0.5 }
Transform { translation -3.6 2.4 1.2 children [
  DEF Touch TouchSensor {}
  Shape { appearance Appearance { material DEF TouchMat Material { diffuseColor 0 0 0 emissiveColor 1 0 0 } }
          geometry Box { size 0.8 0.8 0.8 } } ] }
DEF Flip Script {
  eventIn SFTime touched
  eventOut SFColor color_changed
  field SFInt32 touches 0
  field SFColor red 1 0 0
  field SFColor green 0 1 0
  url "vrmlscript: function initialize() { touches = 0; color_changed = red; }
                  function touched(v) { touches = touches + 1; if (touches % 2 == 1) color_changed = green; else color_changed = red; }" }
ROUTE Touch.touchTime TO Flip.touched
ROUTE Flip.color_changed TO TouchMat.set_emissiveColor

Transform { translation 2.4 1.2 -2.4 children [
  DEF DragZ PlaneSensor {}
  DEF PlaneZ Transform { children Shape {
    appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 0 0 1 } }
    geometry Box { size 0.8 0.8 0.4 } } } ] }
ROUTE DragZ.translation_changed TO PlaneZ.set_translation
Transform { translation -1.2 -2.4 3.6 rotation 1 0 0 -1.5708 children [
  DEF DragY PlaneSensor {}
  DEF PlaneY Transform { children Shape {
    appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 0 1 1 } }
    geometry Box { size 0.8 0.8 0.4 } } } ] }
ROUTE DragY.translation_changed TO PlaneY.set_translation
Transform { translation 3.6 -1.2 2.4 rotation 0 1 0 1.5708 children [
  DEF DragX PlaneSensor {}
  DEF PlaneX Transform { children Shape {
    appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 1 0 1 } }
    geometry Box { size 0.8 0.8 0.4 } } } ] }
ROUTE DragX.translation_changed TO PlaneX.set_translation

Transform { translation -2.4 -3.6 -1.2 rotation 1 0 0 1.5708 children [
  DEF SpinZ CylinderSensor {}
  DEF TurnZ Transform { children Shape {
    appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 1 0.5 0 } }
    geometry Box { size 1.4 0.3 0.3 } } } ] }
ROUTE SpinZ.rotation_changed TO TurnZ.set_rotation
Transform { translation 1.2 3.6 -3.6 children [
  DEF SpinY CylinderSensor {}
  DEF TurnY Transform { children Shape {
    appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 1 1 1 } }
    geometry Box { size 1.4 0.3 0.3 } } } ] }
ROUTE SpinY.rotation_changed TO TurnY.set_rotation
Transform { translation -3.6 -1.2 -3.6 rotation 0 0 1 -1.5708 children [
  DEF SpinX CylinderSensor {}
  DEF TurnX Transform { children Shape {
    appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 0.5 0 1 } }
    geometry Box { size 1.4 0.3 0.3 } } } ] }
ROUTE SpinX.rotation_changed TO TurnX.set_rotation

Transform { translation 1.2 -1.2 0 children [
  DEF Ball SphereSensor {}
  DEF TurnBall Transform { children Transform { rotation 0 -0.7071 0.7071 0.9553 children Shape {
    appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 0 0.5 0.5 } }
    geometry Box { size 2 0.1 0.1 } } } } ] }
ROUTE Ball.rotation_changed TO TurnBall.set_rotation

Transform { translation 3.6 3.6 0 children
  Shape { appearance Appearance { material DEF LampMat Material { diffuseColor 0 0 0 emissiveColor 0.4 0.4 0.4 } }
          geometry Box { size 0.5 0.5 0.5 } } }
DEF Tick TimeSensor { loop TRUE }
DEF Glow ColorInterpolator { key [0 1] keyValue [0.6 0.4 0.2, 0.6 0.4 0.2] }
ROUTE Tick.fraction_changed TO Glow.set_fraction
ROUTE Glow.value_changed TO LampMat.set_emissiveColor

Transform { translation 1.2 -3.6 2.4 children
  Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 1 1 0 } }
          geometry Box { size 0.8 0.8 0.8 } } }
)";

const QColor kSky(51, 77, 128);
const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kCyan(0, 255, 255), kMagenta(255, 0, 255);
const QColor kOrange(255, 128, 0), kWhite(255, 255, 255), kPurple(128, 0, 255), kYellow(255, 255, 0);
// The sphere sensor's bar: it lies along (1, 1, 1), long in every pane.
const QColor kTeal(0, 128, 128);
// The lamp: grey, and brown while test mode runs (a looping clock paints it).
const QColor kLampOff(102, 102, 102), kLampOn(153, 102, 51);

// What each pane kind (main, top, right, front) shows of the sensors: the
// plane sensor whose plane faces it, one whose plane its rays run along,
// and the cylinder sensor seen along its axis. The main pane looks in
// perspective: no ray runs exactly along a plane or an axis there.
struct PaneKind {
    const char *name;
    QColor facing, along, spin;
    bool hasAlong, hasSpin;
};
const PaneKind kKinds[4] = {
    {"main", kBlue, QColor(), QColor(), false, false},
    {"top", kCyan, kBlue, kWhite, true, true},
    {"right", kMagenta, kBlue, kPurple, true, true},
    {"front", kBlue, kCyan, kOrange, true, true},
};

// A layout and the pane kinds it shows, in reading order.
struct Layout {
    const char *name;
    int command;
    std::vector<int> kinds;
};
const Layout kMainView{"Main View", CmdMainView, {0}};
const Layout kTopBottom{"Top/Bottom View", CmdTopBottomView, {1}};
const Layout kLeftRight{"Left/Right View", CmdLeftRightView, {2}};
const Layout kFrontBack{"Front/Back View", CmdFrontBackView, {3}};
const Layout kEqualize{"Equalize Views", CmdEqualizeViews, {0, 1, 2, 3}};

QPointF toward(QPointF from, QPointF to, double length)
{
    const QPointF d = to - from;
    const double n = std::hypot(d.x(), d.y());
    return n > 0 ? d * (length / n) : QPointF(length, 0);
}

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// The direction (radians, 0 to pi, screen y down) of the long axis of the
// pixels of `colour` inside `box`.
double axisAngle(const Screenshot &s, QColor colour, QRect box)
{
    const auto match = colourNear(colour);
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (match(s.at(QPoint(x, y)))) {
                n += 1;
                sx += x;
                sy += y;
                sxx += double(x) * x;
                syy += double(y) * y;
                sxy += double(x) * y;
            }
    if (n == 0)
        return 0;
    const double mx = sx / n, my = sy / n;
    const double cxx = sxx / n - mx * mx, cyy = syy / n - my * my, cxy = sxy / n - mx * my;
    double a = 0.5 * std::atan2(2 * cxy, cxx - cyy);
    return a < 0 ? a + M_PI : a;
}

// The turn from angle a to angle b of an axis (no direction): -pi/2 to pi/2.
double axisTurn(double a, double b)
{
    double d = b - a;
    while (d > M_PI / 2)
        d -= M_PI;
    while (d < -M_PI / 2)
        d += M_PI;
    return d;
}

class PointerProgram : public ProgramWithMenus {
protected:
    // The layout the program shows: it opens in Main View.
    int layoutShown = CmdMainView;
    std::vector<QRect> panes() { return shot().panes(colourNear(kSky, 12)); }
    // Waits until the screen shows what `done` looks for: FALSE only when
    // the program hangs or ends first.
    template <class Done>
    bool shows(Done done)
    {
        return qbprogram::waitWhileRunning(p, done, kHangGuardMs, 50);
    }
    Blob find(QColor colour, QRect pane) { return shot().shape(colourNear(colour), pane); }
    // The `count` panes of a layout once they are drawn and laid out: two
    // pictures in a row find the same panes, and the panes of a grid share
    // their rows' heights and their columns' widths.
    std::vector<QRect> settledPanes(size_t count)
    {
        std::vector<QRect> last, now;
        shows([&] {
            last = now;
            now = panes();
            return now.size() == count && now == last && isGrid(now);
        });
        return now;
    }
    static bool isGrid(const std::vector<QRect> &panes)
    {
        if (panes.size() != 4)
            return true;
        auto near = [](int a, int b) { return qAbs(a - b) <= 3; };
        return near(panes[0].height(), panes[1].height()) && near(panes[2].height(), panes[3].height()) &&
               near(panes[0].width(), panes[2].width()) && near(panes[1].width(), panes[3].width());
    }

    // Chooses a View command and checks that every pane it shows draws the
    // world. Until the program has drawn the new panes the screen shows the
    // old ones, which a layout of as many panes would take for its own: a
    // command that changes the panes is done once the picture inside the
    // old panes has changed.
    void chooseLayout(int command, size_t shown, const char *what)
    {
        const Screenshot before = shot();
        const std::vector<QRect> old = before.panes(colourNear(kSky, 12));
        ASSERT_TRUE(chooseMenuCommand(2, command)) << what;
        const bool changes = command != layoutShown;
        if (command != CmdNodeTreeView)
            layoutShown = command;
        if (changes) {
            EXPECT_TRUE(shows([&] {
                const Screenshot now = shot();
                for (const QRect &r : old)
                    for (int y = r.top(); y <= r.bottom(); ++y)
                        for (int x = r.left(); x <= r.right(); ++x)
                            if (now.at(QPoint(x, y)) != before.at(QPoint(x, y)))
                                return true;
                return false;
            })) << what << ": the panes did not change";
        }
        EXPECT_TRUE(shows([&] { return panes().size() == shown; }))
            << what << ": " << panes().size() << " of " << shown << " panes drawn";
    }
    // Test mode on or off through the View menu; the lamp tells when it took.
    void testMode(bool on)
    {
        ASSERT_TRUE(chooseMenuCommand(2, CmdTestMode));
        ASSERT_TRUE(shows([&] {
            const std::vector<QRect> now = panes();
            return !now.empty() && find(on ? kLampOn : kLampOff, now.front()).found();
        })) << "test mode did not turn " << (on ? "on" : "off");
    }

    // Test mode: a click on the touch sensor's box changes its colour.
    void touchFires(QRect pane)
    {
        const Blob red = find(kRed, pane), green = find(kGreen, pane);
        ASSERT_TRUE(red.found() || green.found())
            << "no touch box in the pane at " << pane.x() << "," << pane.y() << " " << pane.width() << "x"
            << pane.height() << " (" << panes().size() << " panes now); " << keepScreen("no-touch-box");
        const bool wasRed = red.found();
        const Blob box = wasRed ? red : green;
        pointer::click(box.point());
        EXPECT_TRUE(shows([&] {
            const Blob now = find(wasRed ? kGreen : kRed, pane);
            return now.found() && distance(now.centre, box.centre) < 3;
        })) << "the click at " << box.point().x() << "," << box.point().y() << " fired no TouchSensor";
    }

    // Test mode: a plane sensor whose plane faces the pane moves its object
    // with the pointer, 1:1, there and back.
    void planeFollows(QRect pane, QColor colour)
    {
        Blob start = find(colour, pane);
        ASSERT_TRUE(start.found());
        const double length = 100;
        const QPointF step = toward(start.centre, QPointF(pane.center()), length);
        for (int way : {1, -1}) {
            const Blob from = find(colour, pane);
            const QPointF target = from.centre + way * step;
            pointer::drag(from.point(), (QPointF(from.point()) + way * step).toPoint(), 12);
            Blob now;
            const bool followed = shows([&] {
                now = find(colour, pane);
                return now.found() && distance(now.centre, target) <= 0.03 * length;
            });
            EXPECT_TRUE(followed) << "dragged " << length << " px from " << from.centre.x() << "," << from.centre.y()
                                  << ", the object moved " << distance(now.centre, from.centre) << " px to "
                                  << now.centre.x() << "," << now.centre.y() << ", wanted " << target.x() << ","
                                  << target.y();
            if (!followed)
                return;
        }
    }

    // Test mode: a plane sensor dragged along a ray that runs in its plane
    // leaves its object where it is. A touch afterwards shows that the drag
    // was handled.
    void alongStays(QRect pane, QColor colour)
    {
        const Blob before = find(colour, pane);
        ASSERT_TRUE(before.found());
        pointer::drag(before.point(), (before.centre + toward(before.centre, QPointF(pane.center()), 50)).toPoint(), 12);
        touchFires(pane);
        const Blob after = find(colour, pane);
        EXPECT_TRUE(after.found()) << "the object left the pane";
        EXPECT_LT(distance(after.centre, before.centre), 1.5);
        EXPECT_NEAR(after.pixels, before.pixels, before.pixels / 10 + 2);
    }

    // Test mode: a bar turns with the pointer's angle about its centre,
    // swept a quarter turn round it and back. A cylinder sensor seen along
    // its axis is pressed near the bar's end and swept wide of it. A sphere
    // sensor's bar is swept at the distance it was pressed at, where the
    // point it was grabbed at stays under the pointer, and back beyond it.
    enum Sensor { Cylinder, Sphere };
    void turnFollows(QRect pane, QColor colour, Sensor sensor)
    {
        for (double sweep : {M_PI / 4, -M_PI / 4}) {
            const Screenshot s = shot();
            const Blob bar = s.shape(colourNear(colour), pane);
            ASSERT_TRUE(bar.found());
            const double a0 = axisAngle(s, colour, bar.box);
            const QPointF c = bar.centre, u(std::cos(a0), std::sin(a0));
            // Pressed near the bar's end: the nearer the axis, the more a
            // pixel of the press point changes the angle it starts from.
            const double press = sensor == Cylinder ? 0.4 * std::max(bar.box.width(), bar.box.height())
                                                    : 0.8 * halfLength(s, colour, bar.box, c, u);
            // The sphere is swept once where its bar is, once beyond the
            // sphere's outline, where the bar points at the pointer.
            const double wide = sensor == Cylinder ? 60 : sweep > 0 ? press : 1.5 * press;
            std::vector<QPoint> path{(c + u * press).toPoint(), (c + u * wide).toPoint()};
            for (int i = 1; i <= 12; ++i) {
                const double a = a0 + sweep * i / 12;
                path.push_back((c + QPointF(std::cos(a), std::sin(a)) * wide).toPoint());
            }
            pointer::dragAlong(path);
            // What the pointer swept about the bar's centre, from where it
            // pressed to where it let go (the points are whole pixels).
            const QPointF p0 = QPointF(path.front()) - c, p1 = QPointF(path.back()) - c;
            const double swept = axisTurn(std::atan2(p0.y(), p0.x()), std::atan2(p1.y(), p1.x()));
            double turned = 0;
            Blob last;
            bool under = false;
            const bool turns = shows([&] {
                const Screenshot now = shot();
                last = now.shape(colourNear(colour), pane);
                if (!last.found())
                    return false;
                turned = axisTurn(a0, axisAngle(now, colour, last.box));
                under = colourNear(colour)(now.at(path.back()));
                // The sphere's minimal turn that takes the grabbed point (on
                // the bar's face) under the pointer tilts the bar a little
                // out of the picture's plane, and in perspective a tilted
                // bar's picture is not centred on its middle.
                const double within = (sensor == Cylinder ? 5 : 8) * M_PI / 180;
                const double stays = sensor == Cylinder ? 2 : 4;
                return distance(last.centre, c) <= stays && std::fabs(turned - swept) < within &&
                       (wide != press || under);
            });
            // The last picture says whether the bar did not turn or was not
            // where it stood (gone, or something over the pane).
            EXPECT_TRUE(turns) << "swept " << swept * 180 / M_PI << " degrees about the bar, it turned "
                               << turned * 180 / M_PI << "; the bar was "
                               << (last.found() ? "found " + std::to_string(distance(last.centre, c)) +
                                                      " px from its centre, " + std::to_string(last.pixels) +
                                                      " pixels large (" + std::to_string(bar.pixels) + " before),"
                                                : std::string("not found"))
                               << " in the last picture, " << (under ? "under" : "not under")
                               << " the pointer's last point; pressed at " << text(path.front()) << " on the bar "
                               << text(bar.box) << " in the pane " << text(pane) << " (the panes now: " << text(panes())
                               << "); the program (process " << p.processId() << ") wrote: " << programErrors() << "; "
                               << inputReport();
            if (!turns)
                return;
        }
    }
    static std::string text(QPoint p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); }
    static std::string text(QRect r)
    {
        return text(r.topLeft()) + " " + std::to_string(r.width()) + "x" + std::to_string(r.height());
    }
    static std::string text(const std::vector<QRect> &rects)
    {
        std::string out;
        for (const QRect &r : rects)
            out += (out.empty() ? "" : ", ") + text(r);
        return out;
    }
    // The program's error output so far: the pipe is read here, as no event
    // loop reads it while the test waits.
    std::string programErrors()
    {
        p.setReadChannel(QProcess::StandardError);
        while (p.waitForReadyRead(100)) {
        }
        return errors();
    }
    // How far the pixels of `colour` in `box` reach from `c` along `u`.
    static double halfLength(const Screenshot &s, QColor colour, QRect box, QPointF c, QPointF u)
    {
        const auto match = colourNear(colour);
        double reach = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (match(s.at(QPoint(x, y))))
                    reach = std::max(reach, std::fabs(QPointF::dotProduct(QPointF(x, y) - c, u)));
        return reach;
    }

    // Pixels near the yellow box that belong to neither it nor the sky:
    // the manipulator drawn round it.
    int manipulatorPixels(QRect pane)
    {
        const Screenshot s = shot();
        const Blob box = s.shape(colourNear(kYellow), pane);
        if (!box.found())
            return -1;
        const auto sky = colourNear(kSky, 12), yellow = colourNear(kYellow);
        int n = 0;
        const QRect near = box.box.adjusted(-8, -8, 8, 8) & pane;
        for (int y = near.top(); y <= near.bottom(); ++y)
            for (int x = near.left(); x <= near.right(); ++x) {
                const QRgb c = s.at(QPoint(x, y));
                if (!sky(c) && !yellow(c))
                    ++n;
            }
        return n;
    }

    // Pick mode: a click on empty sky takes the manipulator away, a click on
    // the box shows it again.
    Blob pickBox(QRect pane)
    {
        pointer::click(QPoint(pane.left() + 6, pane.bottom() - 6));
        EXPECT_TRUE(shows([&] { return manipulatorPixels(pane) == 0; })) << "the manipulator stayed";
        const Blob box = find(kYellow, pane);
        EXPECT_TRUE(box.found());
        if (!box.found())
            return box;
        pointer::click(box.point());
        EXPECT_TRUE(shows([&] { return manipulatorPixels(pane) > 10; })) << "no manipulator after the click";
        return find(kYellow, pane);
    }

    // Pick mode: a 100 px drag on the picked box moves the drawn box 100 px,
    // and one Undo puts it back. Picked again, the box's geometry is the
    // tree's selection: Edit Delete takes the box out of the picture (and
    // Undo puts it back).
    void pickAndDrag(QRect pane)
    {
        dragPicked(pane);
        ASSERT_TRUE(pickBox(pane).found());
        ASSERT_TRUE(chooseMenuCommand(1, CmdEditDelete));
        EXPECT_TRUE(shows([&] { return !find(kYellow, pane).found(); }))
            << "Delete did not take the picked box away: it was not selected in the tree";
        ASSERT_TRUE(focusMain());
        typeKeys(XK_Control_L, {XK_z});
        ASSERT_TRUE(shows([&] { return find(kYellow, pane).found(); })) << "Undo did not bring the box back";
    }
    void dragPicked(QRect pane)
    {
        const Blob from = pickBox(pane);
        ASSERT_TRUE(from.found());
        // Pressed on the face the pane looks at, away from its middle (a
        // press there turns the manipulator) and from the sides a
        // perspective pane shows above and left of it.
        const QPoint press = (from.centre + QPointF(from.box.width(), from.box.height()) / 5).toPoint();
        const QPointF step(pane.center().x() > from.centre.x() ? 100 : -100, 0);
        const QPointF target = from.centre + step;
        pointer::drag(press, (QPointF(press) + step).toPoint(), 20);
        Blob now;
        EXPECT_TRUE(shows([&] {
            now = find(kYellow, pane);
            return now.found() && distance(now.centre, target) <= 5;
        })) << "dragged 100 px, the box's centre went from " << from.centre.x() << "," << from.centre.y() << " to "
            << now.centre.x() << "," << now.centre.y();
        ASSERT_TRUE(focusMain());
        typeKeys(XK_Control_L, {XK_z});
        EXPECT_TRUE(shows([&] {
            now = find(kYellow, pane);
            return now.found() && distance(now.centre, from.centre) <= 1.5;
        })) << "one Undo left the box at " << now.centre.x() << "," << now.centre.y();
    }

    // Pan mode: a drag pressed on the yellow box, away from its middle,
    // moves the world so that the point under the pointer stays under it
    // (in the perspective pane too, whatever the box's depth), and back.
    void panFollows(QRect pane)
    {
        ASSERT_TRUE(chooseMenuCommand(2, CmdModePan));
        // Pan mode takes the picked box's manipulator away: the box's
        // picture is measured without it.
        ASSERT_TRUE(shows([&] { return manipulatorPixels(pane) == 0; })) << "Pan mode left the manipulator";
        const Blob start = find(kYellow, pane);
        ASSERT_TRUE(start.found());
        const QPointF step(pane.center().x() > start.centre.x() ? 80 : -80,
                           pane.center().y() > start.centre.y() ? 40 : -40);
        for (int way : {1, -1}) {
            const Blob before = find(kYellow, pane);
            ASSERT_TRUE(before.found());
            const QPoint press = (before.centre + QPointF(before.box.width(), before.box.height()) / 5).toPoint();
            const QPointF target = before.centre + way * step;
            pointer::drag(press, (QPointF(press) + way * step).toPoint(), 12);
            Blob now;
            EXPECT_TRUE(shows([&] {
                now = find(kYellow, pane);
                return now.found() && distance(now.centre, target) <= 0.03 * std::hypot(step.x(), step.y());
            })) << "panned " << way * step.x() << "," << way * step.y() << ", the world moved "
                << now.centre.x() - before.centre.x() << "," << now.centre.y() - before.centre.y();
        }
        ASSERT_TRUE(chooseMenuCommand(2, CmdModePick));
    }

    // Every case in every pane of `layout`: test mode first, then Pick mode
    // (`spin`: with the cylinder sensors; `full`: with the sphere sensor and
    // Pan mode).
    void casesIn(const Layout &layout, const char *when, bool spin, bool full)
    {
        SCOPED_TRACE(std::string(layout.name) + ", " + when);
        chooseLayout(layout.command, layout.kinds.size(), layout.name);
        std::vector<QRect> shown = settledPanes(layout.kinds.size());
        ASSERT_EQ(shown.size(), layout.kinds.size());
        testMode(true);
        for (size_t i = 0; i < shown.size(); ++i) {
            const PaneKind &k = kKinds[layout.kinds[i]];
            SCOPED_TRACE(std::string(k.name) + " pane, test mode");
            touchFires(shown[i]);
            planeFollows(shown[i], k.facing);
            if (k.hasAlong)
                alongStays(shown[i], k.along);
            if (k.hasSpin && spin)
                turnFollows(shown[i], k.spin, Cylinder);
            if (!full)
                continue;
            turnFollows(shown[i], kTeal, Sphere);
            // The sphere's bar is left turned out of where it lay; the end
            // of test mode puts it back for the next pane.
            if (i + 1 < shown.size()) {
                testMode(false);
                testMode(true);
            }
        }
        testMode(false);
        for (size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(std::string(kKinds[layout.kinds[i]].name) + " pane, Pick mode");
            pickAndDrag(shown[i]);
        }
        for (size_t i = 0; full && i < shown.size(); ++i) {
            SCOPED_TRACE(std::string(kKinds[layout.kinds[i]].name) + " pane, Pan mode");
            panFollows(shown[i]);
        }
    }

    // Every layout as opened, a tree toggle, then a smaller window. The
    // cylinder run turns the cylinder sensors after the resize too and
    // leaves out what the first run measured of the sphere and of Pan.
    void allCases(bool cylinderRun)
    {
        start(write(QStringLiteral("pointer.wrl"), kWorld));
        ASSERT_TRUE(shows([&] { return !panes().empty(); })) << "the world never showed";
        // A large window that the screen shows whole (the screenshots see
        // nothing beyond the screen), then one a little smaller.
        const QRect screen = qbprogram::screenRect();
        const QPoint corner = qbprogram::originOf(mainWindow());
        const QSize large(std::min(1180, screen.right() - corner.x()), std::min(940, screen.bottom() - corner.y()));
        qbprogram::resizeWindow(mainWindow(), large.width(), large.height());
        ASSERT_TRUE(shows([&] {
            const std::vector<QRect> now = panes();
            return now.size() == 1 && now.front().width() > large.width() / 2;
        })) << "the window did not grow";

        for (const Layout *layout : {&kMainView, &kTopBottom, &kLeftRight, &kFrontBack, &kEqualize})
            casesIn(*layout, "as opened", true, !cylinderRun);

        // Hiding and showing the tree: every pane draws, wider without the
        // tree and as wide as before with it back.
        const std::vector<QRect> before = settledPanes(4);
        const auto widthOfLast = [&](auto wanted) {
            return shows([&] {
                const std::vector<QRect> now = panes();
                return now.size() == 4 && wanted(now[3].width());
            });
        };
        ASSERT_EQ(before.size(), 4u);
        chooseLayout(CmdNodeTreeView, 4, "tree hidden");
        EXPECT_TRUE(widthOfLast([&](int w) { return w > before[3].width(); })) << "the panes did not widen";
        chooseLayout(CmdNodeTreeView, 4, "tree shown");
        EXPECT_TRUE(widthOfLast([&](int w) { return qAbs(w - before[3].width()) <= 2; }))
            << "the panes did not narrow again";

        // A smaller window: the panes change size under the same layout
        // (the shapes stay large enough to measure turns on).
        qbprogram::resizeWindow(mainWindow(), large.width() - 80, large.height() - 80);
        EXPECT_TRUE(widthOfLast([&](int w) { return w < before[3].width(); }))
            << "the panes did not all draw at their new size";
        casesIn(kEqualize, "after a window resize", cylinderRun, !cylinderRun);
        casesIn(kMainView, "after a window resize", cylinderRun, !cylinderRun);
    }
};

// One program start serves the whole table (under two minutes).
TEST_F(PointerProgram, SensorsPicksAndDragsHitWhatThePointerPointsAtInEveryPane) { allCases(false); }

// Cylinder sensors after a smaller window, in a second test-mode run: each
// drag turns from the sensor's offset, which test mode put back when it
// ended, not from where the previous run left the sensor.
TEST_F(PointerProgram, CylinderSensorsTurnWithThePointerAfterAResize) { allCases(true); }

}  // namespace


