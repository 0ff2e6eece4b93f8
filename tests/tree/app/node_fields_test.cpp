// Nodes put into and taken out of single- and multiple-node fields from the
// object tree pane, in the world and in a PROTO body: a row clicked, then an
// Insert command or the Delete key. The world changes where the user
// pointed, every instance of the PROTO draws the changed body and keeps its
// own values, the scene library's own reader reads the result, and one Undo
// gives back exactly the world and the tree there were before.
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "core/MwProto.h"
#include "core/MwProtoInstance.h"
#include "core/MwRuntime.h"
#include "platform/Commands.h"
#include "res/CommandIds.h"
#include "tests/app/WorldEditFixture.h"
#include "tree/ObjectTreeWidget.h"
#include "tree/QtTreeControl.h"

namespace {

const char kWorld[] =
    "DEF Box1 Transform { children [\n"
    "  DEF First Shape { appearance Appearance { material DEF Red Material { diffuseColor 1 0 0 } } geometry Box { } }\n"
    "  DEF Last Shape { geometry Sphere { } }\n"
    "] }\n"
    "PROTO Lamp [ field SFColor tint 1 1 1 ] {\n"
    "  DEF Holder Group { children [\n"
    "    DEF Bulb Shape { appearance Appearance { material DEF Glow Material { emissiveColor IS tint } } }\n"
    "  ] }\n"
    "  DEF Spare WorldInfo { }\n"
    "}\n"
    "DEF L1 Lamp { tint 0 1 0 }\n"
    "DEF L2 Lamp { }\n";

enum Action { Insert, Delete };

struct Case {
    const char *what;
    const char *node;     // DEF name of the node whose item (or field item) is clicked
    const char *field;    // the field item under it, or null for the node item
    bool inBody;          // the item inside the PROTO body, not the instance's copy
    Action action;
    int command;          // for Insert
    // Texts the world then holds in this order (a removed node's text is
    // gone: `gone`).
    std::vector<const char *> order;
    const char *gone;
};

const Case kCases[] = {
    {"add to an MFNode field", "Box1", "children", false, Insert, CmdInsertGroup,
     {"DEF First Shape", "DEF Last Shape", "Group", "PROTO Lamp"}, nullptr},
    {"insert after a node in an MFNode field", "First", nullptr, false, Insert, CmdInsertSwitch,
     {"DEF First Shape", "Switch", "DEF Last Shape"}, nullptr},
    {"fill an empty SFNode field", "Last", "appearance", false, Insert, CmdInsertAppearance,
     {"DEF Last Shape", "Appearance", "Sphere", "PROTO Lamp"}, nullptr},
    {"replace the node of an SFNode field", "Red", nullptr, false, Insert, 0, {"DEF First Shape", "Material", "Box"},
     nullptr},
    {"remove from an SFNode field", "Red", nullptr, false, Delete, 0, {"DEF First Shape", "Box"}, "DEF Red"},
    {"remove from an MFNode field", "First", nullptr, false, Delete, 0, {"DEF Box1", "DEF Last Shape"},
     "DEF First"},
    {"add to an MFNode field of a PROTO body", "Holder", "children", true, Insert, CmdInsertTransform,
     {"PROTO Lamp", "DEF Bulb Shape", "Transform", "DEF Spare"}, nullptr},
    {"replace the node of an SFNode field in a PROTO body", "Glow", nullptr, true, Insert, 0,
     {"PROTO Lamp", "DEF Bulb Shape", "Material", "DEF Spare"}, nullptr},
    {"remove from an MFNode field of a PROTO body", "Bulb", nullptr, true, Delete, 0,
     {"PROTO Lamp", "DEF Holder Group", "DEF Spare"}, "DEF Bulb"},
    {"remove a top-level body node", "Spare", nullptr, true, Delete, 0, {"PROTO Lamp", "DEF Holder"},
     "DEF Spare"},
};

// The class and DEF name of every node below each of `nodes`, in scene order.
QString nodesBelow(const std::vector<SoNode *> &nodes)
{
    QStringList out;
    for (SoNode *n : nodes) {
        SoSearchAction all;
        all.setType(SoNode::getClassTypeId());
        all.setInterest(SoSearchAction::ALL);
        all.setSearchingAll(TRUE);
        all.apply(n);
        for (int i = 0; i < all.getPaths().getLength(); i++) {
            const SoNode *n = all.getPaths()[i]->getTail();
            out << QLatin1String(n->getTypeId().getName().getString()) + QLatin1Char(':') +
                       QLatin1String(n->getName().getString());
        }
    }
    return out.join(QLatin1Char(' '));
}

// Every instance of the world's PROTO draws a copy of its body as it is now.
void expectInstancesFollowTheBody()
{
    auto *lamp = static_cast<MwProtoInstance *>(SoNode::getByName("L1"));
    ASSERT_TRUE(lamp && lamp->isOfType(MwProtoInstance::getClassTypeId()));
    MwProto *proto = lamp->proto;
    ASSERT_TRUE(proto);
    std::vector<SoNode *> body;
    for (int i = 0; i < proto->body.getLength(); i++)
        body.push_back(proto->body[i]);
    ASSERT_EQ(proto->instances.size(), 2u);
    for (MwProtoInstance *instance : proto->instances) {
        std::vector<SoNode *> copy;
        for (int i = 0; i < instance->getNumChildren(); i++)
            copy.push_back(instance->getChild(i));
        EXPECT_EQ(nodesBelow(copy).toStdString(), nodesBelow(body).toStdString()) << instance->getName().getString();
    }
}

// Every item of the tree below `item` with its depth, in tree order.
void describe(TreeItem *item, int depth, QStringList &out)
{
    out << QString(depth, QLatin1Char(' ')) + item->label;
    for (TreeItem *c : item->children)
        describe(c, depth + 1, out);
}

class TreeNodeFields : public WorldEditTest {
protected:
    // The world as the document saves it.
    QByteArray worldText(QbBuildDoc *doc, const QString &name)
    {
        const QString path = dir.filePath(name);
        std::vector<SoNode *> nodes;
        for (int i = 0; i < doc->root()->getNumChildren(); i++)
            nodes.push_back(doc->root()->getChild(i));
        EXPECT_TRUE(MwRuntime::writeFile(QFile::encodeName(path).constData(), "#VRML V2.0 utf8\n", nodes.data(),
                                         int(nodes.size())));
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList treeText(QbBuildDoc *doc)
    {
        QStringList out;
        describe(rootItem(doc), 0, out);
        return out;
    }
    // The item of the node of that DEF name: the one in the PROTO body or the
    // one elsewhere.
    static TreeItem *itemOf(QbBuildDoc *doc, const char *name, bool inBody)
    {
        TreeItem *found = nullptr;
        std::vector<TreeItem *> todo{rootItem(doc)};
        while (!todo.empty() && !found) {
            TreeItem *item = todo.back();
            todo.pop_back();
            SoNode *n = item->GetNode();
            if (!IsFieldTypeCode(item->typeCode) && n && n->getName() == name && item->HasAncestorOfType(TypeProto) == inBody)
                found = item;
            for (TreeItem *c : item->children)
                todo.push_back(c);
        }
        return found;
    }
    // A click on the item's row in the tree pane.
    void clickRow(QbBuildDoc *doc, TreeItem *item)
    {
        auto *w = qobject_cast<ObjectTreeWidget *>(doc->GetTreeView());
        ASSERT_TRUE(w);
        QWidget *window = w->window();
        if (!window->isVisible()) {
            window->resize(1400, 900);   // the deepest rows in sight
            window->show();
        }
        item->Select();   // its branch open, its row made
        rootItem(doc)->Select();
        const QModelIndex row = QtTreeControl::of(w)->indexOf(item->treeHandle);
        ASSERT_TRUE(row.isValid());
        w->scrollTo(row);
        ASSERT_TRUE(pumpUntil([w, row] { return w->viewport()->rect().contains(w->visualRect(row)); }));
        QTest::mouseClick(w->viewport(), Qt::LeftButton, Qt::NoModifier, w->visualRect(row).center());
        ASSERT_TRUE(item->selected) << item->label.toStdString();
    }
};

TEST_F(TreeNodeFields, InsertAndDeleteFromTheTreeAndUndoGivesTheWorldBack)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        QbBuildDoc *doc = openWorld(kWorld);
        ASSERT_TRUE(doc);
        const QByteArray before = worldText(doc, QStringLiteral("before.wrl"));
        const QStringList treeBefore = treeText(doc);
        TreeItem *item = itemOf(doc, c.node, c.inBody);
        ASSERT_TRUE(item);
        if (c.field)
            item = field(item, c.field);
        else if (c.action == Insert && c.command == 0)
            item = item->parent;   // the SFNode field item that holds the node
        ASSERT_TRUE(item);
        clickRow(doc, item);
        int command = c.command;
        if (command == 0 && c.action == Insert)
            command = item->fieldName == QLatin1String("material") ? CmdInsertMaterial : 0;
        if (c.action == Insert) {
            ASSERT_TRUE(canRun(doc, command));
            CommandRouter::instance().execute(command);
        } else {
            QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QApplication::sendEvent(doc->GetTreeView(), &del);
        }
        const QByteArray after = worldText(doc, QStringLiteral("after.wrl"));
        ASSERT_NE(after, before);
        expectInstancesFollowTheBody();
        EXPECT_GT(after.indexOf("tint 0 1 0", after.indexOf("DEF L1 Lamp")), 0) << "L1 keeps its tint";
        qsizetype at = 0;
        for (const char *text : c.order) {
            const qsizetype next = after.indexOf(text, at);
            EXPECT_GE(next, 0) << text << " not in its place in\n" << after.constData();
            at = next < 0 ? at : next;
        }
        // A removed node, or the one a new node replaced, is gone.
        const QByteArray gone = c.gone ? QByteArray(c.gone)
                                : c.command == 0 ? QByteArray("DEF ") + c.node : QByteArray();
        if (!gone.isEmpty()) {
            EXPECT_FALSE(after.contains(gone)) << after.constData();
        }
        QProcess check;
        check.start(QStringLiteral(QB_VRML_CHECK), {QStringLiteral("--dump"), dir.filePath(QStringLiteral("after.wrl"))});
        ASSERT_TRUE(check.waitForFinished(30000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().constData();

        ASSERT_TRUE(canRun(doc, CmdEditUndo));
        CommandRouter::instance().execute(CmdEditUndo);
        EXPECT_EQ(worldText(doc, QStringLiteral("undone.wrl")).toStdString(), before.toStdString());
        expectInstancesFollowTheBody();
        EXPECT_EQ(treeText(doc), treeBefore);
        EXPECT_FALSE(canRun(doc, CmdEditUndo));
        doc->setModifiedFlag(false);
        doc->OnCloseDocument();
    }
}

// Hide takes a node out of its place in the world (in a PROTO body, out of
// every instance too) and Show puts it back; the world saved meanwhile still
// holds it, and after Show it is the world there was before.
TEST_F(TreeNodeFields, HideAndShowInNodeFieldsAndAPrototypeBody)
{
    const struct {
        const char *what, *node;
        bool inBody;
    } cases[] = {
        {"a node of an SFNode field", "Red", false},
        {"a node of an SFNode field in a PROTO body", "Glow", true},
        {"a node of an MFNode field in a PROTO body", "Bulb", true},
        {"a top-level body node", "Spare", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QbBuildDoc *doc = openWorld(kWorld);
        ASSERT_TRUE(doc);
        const QByteArray before = worldText(doc, QStringLiteral("before.wrl"));
        TreeItem *item = itemOf(doc, c.node, c.inBody);
        ASSERT_TRUE(item);
        SoNode *node = item->GetNode();
        clickRow(doc, item);
        ASSERT_TRUE(canRun(doc, CmdHideItem));
        CommandRouter::instance().execute(CmdHideItem);
        EXPECT_FALSE(item->visible);
        EXPECT_FALSE(worldText(doc, QStringLiteral("hidden.wrl")).contains(QByteArray("DEF ") + c.node));
        if (c.inBody) {
            for (MwProtoInstance *instance : static_cast<MwProtoInstance *>(SoNode::getByName("L1"))->proto->instances)
                EXPECT_FALSE(nodesBelow({instance}).contains(QLatin1String(c.node))) << "an instance still draws it";
        }

        const QString saved = dir.filePath(QStringLiteral("saved.wrl"));
        ASSERT_TRUE(doc->OnSaveDocument(saved));
        QFile f(saved);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The document's save adds its comment lines to the header.
        const QByteArray text = f.readAll();
        EXPECT_EQ(text.mid(text.indexOf("DEF Box1")).toStdString(), before.mid(before.indexOf("DEF Box1")).toStdString());
        QProcess check;
        check.start(QStringLiteral(QB_VRML_CHECK), {QStringLiteral("--dump"), saved});
        ASSERT_TRUE(check.waitForFinished(30000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().constData();
        EXPECT_FALSE(item->visible) << "still hidden after the save";

        ASSERT_TRUE(canRun(doc, CmdShowItem));
        CommandRouter::instance().execute(CmdShowItem);
        EXPECT_TRUE(item->visible);
        EXPECT_EQ(item->GetNode(), node);
        EXPECT_EQ(worldText(doc, QStringLiteral("shown.wrl")).toStdString(), before.toStdString());
        expectInstancesFollowTheBody();
        doc->setModifiedFlag(false);
        doc->OnCloseDocument();
    }
}

}  // namespace
