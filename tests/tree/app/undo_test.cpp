// Undo gives back exactly the world before: every edit that records undo
// (every Insert command among them), on real-world worlds and on a world of
// 40,000 Transforms, is undone and the world saved again must be the bytes
// saved before the edit; seeded runs of edits undone one by one give back
// each earlier world in turn. A node removed (and kept for undo) takes no
// part in the running world.
#include <Inventor/SoDB.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/draggers/SoTransformerDragger.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFVec3f.h>
#include <Inventor/sensors/SoSensorManager.h>

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QListWidget>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/InsertCommands.h"
#include "app/SceneClipboard.h"
#include "core/KvsRoot.h"
#include "dialogs/SelectFieldDlg.h"
#include "dialogs/UseDlg.h"
#include "editors/ExtrusionSheet.h"
#include "media/CMciPlayer.h"
#include "nodes/MwAudioClip.h"
#include "nodes/MwElevationGrid.h"
#include "nodes/MwExtrusion.h"
#include "nodes/MwIndexedFaceSet.h"
#include "nodes/MwTimeSensor.h"
#include "nodes/MwTransform.h"
#include "platform/Commands.h"
#include "res/CommandIds.h"
#include "tests/app/WorldEditFixture.h"
#include "tests/media/MediaTestUtil.h"
#include "tests/support/QbTest.h"
#include "tree/TreeView.h"
#include "tree/UndoRecord.h"

namespace {

// The Insert commands the seeded runs draw from (none opens a dialog).
const int kInserts[] = {CmdInsertBox,         CmdInsertSphere,      CmdInsertText,        CmdInsertTransform,
                        CmdInsertGroup,       CmdInsertSwitch,      CmdInsertLOD,         CmdInsertBillboard,
                        CmdInsertCollision,   CmdInsertAnchor,      CmdInsertTimeSensor,  CmdInsertTouchSensor,
                        CmdInsertPlaneSensor, CmdInsertPointLight,  CmdInsertSpotLight,   CmdInsertBackground,
                        CmdInsertFog,         CmdInsertViewpoint,   CmdInsertWorldInfo,   CmdInsertShape,
                        CmdInsertMaterial,    CmdInsertAppearance,  CmdInsertElevationGrid,
                        CmdInsertIndexedFaceSet, CmdInsertPointSet, CmdInsertNavigationInfo};

// Where two saved worlds part: the first differing line of each, with its
// number; empty when they are the same.
std::string difference(const QByteArray &a, const QByteArray &b)
{
    if (a == b)
        return std::string();
    const QList<QByteArray> la = a.split('\n'), lb = b.split('\n');
    int i = 0;
    while (i < la.size() && i < lb.size() && la[i] == lb[i])
        i++;
    auto line = [](const QList<QByteArray> &l, int k) {
        return k < l.size() ? l[k].toStdString() : std::string("(end)");
    };
    return "line " + std::to_string(i + 1) + ": \"" + line(la, i) + "\" against \"" + line(lb, i) + "\"";
}

enum class Edit { Delete, Cut, Paste, Insert, GeometryOk, UseEdit, Drag };

const char *nameOf(Edit e)
{
    switch (e) {
    case Edit::Delete: return "Delete";
    case Edit::Cut: return "Cut";
    case Edit::Paste: return "Paste";
    case Edit::Insert: return "Insert";
    case Edit::GeometryOk: return "geometry editor OK";
    case Edit::UseEdit: return "Edit USE";
    case Edit::Drag: return "manipulator drag";
    }
    return "?";
}

class UndoTest : public WorldEditTest {
protected:
    void SetUp() override
    {
        WorldEditTest::SetUp();
        // A dialog that an edit opens is cancelled, unless a test answers it.
        ui->modalHandler = [](QDialog *d) { d->reject(); };
    }

    QbBuildDoc *openFile(const QString &path)
    {
        auto *d = static_cast<QbBuildDoc *>(app->OpenDocumentFile(path));
        if (!d)
            return nullptr;
        EXPECT_TRUE(pumpUntil([d] { return !d->loading; }));
        d->objectTree()->FinishAttach();
        return d;
    }

    // The world as Save writes it (without Save's clearing of the undo stack).
    QByteArray saved(QbBuildDoc *d)
    {
        const QString path = dir.filePath(QStringLiteral("saved.wrl"));
        EXPECT_TRUE(d->SoMfcDoc::OnSaveDocument(path));
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The tree's items by kind, one line each, indented by depth: the places
    // that later undo records find their items by.
    static QByteArray shape(QbBuildDoc *d)
    {
        QByteArray out;
        std::function<void(TreeItem *, int)> walk = [&](TreeItem *item, int depth) {
            for (TreeItem *c : item->children) {
                out += QByteArray(depth, ' ') + QByteArray::number(c->typeCode) + '\n';
                walk(c, depth + 1);
            }
        };
        walk(rootItem(d), 0);
        return out;
    }

    // Every node item below the root, in tree order.
    static std::vector<TreeItem *> nodeItems(QbBuildDoc *d)
    {
        std::vector<TreeItem *> out;
        std::function<void(TreeItem *)> walk = [&](TreeItem *item) {
            for (TreeItem *c : item->children) {
                if (!IsFieldTypeCode(c->typeCode) && c->GetNode())
                    out.push_back(c);
                if (!c->leaf)
                    walk(c);
            }
        };
        walk(rootItem(d));
        return out;
    }
    // The places an insert or a paste can go: the root, node items, and the
    // node fields.
    static std::vector<TreeItem *> targets(QbBuildDoc *d)
    {
        std::vector<TreeItem *> out{rootItem(d)};
        std::function<void(TreeItem *)> walk = [&](TreeItem *item) {
            for (TreeItem *c : item->children) {
                if (c->IsType(TypeMFNode) || c->IsType(TypeSFNode) || (!IsFieldTypeCode(c->typeCode) && c->GetNode()))
                    out.push_back(c);
                if (!c->leaf)
                    walk(c);
            }
        };
        walk(rootItem(d));
        return out;
    }

    // Applies one edit at `target`; true when it recorded undo. `insert` is
    // the command of an insert.
    bool apply(QbBuildDoc *d, Edit e, TreeItem *target, int insert = 0)
    {
        const int before = int(d->undoStack.size());
        select(target);
        switch (e) {
        case Edit::Delete:
            if (canRun(d, CmdEditDelete))
                d->DeleteSelection();
            break;
        case Edit::Cut:
            if (canRun(d, CmdEditCut))
                run(d, CmdEditCut);
            break;
        case Edit::Paste:
            // A copy of the target itself, pasted at the target.
            if (canRun(d, CmdEditCopy)) {
                run(d, CmdEditCopy);
                select(target);
                if (canRun(d, CmdEditPaste))
                    run(d, CmdEditPaste);
            }
            break;
        case Edit::Insert:
            if (canRun(d, insert)) {
                // A PROTO instance of the last PROTO offered.
                ui->modalHandler = [](QDialog *dlg) {
                    auto *protos = dynamic_cast<SelectFieldDlg *>(dlg);
                    if (!protos)
                        return dlg->reject();
                    protos->list()->setCurrentRow(protos->list()->count() - 1);
                    dlg->accept();
                };
                run(d, insert);
                ui->modalHandler = [](QDialog *dlg) { dlg->reject(); };
            }
            break;
        case Edit::GeometryOk:
            geometryOk(target);
            break;
        case Edit::UseEdit:
            if (target->IsType(TypeUse)) {
                // The last name the dialog offers.
                ui->modalHandler = [](QDialog *dlg) {
                    auto *use = dynamic_cast<UseDlg *>(dlg);
                    auto *names = dlg->findChild<QComboBox *>();
                    if (use && names && names->count() > 0)
                        use->SetName(names->itemText(names->count() - 1));
                    dlg->accept();
                };
                target->Edit();
                ui->modalHandler = [](QDialog *dlg) { dlg->reject(); };
            }
            break;
        case Edit::Drag:
            if (target->IsType(TypeTransform))
                drag(d, static_cast<MwTransform *>(target->GetNode()));
            break;
        }
        // Messages that refuse an edit are answered by the recording UI.
        return int(d->undoStack.size()) == before + 1;
    }

    // OK in the target's geometry editor, after a change the editor made.
    void geometryOk(TreeItem *target)
    {
        SoNode *n = target->GetNode();
        if (!n)
            return;
        if (target->IsType(TypeElevationGrid)) {
            auto *grid = static_cast<MwElevationGrid *>(n);
            ui->modalHandler = [grid](QDialog *dlg) {
                grid->height.set1Value(0, grid->height.getNum() > 0 ? grid->height[0] + 1.0f : 1.0f);
                dlg->accept();
            };
        } else if (target->IsType(TypeIndexedFaceSet)) {
            auto *faces = static_cast<MwIndexedFaceSet *>(n);
            ui->modalHandler = [faces](QDialog *dlg) {
                faces->coordIndex.set1Value(faces->coordIndex.getNum(), -1);
                dlg->accept();
            };
        } else if (target->IsType(TypeExtrusion)) {
            // The sheet stays open beside the tree and edits as it goes.
            target->Edit();
            auto *extrusion = static_cast<MwExtrusion *>(n);
            if (CPSExtrusion *sheet = CPSExtrusion::openSheet) {
                extrusion->scale.set1Value(0, extrusion->scale.getNum() > 0 ? extrusion->scale[0] * 2.0f
                                                                              : SbVec2f(2, 2));
                sheet->accept();
            }
            return;
        } else {
            return;
        }
        target->Edit();
        ui->modalHandler = [](QDialog *dlg) { dlg->reject(); };
    }

    // The Transform picked in a pane and its manipulator dragged: moved,
    // turned and scaled, the result applied when the drag ends.
    static void drag(QbBuildDoc *d, MwTransform *t)
    {
        SoSearchAction search;
        search.setNode(t);
        search.apply(d->worldRoot());
        if (!search.getPath())
            return;
        SoPath *path = search.getPath()->copy();
        path->ref();
        QbBuildDoc::PickCallback(d, path);
        path->unref();
        auto *dragger = dynamic_cast<SoTransformerDragger *>(t->getManipulatorDragger());
        if (dragger) {
            MwTransform::dragStartCB(t, dragger);
            QbBuildDoc::DragStartCallback(d, dragger);
            dragger->translation.setValue(dragger->translation.getValue() + SbVec3f(1, 2, 0));
            dragger->rotation.setValue(SbRotation(SbVec3f(0, 1, 0), 0.5f));
            dragger->scaleFactor.setValue(SbVec3f(2, 2, 2));
            MwTransform::dragMotionCB(t, dragger);
            QbBuildDoc::DragMotionCallback(d, dragger);
            MwTransform::dragFinishCB(t, dragger);
            QbBuildDoc::DragFinishCallback(d, dragger);
        }
        d->RemoveAllManipulators();
    }

    void undo(QbBuildDoc *d)
    {
        ASSERT_TRUE(canRun(d, CmdEditUndo));
        run(d, CmdEditUndo);
    }

    // Each edit at each of the world's places, undone: the world saves as
    // before. Places are found again by their order after each undo.
    void everyEditUndone(QbBuildDoc *d, const std::string &world)
    {
        const QByteArray before = saved(d);
        ASSERT_FALSE(before.isEmpty()) << world;
        auto check = [&](Edit e, size_t at, int insert) {
            SCOPED_TRACE(world + ": " + nameOf(e) + " at place " + std::to_string(at) +
                         (insert ? " command " + std::to_string(insert) : std::string()));
            const std::vector<TreeItem *> places =
                e == Edit::Insert || e == Edit::Paste ? targets(d) : nodeItems(d);
            if (at >= places.size())
                return;
            const QString label = places[at]->label;
            if (!apply(d, e, places[at], insert)) {
                // No record: nothing may have changed either.
                EXPECT_EQ(difference(saved(d), before), "") << "changed without an undo record at " << label.toStdString();
                return;
            }
            undo(d);
            EXPECT_TRUE(d->undoStack.isEmpty());
            EXPECT_EQ(difference(saved(d), before), "") << "at " << label.toStdString();
        };
        // The first fault spoils the world for the edits after it.
        const int results = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        auto spoiled = [results] {
            return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() > results;
        };
        for (Edit e : {Edit::Delete, Edit::Cut, Edit::Paste, Edit::GeometryOk, Edit::UseEdit, Edit::Drag})
            for (size_t at = 0; at < (e == Edit::Paste ? targets(d) : nodeItems(d)).size() && !spoiled(); at++)
                check(e, at, 0);
        // Every Insert command the program offers, at one place of each kind
        // that takes it.
        for (const InsertCommand &c : insertCommands()) {
            std::set<std::string> kinds;
            std::vector<TreeItem *> places = targets(d);
            for (size_t at = 0; at < places.size() && !spoiled(); at++) {
                select(places[at]);
                if (!canRun(d, c.id) || !kinds.insert(placeKind(places[at])).second)
                    continue;
                check(Edit::Insert, at, c.id);
                places = targets(d);
            }
        }
    }

    // What an insert meets at a place: the root; a node field by its type,
    // name and owner; a node item by the field it stands in (USE, PROTO,
    // PROTO instance and PROTO body items apart from other nodes); and
    // whether it lies inside a PROTO.
    static std::string placeKind(TreeItem *item)
    {
        auto fieldKind = [](TreeItem *f) {
            return std::to_string(f->typeCode) + ' ' + f->fieldName.toStdString() + " of " +
                   std::to_string(f->parent ? f->parent->typeCode : -1);
        };
        std::string kind;
        if (!item->parent)
            kind = "root";
        else if (IsFieldTypeCode(item->typeCode))
            kind = fieldKind(item);
        else {
            // A node item: what stands there (USE, PROTO and PROTO instance
            // items are handled apart) and the field it stands in.
            const int own = item->typeCode;
            kind = (own == TypeUse || own == TypeProto || own == TypeProtoInstance || own == TypeProtoBody
                        ? std::to_string(own)
                        : std::string("node")) +
                   " in " + (item->parent->parent ? fieldKind(item->parent) : std::string("root"));
        }
        if (item->FindAncestorOfType(TypeProto))
            kind += " in PROTO";
        return kind;
    }
};

// Small and middle-sized worlds of the corpus with DEF and USE, ROUTEs and
// PROTOs.
const char *const kCorpusWorlds[] = {
    "openvrml/models/snoman.wrl",
    "openvrml/models/bounce.wrl",
    "openvrml/models/EventPROTO.wrl",
    "xj3d/parsetest/Appearance/fog_color_change.wrl",
    "xj3d/parsetest/exporter/route_change.wrl",
    "xj3d/parsetest/ecmascript/proto_change.wrl",
};

TEST_F(UndoTest, EveryEditUndoneOnCorpusWorldsSavesTheBytesBefore)
{
    for (const char *name : kCorpusWorlds) {
        const QString path = QString::fromStdString(qbtest::corpusFolder() + "/" + name);
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        QbBuildDoc *d = openFile(path);
        ASSERT_TRUE(d) << name;
        everyEditUndone(d, name);
        d->OnCloseDocument();
    }
}

// A world whose every kind of shared and removable part meets the edits:
// a DEF node shared by USEs in group, single-node and PROTO body fields, a
// ROUTE chain, geometry that the editors take.
const char kSharedWorld[] =
    "PROTO Post [ field SFNode look NULL ] { Shape { appearance IS look geometry DEF Stick Box { } } }\n"
    "DEF Look Appearance { material DEF Red Material { diffuseColor 1 0 0 } }\n"
    "DEF Eye Transform { children [ DEF Ball Shape { appearance USE Look geometry Sphere { } } ] }\n"
    "DEF Pair Group { children [ USE Ball, Transform { children USE Ball } ] }\n"
    "Shape { appearance Appearance { material USE Red } geometry DEF Land ElevationGrid {"
    " xDimension 2 zDimension 2 height [ 0 0 0 0 ] } }\n"
    "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0, 1 1 0 ] }"
    " coordIndex [ 0 1 2 -1 1 3 2 -1 ] } }\n"
    "Shape { geometry Extrusion { scale [ 1 1, 0.5 0.5 ] } }\n"
    "Post { look USE Look }\n"
    "DEF Clock TimeSensor { loop TRUE }\n"
    "DEF Mover PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 1 0 0 ] }\n"
    "ROUTE Clock.fraction_changed TO Mover.set_fraction\n"
    "ROUTE Mover.value_changed TO Eye.set_translation\n";

TEST_F(UndoTest, EveryEditUndoneOnASharedWorldSavesTheBytesBefore)
{
    QbBuildDoc *d = openWorld(kSharedWorld);
    ASSERT_TRUE(d);
    everyEditUndone(d, "shared world");
}

// A PROTO instance may stand for a Shape's appearance as well as its
// geometry: each leaves the world with its item and comes back with Undo.
TEST_F(UndoTest, ProtoInstancesInAShapesFieldsLeaveWithTheirItems)
{
    QbBuildDoc *d = openWorld("PROTO Look [ ] { Appearance { material Material { } } }\n"
                              "PROTO Ball [ ] { Sphere { } }\n"
                              "Shape { appearance Look { } geometry Ball { } }\n");
    ASSERT_TRUE(d);
    const QByteArray before = saved(d);
    for (const char *name : {"appearance", "geometry"}) {
        for (Edit e : {Edit::Delete, Edit::Cut}) {
            SCOPED_TRACE(std::string(nameOf(e)) + " in " + name);
            ASSERT_TRUE(apply(d, e, field(itemAt(d, {2}), name)->GetChild(0)));
            const QByteArray without = saved(d);
            EXPECT_FALSE(without.contains(QByteArray(name) + " ")) << without.constData();
            undo(d);
            EXPECT_EQ(difference(saved(d), before), "");
        }
    }
    everyEditUndone(d, "PROTO parts");
}

// Nodes pasted on the node of a field of one node take its place in turn:
// the last stays, the field's item holds it alone, and Undo brings back the
// node pasted on.
TEST_F(UndoTest, NodesPastedOnTheNodeOfASingleFieldTakeItsPlaceInTurn)
{
    QbBuildDoc *d = openWorld("Shape { appearance Appearance { } geometry Box { } }\n");
    ASSERT_TRUE(d);
    const QByteArray before = saved(d);
    ASSERT_TRUE(SceneClipboard::put("#VRML V2.0 utf8\n"
                                    "Appearance { material Material { diffuseColor 1 0 0 } }\n"
                                    "Appearance { material Material { diffuseColor 0 1 0 } }\n"));
    TreeItem *slot = field(itemAt(d, {0}), "appearance");
    ASSERT_TRUE(slot && slot->GetChild(0));
    select(slot->GetChild(0));
    ASSERT_TRUE(canRun(d, CmdEditPaste));
    run(d, CmdEditPaste);
    EXPECT_EQ(slot->ChildCount(), 1);
    const QByteArray after = saved(d);
    EXPECT_TRUE(after.contains("diffuseColor 0 1 0")) << after.constData();
    EXPECT_FALSE(after.contains("diffuseColor 1 0 0")) << after.constData();
    undo(d);
    EXPECT_EQ(difference(saved(d), before), "");
}

TEST_F(UndoTest, DeletingADefNodeThenUndoBringsBackEveryUse)
{
    // Delete and Cut of the node that holds the DEF while others USE it.
    for (Edit e : {Edit::Delete, Edit::Cut}) {
        QbBuildDoc *d = openWorld(kSharedWorld);
        ASSERT_TRUE(d);
        const QByteArray before = saved(d);
        TreeItem *ball = field(itemAt(d, {2}), "children")->GetChild(0);
        ASSERT_EQ(ball->label, QStringLiteral("Ball"));
        ASSERT_TRUE(apply(d, e, ball));
        EXPECT_FALSE(saved(d).contains("USE Ball"));
        undo(d);
        const QByteArray after = saved(d);
        EXPECT_EQ(after.count("USE Ball"), 2) << after.constData();
        EXPECT_EQ(difference(after, before), "") << nameOf(e);
        // The USE items stand again and hold the shared node.
        TreeItem *pair = field(itemAt(d, {3}), "children");
        ASSERT_TRUE(pair && pair->GetChild(0));
        EXPECT_TRUE(pair->GetChild(0)->IsType(TypeUse));
        EXPECT_EQ(pair->GetChild(0)->GetNode(), SoNode::getByName("Ball"));
        d->OnCloseDocument();
    }
}

// ROUTEs in every form a world may hold them: names DEFined twice, ROUTEs
// inside a Transform and a PROTO body, ROUTEs naming a missing node or
// field, two ROUTEs into one interpolator.
const char kRouteWorld[] =
    "PROTO Spin [ exposedField SFTime cycle 2 ] { DEF X Transform { children [ DEF T TimeSensor { cycleInterval IS cycle }"
    " DEF I OrientationInterpolator { key [ 0 1 ] keyValue [ 0 1 0 0, 0 1 0 3 ] } ]"
    " ROUTE T.fraction_changed TO I.set_fraction ROUTE I.value_changed TO X.set_rotation } }\n"
    "DEF Clock TimeSensor { loop TRUE }\n"
    "DEF Mover PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 1 0 0 ] }\n"
    "DEF Eye Transform { children [ DEF Mover PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 2 0 0 ] }"
    " DEF Inner Transform { children [ DEF Ball Shape { geometry Sphere { } } ] }"
    " ROUTE Clock.fraction_changed TO Mover.set_fraction ROUTE Mover.value_changed TO Inner.set_translation ] }\n"
    "DEF Eye Transform { children [ USE Ball ] }\n"
    "DEF Clock2 TimeSensor { }\n"
    "Spin { cycle 3 }\n"
    "ROUTE Clock.fraction_changed TO Mover.set_fraction\n"
    "ROUTE Clock2.fraction_changed TO Mover.set_fraction\n"
    "ROUTE Mover.value_changed TO Eye.set_translation\n"
    "ROUTE Mover.value_changed TO Inner.set_translation\n"
    "DEF Late Transform { }\n"
    "ROUTE Mover.value_changed TO Late.set_translation\n"
    "ROUTE Missing.value_changed TO Eye.set_translation\n"
    "ROUTE Clock.nothing TO Mover.set_fraction\n"
    "DEF Clock TimeSensor { }\n"
    "ROUTE Clock.fraction_changed TO Clock2.set_startTime\n";

TEST_F(UndoTest, SeededRunsOfTwentyEditsUndoneGiveBackEachWorldBefore)
{
    // Seed 60 once left a USE item behind whose node had no item of its own;
    // seed 77 deletes a PROTO pasted into a PROTO body.
    const std::vector<std::pair<const char *, unsigned>> runs = {
        {kSharedWorld, 1}, {kSharedWorld, 2}, {kSharedWorld, 3},  {kSharedWorld, 4},  {kSharedWorld, 5},
        {kSharedWorld, 6}, {kSharedWorld, 7}, {kSharedWorld, 8},  {kSharedWorld, 9},  {kSharedWorld, 10},
        {kSharedWorld, 11}, {kSharedWorld, 12}, {kSharedWorld, 60}, {kSharedWorld, 77}, {kRouteWorld, 91}};
    for (const auto &[world, seed] : runs) {
        QbBuildDoc *d = openWorld(world);
        ASSERT_TRUE(d);
        std::mt19937 random(seed);
        std::vector<QByteArray> worlds, shapes;
        std::vector<std::string> done;
        const Edit kinds[] = {Edit::Delete, Edit::Cut, Edit::Paste, Edit::Insert, Edit::GeometryOk, Edit::UseEdit};
        for (int attempts = 0; worlds.size() < 20 && attempts < 400; attempts++) {
            const Edit e = kinds[random() % 6];
            const std::vector<TreeItem *> places =
                e == Edit::Insert || e == Edit::Paste ? targets(d) : nodeItems(d);
            if (places.empty())
                continue;
            TreeItem *target = places[random() % places.size()];
            const int insert = kInserts[random() % (sizeof kInserts / sizeof kInserts[0])];
            const QByteArray before = saved(d), shapeBefore = shape(d);
            const std::string what = std::string(nameOf(e)) + " at " + target->label.toStdString() +
                                     (e == Edit::Insert ? " command " + std::to_string(insert) : std::string());
            if (apply(d, e, target, insert)) {
                worlds.push_back(before);
                shapes.push_back(shapeBefore);
                done.push_back(what);
            } else {
                ASSERT_EQ(difference(saved(d), before), "") << "seed " << seed << ": " << what << " changed without a record";
            }
        }
        ASSERT_EQ(worlds.size(), 20u) << "seed " << seed;
        while (!worlds.empty()) {
            undo(d);
            ASSERT_EQ(difference(saved(d), worlds.back()), "") << "seed " << seed << ": undo of " << done.back();
            ASSERT_EQ(difference(shape(d), shapes.back()), "") << "seed " << seed << ": tree after undo of " << done.back();
            worlds.pop_back();
            shapes.pop_back();
            done.pop_back();
        }
        EXPECT_FALSE(canRun(d, CmdEditUndo));
        d->OnCloseDocument();
    }
}

// The places of items past 32,767 children: paste, insert, delete and a
// geometry editor's OK at the end of 40,000 Transforms.
TEST_F(UndoTest, UndoWorksAmongFortyThousandTransforms)
{
    QByteArray body;
    body.reserve(40000 * 40);
    for (int i = 0; i < 39999; i++)
        body += "Transform { translation " + QByteArray::number(i) + " 0 0 }\n";
    body += "DEF Last Transform { children Shape { geometry ElevationGrid { xDimension 2 zDimension 2"
            " height [ 0 0 0 0 ] } } }\n";
    QbBuildDoc *d = openWorld(body, QStringLiteral("big.wrl"));
    ASSERT_TRUE(d);
    ASSERT_EQ(rootItem(d)->ChildCount(), 40000);
    const QByteArray before = saved(d);
    TreeItem *last = itemAt(d, {39999});
    ASSERT_EQ(last->label, QStringLiteral("Last"));
    TreeItem *grid = field(field(last, "children")->GetChild(0), "geometry")->GetChild(0);
    ASSERT_TRUE(grid && grid->IsType(TypeElevationGrid));
    struct Case {
        Edit edit;
        std::initializer_list<int> path;
        int insert;
    };
    const Case cases[] = {{Edit::Paste, {35000}, 0},   {Edit::Paste, {39999}, 0},      {Edit::Delete, {39998}, 0},
                          {Edit::Cut, {39999}, 0},     {Edit::Insert, {39000}, CmdInsertBox},
                          {Edit::Delete, {33000}, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.edit)) + " at " + std::to_string(*c.path.begin()));
        ASSERT_TRUE(apply(d, c.edit, itemAt(d, c.path), c.insert));
        undo(d);
        EXPECT_EQ(rootItem(d)->ChildCount(), 40000);
        EXPECT_EQ(difference(saved(d), before), "");
    }
    grid = field(field(itemAt(d, {39999}), "children")->GetChild(0), "geometry")->GetChild(0);
    ASSERT_TRUE(apply(d, Edit::GeometryOk, grid));
    undo(d);
    EXPECT_EQ(difference(saved(d), before), "");
}

// A removed TimeSensor that Undo could bring back moves nothing: its ROUTEs
// carry nothing and its clock is held; Undo connects them again.
TEST_F(UndoTest, ARemovedTimerTakesNoPartInTheWorldUntilUndo)
{
    QbBuildDoc *d = openWorld("DEF Box Transform { children Shape { geometry Box { } } }\n"
                              "DEF Clock TimeSensor { loop TRUE }\n"
                              "DEF Mover PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 10 0 0 ] }\n"
                              "ROUTE Clock.fraction_changed TO Mover.set_fraction\n"
                              "ROUTE Mover.value_changed TO Box.set_translation\n");
    ASSERT_TRUE(d);
    auto *clock = static_cast<MwTimeSensor *>(SoNode::getByName("Clock"));
    auto *box = SoNode::getByName("Box");
    ASSERT_TRUE(clock && box);
    auto *translation = static_cast<SoSFVec3f *>(box->getField("translation"));
    ASSERT_TRUE(translation);
    d->OnTestMode();
    // Running: the box moves with the clock.
    ASSERT_TRUE(pumpUntil([&] { return translation->getValue()[0] > 0.0f; }));

    select(itemAt(d, {1}));
    d->DeleteSelection();
    EXPECT_TRUE(clock->isHeld());
    // An event of the removed timer reaches nothing.
    const SbVec3f at = translation->getValue();
    clock->fraction_changed.setValue(at[0] > 5.0f ? 0.1f : 0.9f);
    SoDB::getSensorManager()->processDelayQueue(TRUE);
    SoDB::getSensorManager()->processDelayQueue(TRUE);
    EXPECT_EQ(translation->getValue(), at);

    undo(d);
    EXPECT_FALSE(clock->isHeld());
    clock->fraction_changed.setValue(at[0] > 5.0f ? 0.1f : 0.9f);
    ASSERT_TRUE(pumpUntil([&] { return translation->getValue() != at; }));
    d->OnTestMode();
}

// Removed sensors and media send nothing while Undo could bring them back,
// and send again once it has; a removed clip that plays through the fallback
// player (its sound is not a WAV file) is held, and plays on after Undo.
TEST_F(UndoTest, RemovedSensorsAndMediaTakeNoPartUntilUndo)
{
    struct Case {
        const char *node;
        std::vector<const char *> fields;   // from the top-level item down to the node's item
        bool plays = false;                 // S plays tune.nut from the start of the test
    };
    const Case cases[] = {
        {"DEF S TouchSensor { }", {}},
        {"DEF S ProximitySensor { size 1 1 1 }", {}},
        {"DEF S VisibilitySensor { }", {}},
        {"DEF S PlaneSensor { }", {}},
        {"DEF S CylinderSensor { }", {}},
        {"DEF S SphereSensor { }", {}},
        {"Sound { source DEF S AudioClip { } }", {"source"}},
        {"Sound { source DEF S AudioClip { url \"tune.nut\" startTime 1 } }", {"source"}, true},
        {"Shape { appearance Appearance { texture DEF S MovieTexture { } } }", {"appearance", "texture"}},
        {"Transform { children DEF S TouchSensor { } }", {"children"}},
    };
    // A minute of sound: it does not end while a test runs.
    mediatest::MovieSpec tune;
    tune.frames = 0;
    tune.audioSeconds = 60;
    ASSERT_TRUE(mediatest::writeMovie(dir.filePath(QStringLiteral("tune.nut")).toStdString(), tune));
    const CMciPlayer &player = CMciPlayer::Global();
    for (const Case &c : cases) {
        for (Edit e : {Edit::Delete, Edit::Cut}) {
            SCOPED_TRACE(std::string(nameOf(e)) + " of " + c.node);
            QbBuildDoc *d = openWorld(QByteArray("DEF Target TimeSensor { loop FALSE enabled FALSE }\n") + c.node +
                                      "\nROUTE S.isActive TO Target.set_loop\n");
            ASSERT_TRUE(d);
            SoNode *sensor = SoNode::getByName("S");
            ASSERT_TRUE(sensor);
            sensor->ref();
            auto *active = static_cast<SoSFBool *>(sensor->getField("isActive"));
            auto *loop = static_cast<SoSFBool *>(SoNode::getByName("Target")->getField("loop"));
            const MciClip *clip = c.plays ? static_cast<MwAudioClip *>(sensor) : nullptr;
            auto plays = [&] { return player.Clip() == clip && player.IsOpen() && !player.IsPaused(); };
            if (c.plays)
                MwAudioClip::requestSound();   // opened by test mode, as in the program
            d->OnTestMode();
            SoDB::getSensorManager()->processDelayQueue(TRUE);
            if (c.plays) {
                ASSERT_TRUE(pumpUntil(plays)) << "never played";
                loop->setValue(FALSE);
            }
            TreeItem *item = itemAt(d, {1});
            for (const char *name : c.fields)
                item = field(item, name)->GetChild(0);
            ASSERT_EQ(item->GetNode(), sensor);
            ASSERT_TRUE(apply(d, e, item));
            active->setValue(TRUE);
            SoDB::getSensorManager()->processDelayQueue(TRUE);
            EXPECT_FALSE(loop->getValue()) << "sent while removed";
            if (c.plays)
                EXPECT_TRUE(pumpUntil([&] { return player.Clip() == clip && player.IsPaused(); }))
                    << "plays on while removed";
            undo(d);
            active->setValue(FALSE);
            active->setValue(TRUE);
            SoDB::getSensorManager()->processDelayQueue(TRUE);
            EXPECT_TRUE(loop->getValue()) << "silent after Undo";
            if (c.plays)
                EXPECT_TRUE(pumpUntil(plays)) << "does not play on after Undo";
            d->OnTestMode();
            sensor->unref();
            d->OnCloseDocument();
        }
    }
}

// Leaving test mode puts every field back as it was before the run, also
// where a ROUTE into it let go during the run: its node or either end
// deleted, and maybe brought back by Undo while the world ran.
TEST_F(UndoTest, LeavingTestModeRestoresFieldsWhoseRoutesWereCutDuringTheRun)
{
    struct Case {
        const char *deleted;
        int place;   // of the deleted item under the root
        bool undoWhileRunning;
    };
    const Case cases[] = {{"the timer", 1, false},  {"the timer", 1, true},  {"the interpolator", 2, false},
                          {"the interpolator", 2, true}, {"the ROUTE", 4, false}, {"the ROUTE", 4, true},
                          {"the moved Transform", 0, false}, {"the moved Transform", 0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("deleted ") + c.deleted + (c.undoWhileRunning ? ", undone" : ""));
        QbBuildDoc *d = openWorld("DEF Box Transform { translation 0 2 0 children Shape { geometry Box { } } }\n"
                                  "DEF Clock TimeSensor { loop TRUE }\n"
                                  "DEF Mover PositionInterpolator { key [ 0 1 ] keyValue [ 1 0 0, 10 0 0 ] }\n"
                                  "ROUTE Clock.fraction_changed TO Mover.set_fraction\n"
                                  "ROUTE Mover.value_changed TO Box.set_translation\n");
        ASSERT_TRUE(d);
        auto *box = SoNode::getByName("Box");
        ASSERT_TRUE(box);
        box->ref();
        auto *translation = static_cast<SoSFVec3f *>(box->getField("translation"));
        d->OnTestMode();
        ASSERT_TRUE(pumpUntil([&] { return translation->getValue()[0] > 0.0f; }));
        select(itemAt(d, {c.place}));
        d->DeleteSelection();
        if (c.undoWhileRunning)
            undo(d);
        d->OnTestMode();
        SoDB::getSensorManager()->processDelayQueue(TRUE);
        EXPECT_EQ(translation->getValue(), SbVec3f(0, 2, 0));
        box->unref();
        d->OnCloseDocument();
    }
}

}  // namespace
