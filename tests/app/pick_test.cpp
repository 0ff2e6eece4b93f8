// Picking and manipulators in a document: picks go through the world root's
// selection (SoSelection::select), drags fire the dragger's callbacks in the
// order the manipulator and the document added them.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <Inventor/SoDB.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/draggers/SoCenterballDragger.h>
#include <Inventor/draggers/SoTransformerDragger.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/manips/SoTransformManip.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoSeparator.h>

#include "app/KeyFrameHostView.h"
#include "tests/app/KeyFrameViewRecorder.h"
#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbMainFrame.h"
#include "app/SceneClipboard.h"
#include "core/KvsRoot.h"
#include "core/MwRuntime.h"
#include "nodes/MwBox.h"
#include "nodes/MwMaterial.h"
#include "nodes/MwShape.h"
#include "nodes/MwSphere.h"
#include "nodes/MwTransform.h"
#include "platform/AppGlobals.h"
#include "platform/Commands.h"
#include "platform/DirectoryStack.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"
#include "res/CommandIds.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"
#include "tree/UndoRecord.h"
#include "tests/app/AppInTestFolder.h"
#include "tests/support/EventLoop.h"

namespace {

using qbtest::pumpUntil;

SoSFBool *testMode() { return static_cast<SoSFBool *>(SoDB::getGlobalField("MwTestMode")); }

class PickTest : public AppInTestFolder {
protected:
    void SetUp() override
    {
        AppInTestFolder::SetUp();
        ASSERT_TRUE(start(StartOptions()));
    }
    void TearDown() override
    {
        if (testMode() && testMode()->getValue())
            testMode()->setValue(FALSE);
        AppInTestFolder::TearDown();
    }
    // built: the object tree whole; otherwise still being built in slices,
    // with at least its first two top-level items made.
    QbBuildDoc *open(const char *body, bool built = true)
    {
        const QString path = dir.filePath(QStringLiteral("w%1.wrl").arg(++worlds));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("#VRML V2.0 utf8\n");
        f.write(body);
        f.close();
        auto *d = static_cast<QbBuildDoc *>(app->OpenDocumentFile(path));
        if (d)
            pumpUntil([d] { return !d->loading; });
        if (d && built)
            d->objectTree()->FinishAttach();
        if (d && !built) {
            // However far the read's build got meanwhile, the tree is built
            // again as the read builds it: one short slice now, the rest on
            // the event loop.
            d->BuildObjectTree(QFileInfo(path).fileName(), 0);
            while (d->objectTree()->attachPending() && d->objectTree()->root()->ChildCount() < 2)
                d->objectTree()->ContinueAttach(0);
        }
        return d;
    }
    // The path from the world root to the first node of the type, or to the node.
    SoPath *pathTo(SoType type, SoNode *node = nullptr)
    {
        SoSearchAction search;
        if (node)
            search.setNode(node);
        else
            search.setType(type);
        search.setSearchingAll(TRUE);
        search.apply(doc->worldRoot());
        SoPath *p = search.getPath() ? search.getPath()->copy() : nullptr;
        if (p)
            p->ref();
        return p;
    }
    void pick(SoType type, SoNode *node = nullptr)
    {
        SoPath *p = pathTo(type, node);
        ASSERT_TRUE(p);
        // A click on another shape deselects first (single selection).
        doc->worldRoot()->deselectAll();
        doc->worldRoot()->select(p);
        p->unref();
    }
    TreeItem *rootItem() { return doc->objectTree()->root(); }
    MwTransform *manipulated()
    {
        if (doc->manipulatedTransforms.getNum() == 0)
            return nullptr;
        SoNode *n = doc->manipulatedTransforms[0];
        return n && n->isOfType(MwTransform::getClassTypeId()) ? static_cast<MwTransform *>(n) : nullptr;
    }
    QString manipulatorText() { return app->mainFrame()->statusPane(PaneManipulator)->text(); }

    // The dragger's callbacks in the order they were added: the
    // Transform's own, then the document's.
    void dragStart(MwTransform *t)
    {
        auto *d = static_cast<SoDragger *>(t->getManipulatorDragger());
        MwTransform::dragStartCB(t, d);
        QbBuildDoc::DragStartCallback(doc, d);
    }
    void dragMotion(MwTransform *t)
    {
        auto *d = static_cast<SoDragger *>(t->getManipulatorDragger());
        MwTransform::dragMotionCB(t, d);
        QbBuildDoc::DragMotionCallback(doc, d);
    }
    void dragFinish(MwTransform *t)
    {
        auto *d = static_cast<SoDragger *>(t->getManipulatorDragger());
        MwTransform::dragFinishCB(t, d);
        QbBuildDoc::DragFinishCallback(doc, d);
    }

    QbBuildDoc *doc = nullptr;
    int worlds = 0;
};

}  // namespace

TEST_F(PickTest, APickedShapeUnderTheRootIsWrappedInATransformWithTheCurrentManipulator)
{
    for (int kind : {ManipTransformer, ManipCenterBall}) {
        doc = open("Shape { geometry Sphere { } }\nShape { geometry Box { } }\n");
        ASSERT_TRUE(doc);
        if (kind == ManipCenterBall)
            doc->OnCenterBall();
        doc->setModifiedFlag(false);
        SoNode *shape = rootItem()->GetChild(1)->GetNode();
        ASSERT_TRUE(shape && shape->isOfType(MwShape::getClassTypeId()));
        pick(MwBox::getClassTypeId());

        // A new Transform at the Shape's index, in tree and scene, holding the Shape.
        TreeItem *wrapper = rootItem()->GetChild(1);
        ASSERT_TRUE(wrapper && wrapper->IsType(TypeTransform)) << kind;
        auto *t = static_cast<MwTransform *>(wrapper->GetNode());
        EXPECT_EQ(doc->root()->getChild(1), t);
        EXPECT_EQ(doc->root()->getNumChildren(), 2);
        EXPECT_EQ(t->findChild(shape), 0);
        EXPECT_TRUE(static_cast<NodeItem *>(wrapper)->FindItemByNode(shape));
        // The picked geometry's item is selected.
        TreeItem *selected = doc->objectTree()->GetSelectedItem();
        ASSERT_TRUE(selected);
        EXPECT_TRUE(selected->IsType(TypeBox));
        // The manipulator of the current kind; no undo entry, not modified.
        EXPECT_EQ(t->getManipulatorKind(), kind);
        EXPECT_EQ(manipulated(), t);
        EXPECT_TRUE(doc->undoStack.isEmpty());
        EXPECT_FALSE(doc->isModified());

        // A pick in the same Transform again finds it and makes no new one.
        pick(MwBox::getClassTypeId());
        EXPECT_EQ(rootItem()->GetChild(1)->GetNode(), t);
        EXPECT_EQ(t->getManipulatorKind(), kind);
        // A click on nothing takes the manipulator off.
        doc->worldRoot()->deselectAll();
        EXPECT_EQ(t->getManipulatorKind(), ManipNone);
        EXPECT_EQ(doc->manipulatedTransforms.getNum(), 0);
        doc->OnCloseDocument();
    }
}

// A pick on a USE copy selects its USE item, so Delete takes that copy out;
// a pick on the DEF occurrence still selects the picked geometry.
TEST_F(PickTest, APickedUseCopySelectsItsUseItemAndDeleteTakesItOut)
{
    const struct {
        const char *world;
        int occurrence;      // of the picked Box, in scene order
        bool useSelected;
        int rootChildrenAfterDelete;
    } cases[] = {
        {"DEF B Transform { children Shape { geometry Box { } } }\nUSE B\n", 1, true, 1},
        {"DEF B Transform { children Shape { geometry Box { } } }\nUSE B\n", 0, false, 1},
        {"DEF S Shape { geometry Box { } }\nTransform { translation 3 0 0 children USE S }\n", 1, true, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.world);
        SCOPED_TRACE(c.occurrence);
        doc = open(c.world);
        ASSERT_TRUE(doc);
        SoSearchAction search;
        search.setType(MwBox::getClassTypeId());
        search.setInterest(SoSearchAction::ALL);
        search.setSearchingAll(TRUE);
        search.apply(doc->worldRoot());
        ASSERT_EQ(search.getPaths().getLength(), 2);
        SoPath *p = search.getPaths()[c.occurrence]->copy();
        p->ref();
        doc->worldRoot()->deselectAll();
        doc->worldRoot()->select(p);
        p->unref();
        TreeItem *selected = doc->objectTree()->GetSelectedItem();
        ASSERT_TRUE(selected);
        EXPECT_EQ(selected->IsType(TypeUse), c.useSelected);
        if (!c.useSelected) {
            EXPECT_TRUE(selected->IsType(TypeBox));
        } else {
            CommandRouter::instance().execute(CmdEditDelete);
            EXPECT_EQ(doc->root()->getNumChildren(), c.rootChildrenAfterDelete);
            search.apply(doc->worldRoot());
            EXPECT_EQ(search.getPaths().getLength(), 1) << "the USE copy is still there";
        }
        doc->OnCloseDocument();
    }
}

TEST_F(PickTest, AShapeInAGroupIsWrappedInPlaceInTheGroupsChildren)
{
    doc = open("Group { children [ Shape { geometry Sphere { } } Shape { geometry Box { } } ] }\n");
    ASSERT_TRUE(doc);
    SoNode *group = rootItem()->GetChild(0)->GetNode();
    SoNode *shape = doc->objectTree()->root()->FindItemByNode(
        static_cast<SoGroup *>(group)->getChild(1))->GetNode();
    pick(MwBox::getClassTypeId());
    auto *t = static_cast<SoGroup *>(group)->getChild(1);
    ASSERT_TRUE(t->isOfType(MwTransform::getClassTypeId()));
    EXPECT_EQ(static_cast<SoGroup *>(group)->getNumChildren(), 2);
    EXPECT_EQ(static_cast<MwTransform *>(t)->findChild(shape), 0);
    TreeItem *item = doc->objectTree()->root()->FindItemByNode(t);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetIndex(), 1);
    EXPECT_EQ(static_cast<MwTransform *>(t)->getManipulatorKind(), ManipTransformer);
}

TEST_F(PickTest, AnOlderUndoRecordWhoseItemTheWrappingMovedDoesNothing)
{
    doc = open("Shape { geometry Box { } }\nGroup { }\n");
    ASSERT_TRUE(doc);
    // The record of an insertion of the Shape at the root's first place.
    auto *record = new UndoRecord(UndoKindInsert);
    record->SetCount(rootItem()->GetChild(0), 1);
    doc->PushUndo(record);
    pick(MwBox::getClassTypeId());
    SoNode *wrapper = rootItem()->GetChild(0)->GetNode();
    ASSERT_TRUE(wrapper->isOfType(MwTransform::getClassTypeId()));
    doc->OnEditUndo();
    // Neither the Transform nor the Group went.
    EXPECT_EQ(rootItem()->ChildCount(), 2);
    EXPECT_EQ(doc->root()->getNumChildren(), 2);
    EXPECT_EQ(doc->root()->getChild(0), wrapper);
}

TEST_F(PickTest, InTestModeAPickIsRememberedAndEndingTestModeAttachesTheManipulator)
{
    doc = open("Transform { translation 1 0 0 children Shape { geometry Box { } } }\n");
    ASSERT_TRUE(doc);
    auto *t = static_cast<MwTransform *>(rootItem()->GetChild(0)->GetNode());
    doc->OnTestMode();
    ASSERT_TRUE(testMode()->getValue());
    pick(MwBox::getClassTypeId());
    EXPECT_EQ(manipulated(), t);
    EXPECT_FALSE(t->getManipulatorDragger());
    doc->OnTestMode();
    ASSERT_FALSE(testMode()->getValue());
    ASSERT_TRUE(t->getManipulatorDragger());
    EXPECT_EQ(t->getManipulatorKind(), ManipTransformer);
    // The document observes the attached dragger: a drag records its undo.
    dragStart(t);
    dragFinish(t);
    EXPECT_EQ(doc->undoStack.size(), 1);
    EXPECT_EQ(doc->undoStack.first()->kind, UndoKindTransform);
}

TEST_F(PickTest, TheDragKindIsDecidedOnceAndShownForTheWholeDrag)
{
    doc = open("Transform { children Shape { geometry Box { } } }\n");
    ASSERT_TRUE(doc);
    auto *t = static_cast<MwTransform *>(rootItem()->GetChild(0)->GetNode());
    pick(MwBox::getClassTypeId());
    auto *d = static_cast<SoTransformerDragger *>(t->getManipulatorDragger());
    ASSERT_TRUE(d && d->isOfType(SoTransformerDragger::getClassTypeId()));
    app->mainFrame()->SetManipulatorText(QStringLiteral(" "));

    struct Step {
        SbVec3f translation;
        SbRotation rotation;
        SbVec3f scale;
        const char *text;
    };
    const SbRotation none = SbRotation::identity();
    const Step steps[] = {
        // Nothing changed yet: undecided, the pane keeps its text.
        {{0, 0, 0}, none, {1, 1, 1}, ""},
        // A tie of translation and scale decides nothing either.
        {{0.5f, 0, 0}, none, {1.5f, 1, 1}, ""},
        // Mostly along x: translation, for the rest of the drag.
        {{0.75f, 0.01f, 0}, none, {1, 1, 1}, "Translation: X: 0.7500  Y: 0.0100  Z: 0.0000"},
        {{0.75f, 0.01f, 0}, SbRotation(SbVec3f(0, 1, 0), 2.5f), {1, 1, 1},
         "Translation: X: 0.7500  Y: 0.0100  Z: 0.0000"},
    };
    dragStart(t);
    for (const Step &s : steps) {
        d->translation.setValue(s.translation);
        d->rotation.setValue(s.rotation);
        d->scaleFactor.setValue(s.scale);
        dragMotion(t);
        EXPECT_EQ(manipulatorText(), QString::fromLatin1(s.text)) << s.text;
        EXPECT_TRUE(doc->manipulatorDragged);
    }
    EXPECT_EQ(QbBuildDoc::dragMotionKind, 3);
    dragFinish(t);
    EXPECT_FALSE(doc->manipulatorDragged);

    // Rotation and scale drags, each decided by its first motion.
    struct Case {
        SbRotation rotation;
        SbVec3f scale;
        int kind;
        const char *text;
    } cases[] = {
        {SbRotation(SbVec3f(0, 1, 0), 1.0f), {1, 1, 1}, 2, "Rotation: X: 0.0000  Y: 1.0000  Z: 0.0000  R: 1.0000"},
        {SbRotation(SbVec3f(0, 1, 0), 1.0f), {2, 3, 4}, 1, "Scale: X: 2.0000  Y: 3.0000  Z: 4.0000"},
    };
    for (const Case &c : cases) {
        dragStart(t);
        d->rotation.setValue(c.rotation);
        d->scaleFactor.setValue(c.scale);
        dragMotion(t);
        EXPECT_EQ(QbBuildDoc::dragMotionKind, c.kind);
        EXPECT_EQ(manipulatorText(), QString::fromLatin1(c.text));
        dragFinish(t);
    }
}

TEST_F(PickTest, ADragThatChangesNothingLeavesTheMenuAlone)
{
    doc = open("Transform { children Shape { geometry Box { } } }\n");
    ASSERT_TRUE(doc);
    auto *t = static_cast<MwTransform *>(rootItem()->GetChild(0)->GetNode());
    pick(MwBox::getClassTypeId());
    auto *d = static_cast<SoTransformerDragger *>(t->getManipulatorDragger());
    ASSERT_TRUE(d);
    QAction *undo = CommandRouter::instance().action(CmdEditUndo);
    CommandRouter::instance().updateAll();
    ASSERT_FALSE(undo->isEnabled());

    dragStart(t);
    dragMotion(t);
    dragFinish(t);
    EXPECT_EQ(QbBuildDoc::dragMotionKind, 0);
    EXPECT_FALSE(undo->isEnabled());   // left for the next idle pass
    ASSERT_EQ(doc->undoStack.size(), 1);

    // A drag that moves enables Undo at once.
    CommandRouter::instance().updateAll();
    doc->ClearUndoStack();
    CommandRouter::instance().updateAll();
    ASSERT_FALSE(undo->isEnabled());
    dragStart(t);
    d->translation.setValue(1, 0, 0);
    dragMotion(t);
    dragFinish(t);
    EXPECT_TRUE(undo->isEnabled());
}

TEST_F(PickTest, UndoAfterADragPutsBackAllFiveTransformValuesExactly)
{
    doc = open("Transform { translation 1 2 3 rotation 0 1 0 0.5 scale 2 2 2 scaleOrientation 1 0 0 0.3"
               " center 0.1 0.2 0.3 children Shape { geometry Box { } } }\n");
    ASSERT_TRUE(doc);
    auto *t = static_cast<MwTransform *>(rootItem()->GetChild(0)->GetNode());
    const SbVec3f translation = t->translation.getValue(), scale = t->scale.getValue(),
                  center = t->center.getValue();
    const SbRotation rotation = t->rotation.getValue(), scaleOrientation = t->scaleOrientation.getValue();
    pick(MwBox::getClassTypeId());
    auto *d = static_cast<SoTransformerDragger *>(t->getManipulatorDragger());
    ASSERT_TRUE(d);

    dragStart(t);
    EXPECT_TRUE(doc->isModified());
    d->translation.setValue(5, 6, 7);
    d->rotation.setValue(SbRotation(SbVec3f(1, 0, 0), 1.2f));
    d->scaleFactor.setValue(3, 1, 1);
    dragMotion(t);
    dragFinish(t);
    t->scaleOrientation = SbRotation(SbVec3f(0, 0, 1), 0.7f);
    t->center = SbVec3f(9, 9, 9);
    ASSERT_NE(t->translation.getValue(), translation);
    ASSERT_EQ(doc->undoStack.size(), 1);

    doc->OnEditUndo();
    EXPECT_EQ(t->translation.getValue(), translation);
    EXPECT_EQ(t->rotation.getValue(), rotation);
    EXPECT_EQ(t->scale.getValue(), scale);
    EXPECT_EQ(t->scaleOrientation.getValue(), scaleOrientation);
    EXPECT_EQ(t->center.getValue(), center);
}

TEST_F(PickTest, CenterBallDragsShowTheCenterOrTheRotation)
{
    doc = open("Transform { children Shape { geometry Box { } } }\n");
    ASSERT_TRUE(doc);
    auto *t = static_cast<MwTransform *>(rootItem()->GetChild(0)->GetNode());
    doc->OnCenterBall();
    pick(MwBox::getClassTypeId());
    auto *d = static_cast<SoCenterballDragger *>(t->getManipulatorDragger());
    ASSERT_TRUE(d && d->isOfType(SoCenterballDragger::getClassTypeId()));
    dragStart(t);
    d->center.setValue(0.5f, 0, 0);
    dragMotion(t);
    EXPECT_EQ(manipulatorText(), QStringLiteral("Center: X: 0.5000  Y: 0.0000  Z: 0.0000"));
    d->rotation.setValue(SbRotation(SbVec3f(0, 0, 1), 0.25f));
    dragMotion(t);
    EXPECT_EQ(manipulatorText(), QStringLiteral("Rotation: X: 0.0000  Y: 0.0000  Z: 1.0000  R: 0.2500"));
    dragFinish(t);
    EXPECT_EQ(doc->undoStack.size(), 1);
}

TEST_F(PickTest, ManipulatorCommandsSwitchTheKindAndTheEmptyOnesChangeNothing)
{
    doc = open("Transform { children Shape { geometry Box { } } }\n");
    ASSERT_TRUE(doc);
    auto *t = static_cast<MwTransform *>(rootItem()->GetChild(0)->GetNode());
    pick(MwBox::getClassTypeId());
    CommandRouter &router = CommandRouter::instance();
    auto marks = [&] {
        return std::make_pair(router.update(CmdManipUniversal).checked(), router.update(CmdManipCenterBall).checked());
    };
    EXPECT_EQ(marks(), std::make_pair(true, false));

    ASSERT_TRUE(doc->onCommand(CmdManipCenterBall));
    EXPECT_EQ(marks(), std::make_pair(false, true));
    EXPECT_EQ(t->getManipulatorKind(), ManipCenterBall);
    SoNode *ball = t->getManipulatorDragger();
    for (int id : {CmdManipBoundingBox, CmdManipHandleBox, CmdManipPositionBall, CmdManipTrackBall, CmdManipTabBox}) {
        EXPECT_TRUE(doc->onCommand(id));
        const CmdUi ui = router.update(id);
        EXPECT_TRUE(ui.enabled()) << id;
        EXPECT_FALSE(ui.checked()) << id;
        EXPECT_EQ(doc->manipulatorKind, ManipCenterBall);
        EXPECT_EQ(t->getManipulatorDragger(), ball);
    }
    ASSERT_TRUE(doc->onCommand(CmdManipUniversal));
    EXPECT_EQ(t->getManipulatorKind(), ManipTransformer);
    // The new dragger is observed: a drag records an undo entry.
    dragStart(t);
    dragFinish(t);
    EXPECT_EQ(doc->undoStack.size(), 1);

    // The Transform's item goes: its manipulator goes first.
    auto *root = static_cast<NodeItem *>(rootItem());
    t->ref();
    root->RemoveChildNode(t, true);
    EXPECT_EQ(t->getManipulatorKind(), ManipNone);
    EXPECT_EQ(doc->manipulatedTransforms.getNum(), 0);
    t->unref();
}

TEST_F(PickTest, TheKeyFrameColourIsTakenOnlyFromAShapeWithAppearanceAndMaterial)
{
    struct Case {
        const char *world;
        bool taken;
    } cases[] = {
        {"Shape { appearance Appearance { material Material { } } geometry Box { } }\n", true},
        {"Shape { appearance Appearance { } geometry Box { } }\n", false},
        {"Shape { geometry Box { } }\n", false},
        {"Shape { appearance Appearance { texture ImageTexture { } } geometry Box { } }\n", false},
    };
    for (const Case &c : cases) {
        doc = open(c.world);
        ASSERT_TRUE(doc);
        doc->keyFrameColorField = nullptr;
        SoPath *p = pathTo(MwBox::getClassTypeId());
        ASSERT_TRUE(p);
        doc->SetKeyFrameColorField(p);
        p->unref();
        EXPECT_EQ(doc->keyFrameColorField != nullptr, c.taken) << c.world;
        if (c.taken) {
            EXPECT_TRUE(doc->keyFrameColorField->getContainer()->isOfType(MwMaterial::getClassTypeId()));
        }
        doc->OnCloseDocument();
    }
}

namespace {

// The key-frame view of a document in key-frame mode: records the fields it
// is asked to animate.
class RecordingKeyFrameView : public KeyFrameViewRecorder {
public:
    void AnimateField(SoField *field, bool showEditor) override
    {
        fields.push_back(field);
        editors.push_back(showEditor);
    }
    std::vector<SoField *> fields;
    std::vector<bool> editors;
};

}  // namespace

TEST_F(PickTest, InKeyFrameModeAPickHandsTheTransformFieldsToTheKeyFramer)
{
    struct Case {
        int kind;
        int fields;   // translation, rotation, scale or rotation only
    } cases[] = {{ManipTransformer, 3}, {ManipCenterBall, 1}};
    for (const Case &c : cases) {
        doc = open("Shape { appearance Appearance { material Material { } } geometry Box { } }\n");
        ASSERT_TRUE(doc);
        RecordingKeyFrameView view;
        doc->manipulatorKind = c.kind;
        doc->keyFrameMode = true;
        doc->keyFrameView = &view;
        pick(MwBox::getClassTypeId());
        // The Shape was wrapped all the same; the key framer gets the fields.
        auto *t = static_cast<MwTransform *>(rootItem()->GetChild(0)->GetNode());
        ASSERT_TRUE(t->isOfType(MwTransform::getClassTypeId()));
        const std::vector<SoField *> expected =
            c.fields == 3 ? std::vector<SoField *>{&t->translation, &t->rotation, &t->scale}
                          : std::vector<SoField *>{&t->rotation};
        EXPECT_EQ(view.fields, expected);
        EXPECT_EQ(view.editors, std::vector<bool>(expected.size(), false));
        EXPECT_TRUE(doc->keyFrameColorField);
        EXPECT_FALSE(t->getManipulatorDragger());

        // The key framer's answer: the transform gets the manipulator that
        // feeds the interpolator, and the document observes it.
        doc->SetManipulatorTarget(t, &t->translation, nullptr);
        EXPECT_EQ(t->getManipulatorKind(), c.kind);
        EXPECT_EQ(doc->keyFrameTransform, t);
        EXPECT_EQ(manipulated(), t);
        dragStart(t);
        dragFinish(t);
        EXPECT_EQ(doc->undoStack.size(), 1);
        // Another transform takes it over.
        auto *other = new MwTransform;
        doc->root()->addChild(other);
        doc->SetManipulatorTarget(other, &other->rotation, nullptr);
        EXPECT_EQ(t->getManipulatorKind(), ManipNone);
        EXPECT_EQ(other->getManipulatorKind(), c.kind);
        EXPECT_EQ(manipulated(), other);
        doc->keyFrameMode = false;
        doc->keyFrameView = nullptr;
        doc->OnCloseDocument();
    }
}

TEST_F(PickTest, AShapeWithoutItemsIsWrappedThroughItsNearestItemisedNode)
{
    doc = open("PROTO Crate [ ] { Shape { geometry Box { } } }\nCrate { }\n");
    ASSERT_TRUE(doc);
    const int count = rootItem()->ChildCount();
    TreeItem *instanceItem = rootItem()->GetChild(count - 1);
    SoNode *instance = instanceItem->GetNode();
    ASSERT_TRUE(instanceItem->IsType(TypeProtoInstance));
    pick(MwBox::getClassTypeId());
    TreeItem *wrapper = rootItem()->GetChild(count - 1);
    ASSERT_TRUE(wrapper->IsType(TypeTransform));
    auto *t = static_cast<MwTransform *>(wrapper->GetNode());
    EXPECT_EQ(t->findChild(instance), 0);
    EXPECT_EQ(t->getManipulatorKind(), ManipTransformer);
}

// A pick while a big world's tree is still being built does not build the
// rest at once: it waits for the build's end, then wraps as any pick. A
// click on nothing meanwhile drops it; so does closing the world.
TEST_F(PickTest, APickDuringTheTreeBuildWaitsForItsEnd)
{
    std::string body = "Shape { geometry Sphere { } }\n";
    for (int i = 0; i < 10000; i++)
        body += "Transform { children Shape { geometry Box { } } }\n";
    enum { Handled, Deselected, Closed };
    for (int c : {Handled, Deselected, Closed}) {
        doc = open(body.c_str(), false);
        ASSERT_TRUE(doc);
        ASSERT_TRUE(doc->objectTree()->attachPending());
        SoNode *shape = doc->root()->getChild(0);
        // The field items of the Sphere's radius and of the next Transform's translation.
        const std::function<TreeItem *(TreeItem *, const char *)> field = [&](TreeItem *in, const char *name) {
            for (int i = 0; i < in->ChildCount(); i++) {
                TreeItem *child = in->GetChild(i);
                if (child->fieldName == QLatin1String(name))
                    return child;
                if (TreeItem *below = field(child, name))
                    return below;
            }
            return static_cast<TreeItem *>(nullptr);
        };
        TreeItem *radius = field(rootItem()->GetChild(0), "radius");
        TreeItem *translation = field(rootItem()->GetChild(1), "translation");
        ASSERT_TRUE(radius && translation);
        pick(MwSphere::getClassTypeId());
        // Double clicks wait as well; one on an item that the pick replaces
        // is dropped.
        ui->modalDialogs.clear();
        doc->objectTree()->OnDoubleClick(radius);
        doc->objectTree()->OnDoubleClick(translation);
        EXPECT_TRUE(ui->modalDialogs.isEmpty()) << c;
        EXPECT_TRUE(doc->objectTree()->attachPending()) << c;
        EXPECT_EQ(doc->manipulatedTransforms.getNum(), 0) << c;
        EXPECT_EQ(doc->root()->getChild(0), shape) << c;
        if (c == Closed) {
            QPointer<QbBuildDoc> closing = doc;
            doc->OnCloseDocument();
            ASSERT_TRUE(pumpUntil([&] { return !closing && !SoMfcDoc::ReleasePending(); }));
            continue;
        }
        if (c == Deselected)
            doc->worldRoot()->deselectAll();
        ASSERT_TRUE(pumpUntil([this] { return !doc->objectTree()->workWaits(); }));
        if (c == Handled) {
            MwTransform *t = manipulated();
            ASSERT_TRUE(t);
            EXPECT_EQ(doc->root()->getChild(0), t);
            EXPECT_EQ(t->findChild(shape), 0);
            EXPECT_EQ(rootItem()->GetChild(0)->GetNode(), t);
            EXPECT_EQ(ui->modalDialogs.size(), 1) << "the translation's";
        } else {
            EXPECT_EQ(doc->manipulatedTransforms.getNum(), 0);
            EXPECT_EQ(doc->root()->getChild(0), shape);
            EXPECT_EQ(ui->modalDialogs.size(), 2) << "both items are still there";
        }
        doc->OnCloseDocument();
    }
}

// Edits and a pick given while a big world's tree is still being built wait
// for the build's end and then run in the order given: the world written
// after them, and after undoing them all, is the same as when they are
// given once the tree is whole.
TEST_F(PickTest, EditsGivenDuringTheTreeBuildEndAsIfGivenAfterIt)
{
    std::string body = "Shape { geometry Sphere { } }\n";
    for (int i = 0; i < 10000; i++)
        body += "Transform { children Shape { geometry Box { } } }\n";
    CommandRouter &commands = CommandRouter::instance();
    QByteArray picked[2], edited[2], undone[2];
    for (int during : {0, 1}) {
        // Paste is offered at once, before the waiting Copy has run.
        ASSERT_TRUE(SceneClipboard::put("Cone { }"));
        doc = open(body.c_str(), !during);
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->objectTree()->attachPending(), bool(during));
        SoNode *shape = doc->root()->getChild(0);
        // A field's row chosen first: in the built tree the pick chooses
        // again; while the tree is built the commands are offered anyway.
        TreeItem *transform = rootItem()->GetChild(1);
        ASSERT_TRUE(transform && transform->ChildCount() > 0);
        transform->GetChild(0)->Select();
        pick(MwSphere::getClassTypeId());
        if (!during)
            picked[0] = SceneClipboard::writeNode(doc->root());
        EXPECT_TRUE(commands.execute(CmdEditCopy));
        EXPECT_TRUE(commands.execute(CmdEditPaste));
        EXPECT_TRUE(commands.execute(CmdEditDelete));
        if (during) {
            // Nothing has happened yet, and the build goes on in slices.
            EXPECT_TRUE(doc->objectTree()->attachPending());
            EXPECT_EQ(doc->root()->getChild(0), shape);
            EXPECT_FALSE(doc->CanUndo());
            ASSERT_TRUE(pumpUntil([this] { return !doc->objectTree()->workWaits(); }));
        }
        EXPECT_NE(doc->root()->getChild(0), shape) << "the pick wrapped the Shape";
        edited[during] = SceneClipboard::writeNode(doc->root());
        int undos = 0;
        while (doc->CanUndo() && undos < 10) {
            ASSERT_TRUE(commands.execute(CmdEditUndo));
            undos++;
        }
        EXPECT_EQ(undos, 2) << "the paste and the delete";
        undone[during] = SceneClipboard::writeNode(doc->root());
        doc->setModifiedFlag(false);
        doc->OnCloseDocument();
    }
    EXPECT_NE(edited[0], picked[0]);
    EXPECT_EQ(edited[1], edited[0]);
    EXPECT_EQ(undone[0], picked[0]);
    EXPECT_EQ(undone[1], undone[0]);
}

// Library items dropped while a big world's tree is still being built (a
// material on a shape in a pane, an object on a tree row) wait for the
// build's end with the drag as it was, even when the library has let go of
// its item meanwhile and another drag is under way when they run.
TEST_F(PickTest, LibraryDropsDuringTheTreeBuildEndAsIfGivenAfterIt)
{
    const QString object = dir.filePath(QStringLiteral("object.wrl"));
    QFile f(object);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#VRML V2.0 utf8\nDEF DROPPED Group { }\n");
    f.close();
    std::string body = "Shape { appearance Appearance { } geometry Sphere { } }\n";
    for (int i = 0; i < 10000; i++)
        body += "Transform { children Shape { geometry Box { } } }\n";
    QByteArray before[2], edited[2], undone[2];
    for (int during : {0, 1}) {
        doc = open(body.c_str(), !during);
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->objectTree()->attachPending(), bool(during));
        before[during] = SceneClipboard::writeNode(doc->root());
        SoPath *sphere = pathTo(MwSphere::getClassTypeId());
        SoPath *box = pathTo(MwBox::getClassTypeId());
        ASSERT_TRUE(sphere && box);

        auto *material = new MwMaterial;
        material->ref();
        material->setName("Old_Gold");
        material->diffuseColor.setValue(0.8f, 0.5f, 0.2f);
        theLibraryDrag.Set(material, LibDragMaterial, 1);
        // The cursor's answer over a shape with and without an Appearance.
        EXPECT_TRUE(doc->LibraryDropTakes(sphere)) << during;
        EXPECT_FALSE(doc->LibraryDropTakes(box)) << during;
        doc->DropLibraryItem(sphere);
        theLibraryDrag.Clear();
        material->unref();   // the library shows another item

        theLibraryDrag.Set(nullptr, LibDragObject, 1);
        theLibraryDrag.path = object;
        doc->objectTree()->DropOnItem(rootItem()->GetChild(1));
        theLibraryDrag = LibraryDragState();
        sphere->unref();
        box->unref();
        if (during) {
            EXPECT_TRUE(doc->objectTree()->attachPending());
            EXPECT_FALSE(doc->CanUndo());
            EXPECT_EQ(SceneClipboard::writeNode(doc->root()), before[1]);
            theLibraryDrag.Set(nullptr, LibDragTexture, 1);
            ASSERT_TRUE(pumpUntil([this] { return !doc->objectTree()->workWaits(); }));
            EXPECT_EQ(theLibraryDrag.kind, LibDragTexture) << "the drag under way is left as it was";
            EXPECT_TRUE(theLibraryDrag.active);
            theLibraryDrag = LibraryDragState();
        }
        edited[during] = SceneClipboard::writeNode(doc->root());
        int undos = 0;
        while (doc->CanUndo() && undos < 10) {
            ASSERT_TRUE(CommandRouter::instance().execute(CmdEditUndo));
            undos++;
        }
        EXPECT_EQ(undos, 2) << "the material and the object";
        undone[during] = SceneClipboard::writeNode(doc->root());
        doc->setModifiedFlag(false);
        doc->OnCloseDocument();
    }
    EXPECT_TRUE(edited[0].contains("Old_Gold") && edited[0].contains("DROPPED")) << edited[0].left(400).constData();
    EXPECT_EQ(edited[1], edited[0]);
    EXPECT_EQ(undone[0], before[0]);
    EXPECT_EQ(undone[1], undone[0]);
}
