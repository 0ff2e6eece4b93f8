// Key framing started from the tree pane: in key-frame mode a double click
// on a field's row animates that field. Each keyable kind gets its channel,
// its interpolator and ROUTE items in the tree and its key editor; a field
// that cannot be keyed gets none; the saved world holds the animation.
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

class TreeKeyFraming : public WorldEditTest {};

TEST_F(TreeKeyFraming, DoubleClickOnAFieldRowInKeyFrameModeAnimatesIt)
{
    QbBuildDoc *doc = openWorld(kWorld);
    ASSERT_TRUE(doc);
    auto *w = qobject_cast<ObjectTreeWidget *>(doc->GetTreeView());
    ASSERT_TRUE(w);
    w->window()->resize(1000, 800);
    w->window()->show();
    ASSERT_TRUE(CommandRouter::instance().update(CmdKeyFrameMode).enabled());
    CommandRouter::instance().execute(CmdKeyFrameMode);
    ASSERT_TRUE(doc->keyFrameMode);
    auto *view = dynamic_cast<KeyFrameView *>(doc->keyFrameView);
    ASSERT_TRUE(view && view->animationGroup);
    TreeView *tree = doc->objectTree();

    int channels = view->animationGroup->getNumChannels();
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::string(c.node) + "." + c.field);
        SoNode *owner = SoNode::getByName(c.node);
        ASSERT_TRUE(owner);
        TreeItem *item = field(tree->ItemsOfNode(owner)->front(), c.field);
        ASSERT_TRUE(item);
        TreeItem *was = tree->GetSelectedItem();
        item->Select();
        was->Select();
        const QModelIndex row = QtTreeControl::of(w)->indexOf(item->treeHandle);
        ASSERT_TRUE(row.isValid());
        w->scrollTo(row);
        ASSERT_TRUE(pumpUntil([w, row] { return w->viewport()->rect().contains(w->visualRect(row)); }));
        QTest::mouseDClick(w->viewport(), Qt::LeftButton, Qt::NoModifier, w->visualRect(row).center());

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
    QProcess check;
    check.start(QStringLiteral(QB_VRML_CHECK), {QStringLiteral("--dump"), path});
    ASSERT_TRUE(check.waitForFinished(30000));
    const QString dump = QString::fromUtf8(check.readAllStandardOutput());
    for (const Case &c : kCases) {
        if (!c.interpolator)
            continue;
        EXPECT_TRUE(dump.contains(QStringLiteral("VRML") + QLatin1String(c.interpolator))) << c.interpolator;
        EXPECT_TRUE(dump.contains(QStringLiteral(".value_changed TO ") + QLatin1String(c.node) + QLatin1Char('.')
                                  + QLatin1String(c.field)))
            << c.node << "." << c.field << "\n" << dump.toStdString();
    }
}

}  // namespace

