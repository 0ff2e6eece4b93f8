// The panes' bars as they are drawn on the display, and Hide and Show of a
// Transform as every pane shows it.
#include <QAbstractButton>
#include "kit/SoMfcGLBase.h"
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include <Inventor/nodes/SoNode.h>

#include "app/PaneBar.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "app/QbBuildViewer.h"
#include "app/QbChildFrame.h"
#include "platform/Commands.h"
#include "res/Art.h"
#include "res/CommandIds.h"
#include "tests/appgl/AppWindowTest.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"

namespace {

using qbtest::pump;
using qbtest::pumpUntil;

// Each shape's emissive colour equals its diffuse colour, so red and blue stay at full strength
// however the lights fall. The default box spans -1 to 1 and, seen along z, covers the small
// sphere at -4. Only the box's Transform is named, as T, so it can be hidden while the sphere
// stays.
const char kRedTransform[] = "#VRML V2.0 utf8\n"
                             "DEF T Transform { children Shape { appearance Appearance {"
                             " material Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } } geometry Box { } } }\n"
                             "Transform { translation 0 0 -4 children Shape { appearance Appearance {"
                             " material Material { diffuseColor 0 0 1 emissiveColor 0 0 1 } } geometry Sphere { radius 0.2 } } }\n";

class PaneBars : public qbtest::AppWindowTest {
protected:
    // gtest constructs the fixture before it calls SetUp, so the size is already set when the
    // window is prepared. Four panes have to fit, each more than 100 pixels wide.
    PaneBars()
    {
        windowWidth = 1000;
        windowHeight = 800;
    }
    // Returns null when the world does not open, so a test must assert the result before touching
    // a pane. The layout is chosen before Relayout applies it, and the pump lets the resulting
    // events run before anything is measured.
    QbBuildDoc *openEqualized()
    {
        QbBuildDoc *doc = openWorld(write(QStringLiteral("world.wrl"), kRedTransform));
        if (!doc)
            return nullptr;
        doc->childFrame->paneLayout = QbChildFrame::LayoutEqualize;
        doc->childFrame->Relayout();
        pump(100);
        return doc;
    }
    // Each pane's picture after a fresh frame.
    static QImage paneImage(QbBuildView *v)
    {
        auto *gl = qobject_cast<SoMfcGLWidget *>(v->glWindow());
        if (!gl)
            return QImage();
        // update() only schedules a repaint, so the count is taken first and a rise in it shows
        // that a new frame has been drawn.
        const int draws = v->drawCount();
        gl->update();
        pumpUntil([&] { return v->drawCount() > draws; });
        return gl->grabFramebuffer();
    }
};

TEST_F(PaneBars, EveryPaneShowsItsCaptionStripAndFourButtonsAtTheRightEnd)
{
    QbBuildDoc *doc = openEqualized();
    ASSERT_TRUE(doc);
    // The order is that of sceneView's index, so index 3, used by the headlight test, is the pane
    // captioned Front.
    const char *const captions[4] = {"Main", "Top", "Right", "Front"};
    for (int i = 0; i < 4; ++i) {
        QbBuildView *v = doc->sceneView(i);
        PaneBar *bar = v->paneBar();
        ASSERT_TRUE(bar && bar->isVisible()) << i;
        EXPECT_EQ(bar->caption(), QLatin1String(captions[i]));
        EXPECT_EQ(bar->geometry(), QRect(0, 0, v->width(), 24)) << i;
        // The strip is sampled 100 pixels wide below, and the four buttons take up 96, so a
        // narrower pane would make those figures meaningless.
        ASSERT_GT(v->width(), 100);
        for (int n = 1; n <= 4; ++n)
            EXPECT_TRUE(bar->button(n)->isVisible()) << i << " " << n;
        // In a pane 500 wide the fourth button starts at 476 and the first at 404, three steps of
        // 24 apart.
        EXPECT_EQ(bar->button(4)->x(), v->width() - 24);
        EXPECT_EQ(bar->button(1)->x(), v->width() - 96);

        // The strip in the caption colour over the pane's picture, the
        // caption's letters in the caption text colour near its left end.
        const QImage shown = v->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor strip = bar->palette().color(QPalette::Active, QPalette::Highlight);
        const QColor text = bar->palette().color(QPalette::Active, QPalette::HighlightedText);
        // At least half of the 2400 sampled pixels must be strip colour, which leaves room for the
        // caption's letters.
        EXPECT_GT(qbgl::countPixels(shown.copy(0, 0, 100, 24), strip, 24), 100 * 24 / 2) << i;
        EXPECT_GT(qbgl::countPixels(shown.copy(0, 0, 60, 24), text, 60), 8) << i;
        EXPECT_EQ(qbgl::countPixels(shown.copy(0, 30, 60, 24), strip, 4), 0) << i << ": the strip is deeper than 24";
    }
}

// Pixels of the same place that differ clearly.
int differences(const QImage &a, const QImage &b)
{
    int n = 0;
    // Only the area common to both pictures is compared, so a difference in size does not count in
    // itself.
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // The three channel differences are summed: greys of 200 and 180 give exactly 60 and
            // still pass as equal, while 200 and 179 give 63 and count.
            if (qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q)) > 60)
                ++n;
        }
    return n;
}

TEST_F(PaneBars, TheHeadlightButtonDrawsItsDownPictureWhileTheHeadlightIsOn)
{
    QbBuildDoc *doc = openEqualized();
    ASSERT_TRUE(doc);
    PaneBar *bar = doc->sceneView(3)->paneBar();
    QbBuildViewer *viewer = doc->sceneView(3)->viewer();
    // The pictures as the button shows them: over the bar's strip.
    auto onStrip = [bar](int id) {
        QImage img(24, 21, QImage::Format_RGB32);
        img.fill(bar->palette().color(QPalette::Active, QPalette::Highlight));
        QPainter p(&img);
        p.drawPixmap(0, 0, qbBitmap(id));
        return img;
    };
    const QImage up = onStrip(243), down = onStrip(247);
    // If the two pictures were nearly alike, the comparison in the loop could not tell them apart.
    ASSERT_GT(differences(up, down), 20);
    for (int i = 0; i < 2; ++i) {
        const QImage drawn = bar->button(2)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The state is read from the viewer in each round, so the test does not depend on how the
        // headlight starts out.
        const bool on = viewer->IsHeadlight();
        // The drawn button must be over four times closer to the expected picture: with 100 pixels
        // differing from the other one, at most 24 may differ from this one.
        EXPECT_LT(differences(drawn, on ? down : up), differences(drawn, on ? up : down) / 4) << "headlight " << on;
        bar->button(2)->click();
        pump(20);
    }
}

TEST_F(PaneBars, HideAndShowMakeATransformVanishAndComeBackInEveryPane)
{
    QbBuildDoc *doc = openEqualized();
    ASSERT_TRUE(doc);
    const QColor red(255, 0, 0);
    // Red must be there to begin with, or its absence after Hide would prove nothing.
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(qbgl::countPixels(paneImage(doc->sceneView(i)), red, 60), 100) << "pane " << i;
    TreeItem *t = nullptr;
    // Only the root's direct children are searched, and an item may have no node, hence the check
    // before its name is read.
    for (TreeItem *c : doc->objectTree()->root()->children)
        if (c->GetNode() && c->GetNode()->getName() == "T")
            t = c;
    ASSERT_TRUE(t);
    t->Select();
    ASSERT_TRUE(CommandRouter::instance().update(CmdHideItem).enabled());
    CommandRouter::instance().execute(CmdHideItem);
    for (int i = 0; i < 4; ++i) {
        const QImage shown = paneImage(doc->sceneView(i));
        EXPECT_EQ(qbgl::countPixels(shown, red, 60), 0) << "pane " << i;
        // The sphere's blue shows that the pane still draws the scene, so the missing red is not
        // just an empty picture.
        EXPECT_GT(qbgl::countPixels(shown, QColor(0, 0, 255), 60), 0) << "pane " << i << " lost the other shape";
    }
    CommandRouter::instance().execute(CmdShowItem);
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(qbgl::countPixels(paneImage(doc->sceneView(i)), red, 60), 100) << "pane " << i;
}

// The pointer over a bar's button puts the button's prompt on the status
// line; moved on over the bar's strip it puts the help text there, in every
// pane. Each stays through the idle passes that follow, until the pointer
// brings the next.
TEST_F(PaneBars, ThePointerOverABarsButtonShowsItsPromptAndOverTheStripTheHelpText)
{
    QbBuildDoc *doc = openEqualized();
    ASSERT_TRUE(doc);
    QbMainFrame *frame = app->mainFrame();
    QLabel *status = frame->statusPane(0);
    ASSERT_TRUE(status);
    // Moves are sent to the top-level window, so Qt itself works out which widget the pointer
    // enters or leaves. Positions are therefore mapped to the frame.
    QWindow *window = frame->windowHandle();
    ASSERT_TRUE(window);
    const auto shows = [status](const QString &text) {
        CommandRouter::instance().updateAll();   // an idle pass
        return status->text() == text;
    };
    const QString help = QStringLiteral("For Help, press F1");
    for (int i = 0; i < 4; ++i) {
        PaneBar *bar = doc->sceneView(i)->paneBar();
        ASSERT_TRUE(bar && bar->isVisible()) << i;
        for (int n = 1; n <= 4; ++n) {
            QAbstractButton *b = bar->button(n);
            const QString prompt = PaneBar::StatusText(b->property("controlId").toInt());
            // An empty prompt would match a blank status line and let the check below pass for
            // nothing.
            ASSERT_FALSE(prompt.isEmpty()) << i << " " << n;
            // Into the button near its lower left corner, then over the strip
            // left of the first button, below the caption.
            QTest::mouseMove(window, b->mapTo(frame, QPoint(4, b->height() - 4)));
            EXPECT_TRUE(shows(prompt)) << "pane " << i << ", button " << n << ": " << status->text().toStdString();
            // With the first button at 404, the four rounds use x 393 down to 390, all left of the
            // buttons.
            QTest::mouseMove(window, bar->mapTo(frame, QPoint(bar->button(1)->x() - 10 - n, bar->height() - 3)));
            EXPECT_TRUE(shows(help)) << "pane " << i << ", after button " << n << ": " << status->text().toStdString();
        }
    }
}

}  // namespace
