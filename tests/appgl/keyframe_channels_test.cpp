// Several channels in the editor: the Time Bar's frame buttons and Play move
// every animated field of the scene, also while the manipulator is on the
// animated Transform; the Time Bar's close box leaves key-frame mode whole.
#include "app/KeyFrameView.h"
#include "keyframe/AnimationChannel.h"
#include "keyframe/AnimationGroup.h"
#include "keyframe/ui/KeyFrameTimeLineWidget.h"
#include "keyframe/ui/TimeBar.h"
#include "nodes/MwMaterial.h"
#include "nodes/MwTimeSensor.h"
#include "nodes/MwTransform.h"
#include "platform/Commands.h"
#include "res/CommandIds.h"
#include "tests/appgl/AppWindowTest.h"
#include "tree/TreeBuilder.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QToolBar>

#include <functional>
#include <utility>
#include <vector>

#include <Inventor/SoDB.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFTime.h>

namespace {

using namespace qbtest;

void setKey(AnimationChannel *c, int index, const void *value)
{
    c->setKeyEditing(TRUE);
    c->setKeyValue(index, value);
    c->setKeyEditing(FALSE);
}

class KeyFrameChannels : public AppWindowTest {
protected:
    void SetUp() override
    {
        AppWindowTest::SetUp();
        if (IsSkipped())
            return;
        doc = openWorld(write(QStringLiteral("two.wrl"),
                              "#VRML V2.0 utf8\n"
                              "DEF Mover Transform { children Shape {\n"
                              "  appearance Appearance { material DEF Paint Material { diffuseColor 1 0 0 } }\n"
                              "  geometry Box { } } }\n"));
        ASSERT_TRUE(doc);
        mover = static_cast<MwTransform *>(findNamed(doc->root(), "Mover"));
        paint = static_cast<MwMaterial *>(findNamed(doc->root(), "Paint"));
        ASSERT_TRUE(mover && paint);
        app->mainFrame()->OnKeyFrameMode();
        view = dynamic_cast<KeyFrameView *>(doc->keyFrameView);
        ASSERT_TRUE(view && view->animationGroup);
        bar = app->mainFrame()->timeBar();
    }
    QbBuildDoc *doc = nullptr;
    MwTransform *mover = nullptr;
    MwMaterial *paint = nullptr;
    KeyFrameView *view = nullptr;
    TimeBar *bar = nullptr;
};

// Every item of the object tree, indented by depth: its label.
QString treeText(const TreeItem *item, int depth = 0)
{
    QString text = QString(depth, QLatin1Char(' ')) + item->label + QLatin1Char('\n');
    for (const TreeItem *c : item->children)
        text += treeText(c, depth + 1);
    return text;
}

// Key-frame edits bring the object tree up to date where they change the
// world (they do not walk the whole tree): a whole-tree sync afterwards
// finds nothing left to add or relabel. The world's animated nodes have no
// names, so the channels' ROUTEs give them one.
using KeyFrameTree = AppWindowTest;

TEST_F(KeyFrameTree, TheTreeAfterKeyFrameEditsIsTheTreeOfTheWorld)
{
    QbBuildDoc *plain = openWorld(write(QStringLiteral("plain.wrl"),
                                        "#VRML V2.0 utf8\n"
                                        "DEF Holder Group { children [ Transform { children Shape {\n"
                                        "  appearance Appearance { material Material { } } geometry Box { } } } ] }\n"
                                        "Transform { translation 3 0 0 children Shape { geometry Sphere { } } }\n"));
    ASSERT_TRUE(plain);
    app->mainFrame()->OnKeyFrameMode();
    auto *keys = dynamic_cast<KeyFrameView *>(plain->keyFrameView);
    ASSERT_TRUE(keys && keys->animationGroup);
    TreeView *tree = plain->objectTree();
    SoNode *holder = findNamed(plain->root(), "Holder");
    ASSERT_TRUE(holder);
    SoSearchAction search;
    search.setType(MwTransform::getClassTypeId());
    search.setInterest(SoSearchAction::ALL);
    search.apply(plain->root());
    ASSERT_EQ(search.getPaths().getLength(), 2);
    auto *inner = static_cast<MwTransform *>(search.getPaths()[0]->getTail());
    auto *outer = static_cast<MwTransform *>(search.getPaths()[1]->getTail());
    search.reset();
    search.setType(MwMaterial::getClassTypeId());
    search.apply(plain->root());
    ASSERT_TRUE(search.getPath());
    auto *material = static_cast<MwMaterial *>(search.getPath()->getTail());

    const std::vector<std::pair<const char *, std::function<void()>>> edits = {
        {"key-frame mode", [] {}},
        {"the inner Transform's translation", [&] { keys->AnimateField(&inner->translation, false); }},
        {"the Material's colour", [&] { keys->AnimateField(&material->diffuseColor, false); }},
        {"the outer Transform's rotation", [&] { keys->AnimateField(&outer->rotation, false); }},
        {"a touch trigger in the Group", [&] { keys->InsertTrigger(holder, KeyFrameHost::TouchTrigger, plain->root()); }},
    };
    for (const auto &edit : edits) {
        edit.second();
        const QString synced = treeText(tree->root());
        TreeBuilder(tree->root()).SyncRoot(tree->root());
        EXPECT_EQ(treeText(tree->root()).toStdString(), synced.toStdString()) << edit.first;
    }
    // The ROUTEs named the animated nodes, and their rows say so.
    EXPECT_GT(inner->getName().getLength(), 0);
    EXPECT_TRUE(treeText(tree->root()).contains(QString::fromUtf8(inner->getName().getString())));
}

TEST_F(KeyFrameChannels, FrameButtonsAndPlayMoveEveryChannel)
{
    view->AnimateField(&mover->translation, false);
    AnimationGroup *g = view->animationGroup;
    ASSERT_EQ(g->getNumChannels(), 1);
    AnimationChannel *move = g->getChannel(0);
    const SbVec3f right(4, 0, 0);
    setKey(move, 1, &right);
    // A second channel on the same Transform, and one on the Material.
    view->AnimateField(&mover->rotation, false);
    view->AnimateField(&paint->diffuseColor, false);
    ASSERT_EQ(g->getNumChannels(), 3);
    const SbRotation turned(SbVec3f(0, 1, 0), 1.0f);
    setKey(g->getChannel(1), 1, &turned);
    const SbColor blue(0, 0, 1);
    setKey(g->getChannel(2), 1, &blue);
    EXPECT_TRUE(mover->getManipulatorDragger());

    struct Step { int command; float x; };
    for (const Step s : {Step{KF_LAST_FRAME, 4}, Step{KF_FIRST_FRAME, 0}, Step{KF_NEXT_FRAME, 4}}) {
        bar->action(s.command)->trigger();
        EXPECT_TRUE(pumpUntil([&] { return mover->translation.getValue()[0] == s.x; }))
            << s.command << ": " << mover->translation.getValue()[0];
        const float f = s.x / 4;
        EXPECT_TRUE(mover->rotation.getValue().equals(f ? turned : SbRotation::identity(), 1e-5f)) << s.command;
        EXPECT_EQ(paint->diffuseColor[0], f ? blue : SbColor(1, 0, 0)) << s.command;
    }

    // Play, not looping, from the first frame: cursor and Box move and stop
    // at the end, and the Box goes back to the frame that is current.
    g->setDuration(1.0f);
    bar->action(KF_FIRST_FRAME)->trigger();
    KeyFrameTimeLine &line = bar->timeLine();
    const int startMark = line.cursorMark.left;
    bar->action(KF_PLAY_STOP)->trigger();
    EXPECT_TRUE(pumpUntil([&] {
        const float x = mover->translation.getValue()[0];
        return x > 0.2f && x < 3.8f && line.cursorMark.left > startMark;
    })) << mover->translation.getValue()[0];
    EXPECT_TRUE(pumpUntil([&] { return !bar->action(KF_PLAY_STOP)->isChecked(); }));
    EXPECT_TRUE(pumpUntil([&] { return mover->translation.getValue()[0] == 0.0f; }));
    EXPECT_EQ(line.cursorMark.left, startMark);
    app->mainFrame()->OnKeyFrameMode();
}

TEST_F(KeyFrameChannels, ContinuousPlayWaitsForPlay)
{
    view->AnimateField(&mover->translation, false);
    const SbVec3f right(4, 0, 0);
    setKey(view->animationGroup->getChannel(0), 1, &right);
    bar->action(KF_FIRST_FRAME)->trigger();
    bar->action(KF_CONTINUOUS_PLAY)->trigger();
    ASSERT_TRUE(bar->action(KF_CONTINUOUS_PLAY)->isChecked());
    // Nothing runs while the clock goes on for half a cycle.
    auto *now = static_cast<SoSFTime *>(SoDB::getGlobalField("realTime"));
    const double start = now->getValue().getValue();
    ASSERT_TRUE(pumpUntil([&] { return now->getValue().getValue() > start + 0.5; }));
    EXPECT_FALSE(view->animationGroup->timer->isActive.getValue());
    EXPECT_EQ(mover->translation.getValue()[0], 0.0f);
    bar->action(KF_PLAY_STOP)->trigger();
    EXPECT_TRUE(pumpUntil([&] { return mover->translation.getValue()[0] > 0.2f; }));
    bar->action(KF_PLAY_STOP)->trigger();
    EXPECT_TRUE(pumpUntil([&] { return !view->animationGroup->timer->isActive.getValue(); }));
    app->mainFrame()->OnKeyFrameMode();
}

TEST_F(KeyFrameChannels, CloseBoxLeavesTheModeWhole)
{
    QToolBar *keyFrameBar = nullptr;
    for (QToolBar *b : app->mainFrame()->findChildren<QToolBar *>())
        if (b->windowTitle() == QStringLiteral("KeyFrame"))
            keyFrameBar = b;
    ASSERT_TRUE(keyFrameBar);
    ASSERT_TRUE(pumpUntil([&] { return bar->isVisible() && keyFrameBar->isVisible(); }));
    bar->close();   // what the close box does
    // At once, not at the next update of the menus.
    EXPECT_FALSE(doc->keyFrameMode);
    EXPECT_FALSE(keyFrameBar->isVisible());
    auto *testMode = static_cast<SoSFBool *>(SoDB::getGlobalField("MwTestMode"));
    EXPECT_FALSE(testMode->getValue());
}

}  // namespace
