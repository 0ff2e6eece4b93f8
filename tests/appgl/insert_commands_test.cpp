// Every Insert command as a user gives it in the editor's window: a click on
// the target's row in the tree pane, the command's menu action, then Edit >
// Undo. The new node must land where its command puts it (after a node, in a
// node field, or wrapped into Transform, Shape, Appearance and Material), in
// the tree and in the scene alike, and one Undo must take it away again: the
// world saved after the whole round is the world saved before it.
#include <QAction>
#include <QDialog>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QAbstractItemView>

#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/nodes/SoLabel.h>
#include <Inventor/nodes/SoSeparator.h>

#include <map>

#include "app/InsertCommands.h"
#include "core/MwRuntime.h"
#include "dialogs/SelectFieldDlg.h"
#include "platform/Commands.h"
#include "res/CommandIds.h"
#include "tests/appgl/AppWindowTest.h"
#include "tree/QtTreeControl.h"
#include "tree/SpecNodeItem.h"
#include "tree/TreeView.h"

namespace {

using qbtest::pump;
using qbtest::pumpUntil;

// One node of each kind of place a command may need, each found by its name.
const char kWorld[] = "#VRML V2.0 utf8\n"
                      "PROTO BoxP [ ] { Box { } }\n"
                      "DEF G Group { }\n"
                      "DEF T Transform { }\n"
                      "DEF S Shape { }\n"
                      "DEF ST Shape { appearance DEF A Appearance { } geometry DEF TX Text { } }\n"
                      "DEF SND Sound { }\n";

// Where a command's node goes.
enum class Place {
    After,     // right after the selected node item, in its parent
    InField,   // into the selected node field
    Wrapped,   // a new Transform after the selection holds Shape, Appearance, Material and the node
    Nothing,   // the command changes nothing
};

struct Target {
    const char *node;    // DEF name of the node item or of the field's owner
    const char *field;   // nullptr: the node item itself
};

const Target kAfterGroup{"G", nullptr};

// What each command makes: the node class, or for the items without a node
// class of their own the item type.
struct Made {
    const char *vrml;
    int itemType;
};

const std::map<int, Made> kMade = {
    {CmdInsertAnchor, {"Anchor", 0}},
    {CmdInsertBillboard, {"Billboard", 0}},
    {CmdInsertCollision, {"Collision", 0}},
    {CmdInsertGroup, {"Group", 0}},
    {CmdInsertTransform, {"Transform", 0}},
    {CmdInsertInline, {"Inline", 0}},
    {CmdInsertLOD, {"LOD", 0}},
    {CmdInsertSwitch, {"Switch", 0}},
    {CmdInsertBackground, {"Background", 0}},
    {CmdInsertFog, {"Fog", 0}},
    {CmdInsertNavigationInfo, {"NavigationInfo", 0}},
    {CmdInsertViewpoint, {"Viewpoint", 0}},
    {CmdInsertAudioClip, {"AudioClip", 0}},
    {CmdInsertDirectionalLight, {"DirectionalLight", 0}},
    {CmdInsertPointLight, {"PointLight", 0}},
    {CmdInsertScript, {"Script", 0}},
    {CmdInsertShape, {"Shape", 0}},
    {CmdInsertSound, {"Sound", 0}},
    {CmdInsertSpotLight, {"SpotLight", 0}},
    {CmdInsertWorldInfo, {"WorldInfo", 0}},
    {CmdInsertCylinderSensor, {"CylinderSensor", 0}},
    {CmdInsertPlaneSensor, {"PlaneSensor", 0}},
    {CmdInsertProximitySensor, {"ProximitySensor", 0}},
    {CmdInsertSphereSensor, {"SphereSensor", 0}},
    {CmdInsertTimeSensor, {"TimeSensor", 0}},
    {CmdInsertTouchSensor, {"TouchSensor", 0}},
    {CmdInsertVisibilitySensor, {"VisibilitySensor", 0}},
    {CmdInsertColorInterpolator, {"ColorInterpolator", 0}},
    {CmdInsertCoordinateInterpolator, {"CoordinateInterpolator", 0}},
    {CmdInsertNormalInterpolator, {nullptr, 0}},
    {CmdInsertOrientationInterpolator, {"OrientationInterpolator", 0}},
    {CmdInsertPositionInterpolator, {"PositionInterpolator", 0}},
    {CmdInsertScalarInterpolator, {"ScalarInterpolator", 0}},
    {CmdInsertBox, {"Box", 0}},
    {CmdInsertCone, {"Cone", 0}},
    {CmdInsertCylinder, {"Cylinder", 0}},
    {CmdInsertElevationGrid, {"ElevationGrid", 0}},
    {CmdInsertExtrusion, {"Extrusion", 0}},
    {CmdInsertIndexedFaceSet, {"IndexedFaceSet", 0}},
    {CmdInsertIndexedLineSet, {"IndexedLineSet", 0}},
    {CmdInsertPointSet, {"PointSet", 0}},
    {CmdInsertSphere, {"Sphere", 0}},
    {CmdInsertText, {"Text", 0}},
    {CmdInsertRoute, {"ROUTE", 0}},
    {CmdInsertAppearance, {"Appearance", 0}},
    {CmdInsertFontStyle, {"FontStyle", 0}},
    {CmdInsertImageTexture, {"ImageTexture", 0}},
    {CmdInsertMaterial, {"Material", 0}},
    {CmdInsertMovieTexture, {"MovieTexture", 0}},
    {CmdInsertPixelTexture, {"PixelTexture", 0}},
    {CmdInsertTextureTransform, {"TextureTransform", 0}},
    {CmdInsertUse, {nullptr, TypeUse}},
    {CmdInsertProto, {nullptr, TypeProto}},
    {CmdInsertProtoInstance, {nullptr, TypeProtoInstance}},
};

// The places each rule's commands are tried at.
std::vector<std::pair<Target, Place>> placesOf(InsertRule rule, int id)
{
    using R = InsertRule;
    if (id == CmdInsertNormalInterpolator)
        return {{kAfterGroup, Place::Nothing}};
    if (id == CmdInsertProtoInstance)
        return {{{"S", "geometry"}, Place::InField}};
    switch (rule) {
    case R::Node:
    case R::Use:
    case R::Proto: return {{kAfterGroup, Place::After}};
    case R::Sensor: return {{{"T", "children"}, Place::InField}};
    case R::Geometry: return {{{"S", "geometry"}, Place::InField}, {kAfterGroup, Place::Wrapped}};
    case R::Appearance: return {{{"S", "appearance"}, Place::InField}};
    case R::FontStyle: return {{{"TX", "fontStyle"}, Place::InField}};
    case R::Material: return {{{"A", "material"}, Place::InField}};
    case R::TextureTransform: return {{{"A", "textureTransform"}, Place::InField}};
    case R::Texture: return {{{"A", "texture"}, Place::InField}};
    case R::SoundSource: return {{{"SND", "source"}, Place::InField}};
    case R::TextureOrSound: return {{{"A", "texture"}, Place::InField}, {{"SND", "source"}, Place::InField}};
    case R::ProtoInstance: break;
    }
    return {};
}

bool isMade(const TreeItem *item, const Made &made)
{
    if (!item)
        return false;
    if (made.itemType)
        return item->IsType(made.itemType);
    return SpecNodeItem::IsNodeOf(item->GetNode(), made.vrml);
}

// The field item of that name below a node item.
TreeItem *fieldItem(TreeItem *item, const char *name)
{
    if (item)
        for (TreeItem *c : item->children)
            if (c->fieldName == QLatin1String(name))
                return c;
    return nullptr;
}

// TRUE when the node field holds `node`.
bool fieldHolds(SoNode *owner, const char *name, SoNode *node)
{
    SoField *f = NodeItem::FieldOf(owner, QLatin1String(name));
    if (auto *sf = dynamic_cast<SoSFNode *>(f))
        return sf->getValue() == node;
    if (auto *mf = dynamic_cast<SoMFNode *>(f))
        return mf->find(node) >= 0;
    return false;
}

// TRUE when the node field holds no node.
bool fieldEmpty(SoNode *owner, const char *name)
{
    SoField *f = NodeItem::FieldOf(owner, QLatin1String(name));
    if (auto *sf = dynamic_cast<SoSFNode *>(f))
        return sf->getValue() == nullptr;
    if (auto *mf = dynamic_cast<SoMFNode *>(f))
        return mf->getNum() == 0;
    return false;
}

class InsertCommands : public qbtest::AppWindowTest {
protected:
    InsertCommands()
    {
        windowWidth = 1000;
        windowHeight = 900;
    }
    TreeItem *itemOf(const char *name)
    {
        SoNode *node = SoNode::getByName(name);
        const auto *items = node ? doc->objectTree()->ItemsOfNode(node) : nullptr;
        return items && !items->empty() ? items->front() : nullptr;
    }
    TreeItem *targetItem(const Target &t)
    {
        TreeItem *item = itemOf(t.node);
        return t.field ? fieldItem(item, t.field) : item;
    }
    // A click on the item's row in the tree pane, as a user selects it.
    void clickRow(TreeItem *item)
    {
        ASSERT_TRUE(item);
        if (doc->objectTree()->GetSelectedItem() == item)
            return;
        auto *control = dynamic_cast<QtTreeControl *>(doc->objectTree()->control());
        ASSERT_TRUE(control);
        control->EnsureVisible(item->treeHandle);
        const QModelIndex row = control->indexOf(item->treeHandle);
        ASSERT_TRUE(row.isValid()) << item->label.toStdString();
        QAbstractItemView *tree = doc->GetTreeView();
        tree->scrollTo(row);
        const QRect rect = tree->visualRect(row);
        ASSERT_FALSE(rect.isEmpty()) << item->label.toStdString();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
        ASSERT_TRUE(pumpUntil([&] { return doc->objectTree()->GetSelectedItem() == item; }))
            << item->label.toStdString();
    }
    // The command's action as the menu and tool bars hold it; FALSE when
    // it is disabled.
    bool choose(int id)
    {
        CommandRouter::instance().updateAction(id);
        QAction *a = CommandRouter::instance().action(id);
        if (!a || !a->isEnabled())
            return false;
        a->trigger();
        pump();
        return true;
    }
    bool undoEnabled()
    {
        CommandRouter::instance().updateAction(CmdEditUndo);
        return CommandRouter::instance().action(CmdEditUndo)->isEnabled();
    }
    QByteArray saved(const char *name)
    {
        const QString path = dir.filePath(QLatin1String(name));
        if (!doc->OnSaveDocument(path))
            return QByteArray();
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QbBuildDoc *doc = nullptr;
};

TEST_F(InsertCommands, EveryCommandLandsWhereItBelongsAndOneUndoTakesItAway)
{
    doc = openWorld(write(QStringLiteral("targets.wrl"), kWorld));
    ASSERT_TRUE(doc);
    doc->objectTree()->root()->ExpandAll();
    const QByteArray before = saved("before.wrl");
    ASSERT_FALSE(before.isEmpty());
    // The instance dialog chooses the only PROTO offered.
    QStringList offered;
    ui->modalHandler = [&](QDialog *d) {
        auto *dlg = static_cast<SelectFieldDlg *>(d);
        offered.clear();
        for (int i = 0; i < dlg->list()->count(); i++)
            offered << dlg->list()->item(i)->text();
        dlg->list()->setCurrentRow(0);
        d->accept();
    };

    int tried = 0;
    for (const InsertCommand &c : insertCommands()) {
        const auto made = kMade.find(c.id);
        ASSERT_NE(made, kMade.end()) << "no expectation for command " << c.id;
        for (const auto &[target, place] : placesOf(c.rule, c.id)) {
            SCOPED_TRACE(testing::Message() << "command " << c.id << " at " << target.node << "."
                                            << (target.field ? target.field : "-"));
            TreeItem *selection = targetItem(target);
            clickRow(selection);
            if (HasFatalFailure())
                return;
            TreeItem *parent = selection->parent;
            const int index = selection->GetIndex();
            const int siblings = parent->ChildCount();
            SoNode *owner = selection->parent->GetNode();
            ASSERT_TRUE(choose(c.id)) << "disabled";
            ++tried;

            TreeItem *item = nullptr;
            switch (place) {
            case Place::Nothing:
                EXPECT_EQ(parent->ChildCount(), siblings);
                EXPECT_FALSE(undoEnabled());
                continue;
            case Place::After:
            case Place::Wrapped: {
                ASSERT_EQ(parent->ChildCount(), siblings + 1);
                item = parent->GetChild(index + 1);
                // The scene holds it at the same place (the root item's
                // children are the root group's).
                SoNode *node = item->GetNode();
                ASSERT_TRUE(node);
                if (!item->IsType(TypeProto)) {
                    EXPECT_EQ(doc->root()->findChild(node), doc->root()->findChild(selection->GetNode()) + 1);
                }
                if (place == Place::Wrapped) {
                    ASSERT_TRUE(SpecNodeItem::IsNodeOf(node, "Transform"));
                    TreeItem *shape = fieldItem(item, "children")->GetChild(0);
                    ASSERT_TRUE(shape && SpecNodeItem::IsNodeOf(shape->GetNode(), "Shape"));
                    TreeItem *appearance = fieldItem(shape, "appearance")->GetChild(0);
                    ASSERT_TRUE(appearance && SpecNodeItem::IsNodeOf(appearance->GetNode(), "Appearance"));
                    EXPECT_TRUE(SpecNodeItem::IsNodeOf(fieldItem(appearance, "material")->GetChild(0)->GetNode(),
                                                       "Material"));
                    EXPECT_TRUE(fieldHolds(item->GetNode(), "children", shape->GetNode()));
                    EXPECT_TRUE(fieldHolds(shape->GetNode(), "appearance", appearance->GetNode()));
                    item = fieldItem(shape, "geometry")->GetChild(0);
                    ASSERT_TRUE(item);
                    EXPECT_TRUE(fieldHolds(shape->GetNode(), "geometry", item->GetNode()));
                }
                break;
            }
            case Place::InField:
                ASSERT_EQ(selection->ChildCount(), 1);
                item = selection->GetChild(0);
                EXPECT_TRUE(fieldHolds(owner, target.field, item->GetNode()));
                break;
            }
            EXPECT_TRUE(isMade(item, made->second)) << item->label.toStdString();
            if (c.id == CmdInsertProtoInstance) {
                EXPECT_EQ(offered, QStringList{QStringLiteral("BoxP")});
            }

            // One Undo, from the Edit menu, takes all of it away.
            ASSERT_TRUE(choose(CmdEditUndo));
            EXPECT_EQ(parent->ChildCount(), siblings);
            if (place == Place::InField) {
                EXPECT_EQ(selection->ChildCount(), 0);
                EXPECT_TRUE(fieldEmpty(owner, target.field));
            }
            EXPECT_FALSE(undoEnabled());
        }
    }
    EXPECT_EQ(tried, int(kMade.size()) + 10 + 1);   // geometry twice, Movie Texture twice

    // Nothing is left of the round.
    EXPECT_EQ(saved("after.wrl").toStdString(), before.toStdString());

    // Every command once more, kept this time (geometry wrapped, Movie
    // Texture as the Sound's source): the saved world holds every new node
    // for the scene library's own reader, in a process of its own, as well
    // as for ours.
    for (const InsertCommand &c : insertCommands()) {
        const auto places = placesOf(c.rule, c.id);
        clickRow(targetItem(places.back().first));
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(choose(c.id)) << c.id;
    }
    const QString path = dir.filePath(QStringLiteral("kept.wrl"));
    ASSERT_TRUE(doc->OnSaveDocument(path));
    QProcess check;
    check.start(QStringLiteral(QB_VRML_CHECK), {QStringLiteral("--dump"), path});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().constData();
    const QString dump = QString::fromUtf8(check.readAllStandardOutput());
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray text = kept.readAll();
    for (const auto &[id, made] : kMade) {
        // Image Texture and Audio Clip gave way to Pixel Texture and Movie
        // Texture in their single-node fields; an empty ROUTE is not written.
        if (!made.vrml || id == CmdInsertImageTexture || id == CmdInsertAudioClip || id == CmdInsertRoute)
            continue;
        // (A new Time Sensor is named after its animation group.)
        EXPECT_TRUE(dump.contains(QRegularExpression(QStringLiteral("VRML%1( DEF \\S+)?\n").arg(QLatin1String(made.vrml)))))
            << made.vrml << "\n" << dump.toStdString() << "\n" << text.constData();
    }
    EXPECT_TRUE(dump.contains(QStringLiteral("instance of BoxP"))) << dump.toStdString();
    SoNode *ours = MwRuntime::readFile(QFile::encodeName(path).constData(), TRUE);
    ASSERT_TRUE(ours) << text.constData();
    ours->ref();
    ours->unref();
}

}  // namespace
