// Key framing started from the tree pane: in key-frame mode a double click
// on a field's row animates that field. Each keyable kind gets its channel,
// its interpolator and ROUTE items in the tree and its key editor; a field
// that cannot be keyed gets none; the saved world holds the animation. A
// double click on a TimeSensor's row takes that sensor's animation.
#include <Inventor/nodes/SoSeparator.h>

#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "app/KeyFrameView.h"
#include "core/MwRoute.h"
#include "core/MwRuntime.h"
#include "nodes/MwInterpolator.h"
#include "app/QbMainFrame.h"
#include "dialogs/ColorKeyEditorDlg.h"
#include "dialogs/OrientationEditorDlg.h"
#include "dialogs/PositionEditorDlg.h"
#include "dialogs/ScalarEditorDlg.h"
#include "keyframe/AnimationChannel.h"
#include "keyframe/AnimationGroup.h"
#include "keyframe/ui/TimeBar.h"
#include "nodes/MwTimeSensor.h"
#include "platform/Commands.h"
#include "res/CommandIds.h"
#include "tests/app/WorldEditFixture.h"
#include "tree/ObjectTreeWidget.h"
#include "tree/QtTreeControl.h"

namespace {

const char kWorld[] =
    "DEF Door Transform { translation 1 2 3 children Shape {\n"
    "  appearance Appearance { material DEF Paint Material { transparency 0.5 } }\n"
    "  geometry Box { }\n"
    "} }\n"
    "Shape { geometry DEF Tube Cylinder { } }\n";

struct Case {
    const char *node, *field;
    const char *interpolator;   // VRML class of the channel's interpolator; null: no channel
    std::function<bool(KeyValueEditorDlg *)> isItsEditor;
};

const Case kCases[] = {
    {"Door", "translation", "PositionInterpolator",
     [](KeyValueEditorDlg *e) { return dynamic_cast<PositionEditorDlg *>(e) != nullptr; }},
    {"Door", "rotation", "OrientationInterpolator",
     [](KeyValueEditorDlg *e) { return dynamic_cast<OrientationEditorDlg *>(e) != nullptr; }},
    {"Paint", "diffuseColor", "ColorInterpolator",
     [](KeyValueEditorDlg *e) { return dynamic_cast<ColorKeyEditorDlg *>(e) != nullptr; }},
    {"Paint", "transparency", "ScalarInterpolator",
     [](KeyValueEditorDlg *e) { return dynamic_cast<ScalarEditorDlg *>(e) != nullptr; }},
    // The radius of a Cylinder is no exposed field: nothing to key.
    {"Tube", "radius", nullptr, nullptr},
};

class TreeKeyFraming : public WorldEditTest {
protected:
    // Double-clicks the item's row where the pane shows it (the selection
    // elsewhere, as after earlier clicks).
    static bool doubleClick(ObjectTreeWidget *w, TreeView *tree, TreeItem *item)
    {
        TreeItem *was = tree->GetSelectedItem();
        item->Select();
        was->Select();
        const QModelIndex row = QtTreeControl::of(w)->indexOf(item->treeHandle);
        if (!row.isValid())
            return false;
        w->scrollTo(row);
        if (!pumpUntil([w, row] { return w->viewport()->rect().contains(w->visualRect(row)); }))
            return false;
        QTest::mouseDClick(w->viewport(), Qt::LeftButton, Qt::NoModifier, w->visualRect(row).center());
        return true;
    }
    // Enters key-frame mode through its command, with the tree pane shown.
    static KeyFrameView *enterKeyFrameMode(QbBuildDoc *doc, ObjectTreeWidget *w)
    {
        w->window()->resize(1000, 800);
        w->window()->show();
        if (!CommandRouter::instance().update(CmdKeyFrameMode).enabled())
            return nullptr;
        CommandRouter::instance().execute(CmdKeyFrameMode);
        auto *view = doc->keyFrameMode ? dynamic_cast<KeyFrameView *>(doc->keyFrameView) : nullptr;
        return view && view->animationGroup ? view : nullptr;
    }
    // What the scene library's reader makes of a saved world.
    static QString dumpOf(const QString &path)
    {
        QProcess check;
        check.start(QStringLiteral(QB_VRML_CHECK), {QStringLiteral("--dump"), path});
        if (!check.waitForFinished(30000))
            return QString();
        return QString::fromUtf8(check.readAllStandardOutput());
    }
};

TEST_F(TreeKeyFraming, DoubleClickOnAFieldRowInKeyFrameModeAnimatesIt)
{
    QbBuildDoc *doc = openWorld(kWorld);
    ASSERT_TRUE(doc);
    auto *w = qobject_cast<ObjectTreeWidget *>(doc->GetTreeView());
    ASSERT_TRUE(w);
    KeyFrameView *view = enterKeyFrameMode(doc, w);
    ASSERT_TRUE(view);
    TreeView *tree = doc->objectTree();

    int channels = view->animationGroup->getNumChannels();
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::string(c.node) + "." + c.field);
        SoNode *owner = SoNode::getByName(c.node);
        ASSERT_TRUE(owner);
        TreeItem *item = field(tree->ItemsOfNode(owner)->front(), c.field);
        ASSERT_TRUE(item);
        ASSERT_TRUE(doubleClick(w, tree, item));

        if (!c.interpolator) {
            EXPECT_EQ(view->animationGroup->getNumChannels(), channels);
            continue;
        }
        ASSERT_EQ(view->animationGroup->getNumChannels(), channels + 1);
        AnimationChannel *channel = view->animationGroup->getChannel(channels++);
        EXPECT_EQ(channel->targetField, owner->getField(c.field));
        ASSERT_TRUE(channel->interpolator);
        const char *kind = MwRuntime::vrmlNameOf(channel->interpolator->getTypeId());
        EXPECT_STREQ(kind, c.interpolator);
        EXPECT_TRUE(c.isItsEditor(view->editor()));
        for (SoNode *n : {static_cast<SoNode *>(channel->interpolator), static_cast<SoNode *>(channel->fractionRoute),
                          static_cast<SoNode *>(channel->valueRoute)}) {
            const auto *items = tree->ItemsOfNode(n);
            EXPECT_TRUE(items && !items->empty()) << n->getTypeId().getName().getString();
        }
    }

    CommandRouter::instance().execute(CmdKeyFrameMode);
    ASSERT_FALSE(doc->keyFrameMode);
    const QString path = dir.filePath(QStringLiteral("keyed.wrl"));
    ASSERT_TRUE(doc->OnSaveDocument(path));
    const QString dump = dumpOf(path);
    for (const Case &c : kCases) {
        if (!c.interpolator)
            continue;
        EXPECT_TRUE(dump.contains(QStringLiteral("VRML") + QLatin1String(c.interpolator))) << c.interpolator;
        EXPECT_TRUE(dump.contains(QStringLiteral(".value_changed TO ") + QLatin1String(c.node) + QLatin1Char('.')
                                  + QLatin1String(c.field)))
            << c.node << "." << c.field << "\n" << dump.toStdString();
    }
}

// In key-frame mode a double click on a TimeSensor's row makes its
// animation the one on the Time Bar, with its loop setting, instead of
// keying anything; the fields keyed next join that animation, as the saved
// world shows.
TEST_F(TreeKeyFraming, DoubleClickOnATimeSensorRowTakesItsAnimation)
{
    QbBuildDoc *doc = openWorld("DEF Door Transform { children Shape { geometry Box { } } }\n"
                                "DEF Spin TimeSensor { loop TRUE }\n"
                                "DEF Blink TimeSensor { }\n");
    ASSERT_TRUE(doc);
    auto *w = qobject_cast<ObjectTreeWidget *>(doc->GetTreeView());
    ASSERT_TRUE(w);
    KeyFrameView *view = enterKeyFrameMode(doc, w);
    ASSERT_TRUE(view);
    auto *spin = static_cast<MwTimeSensor *>(SoNode::getByName("Spin"));
    auto *blink = static_cast<MwTimeSensor *>(SoNode::getByName("Blink"));
    ASSERT_TRUE(spin && blink);
    TimeBar *bar = app->mainFrame()->timeBar();
    ASSERT_EQ(view->animationGroup, spin->animationGroup);
    EXPECT_EQ(bar->options().continuousPlay, 1);

    TreeView *tree = doc->objectTree();
    const int channels = blink->animationGroup->getNumChannels();
    ASSERT_TRUE(doubleClick(w, tree, tree->ItemsOfNode(blink)->front()));
    EXPECT_EQ(view->animationGroup, blink->animationGroup);
    EXPECT_EQ(doc->currentAnimationGroup, blink->animationGroup);
    EXPECT_EQ(bar->timeLine().GetAnimationGroup(), blink->animationGroup);
    EXPECT_EQ(bar->options().continuousPlay, 0);
    EXPECT_EQ(blink->animationGroup->getNumChannels(), channels);   // nothing keyed

    auto *door = SoNode::getByName("Door");
    ASSERT_TRUE(doubleClick(w, tree, field(tree->ItemsOfNode(door)->front(), "translation")));
    EXPECT_EQ(blink->animationGroup->getNumChannels(), channels + 1);
    CommandRouter::instance().execute(CmdKeyFrameMode);
    const QString path = dir.filePath(QStringLiteral("blink.wrl"));
    ASSERT_TRUE(doc->OnSaveDocument(path));
    const QString dump = dumpOf(path);
    EXPECT_TRUE(dump.contains(QStringLiteral("Blink.fraction_changed TO "))) << dump.toStdString();
    EXPECT_FALSE(dump.contains(QStringLiteral("Spin.fraction_changed TO "))) << dump.toStdString();
}

}  // namespace

