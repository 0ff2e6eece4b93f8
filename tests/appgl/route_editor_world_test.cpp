// The Route Editor in the editor on the test run's display: two ROUTEs made
// with it from Insert ROUTE drive a Box in test mode, and the saved world
// keeps them.
#include "core/MwRoute.h"
#include "nodes/MwTransform.h"
#include "platform/Commands.h"
#include "res/CommandIds.h"
#include "tests/appgl/AppWindowTest.h"
#include "dialogs/RouteEditorDlg.h"
#include "tree/RouteItem.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"

#include <QComboBox>
#include <QListWidget>

#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>

namespace {

using namespace qbtest;

// Builds a moving world through the editor's own commands and checks it twice, live and after a
// reload. The opened text holds a timer, an interpolator and a Transform with nothing joining
// them. Each pass of the loop inserts a ROUTE item, then opens its modal editor, where a handler
// set beforehand fills in the two ends. Since no other link exists, the Transform's translation
// can change only if both ROUTEs carry events.
SoNode *named(SoNode *root, const char *name)
{
    SoSearchAction search;
    search.setName(SbName(name));
    // Searches the children a normal traversal would skip too, such as those a switch leaves out.
    search.setSearchingAll(TRUE);
    search.apply(root);
    // The path belongs to the search action and goes with it; the node returned lives only as long
    // as its world holds it.
    return search.getPath() ? search.getPath()->getTail() : nullptr;
}

// As the user picks them: the FROM node and event, the TO node and event.
void chooseRoute(RouteEditorDlg *dlg, const char *from, const char *out, const char *to, const char *in)
{
    const auto pick = [](QComboBox *box, const char *text) {
        // A name that is missing gives index -1, which leaves the box with no choice.
        box->setCurrentIndex(box->findText(QString::fromLatin1(text)));
        // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is emitted
        // by hand.
        emit box->activated(box->currentIndex());
    };
    const auto choose = [](QListWidget *list, const char *text) {
        const auto found = list->findItems(QString::fromLatin1(text), Qt::MatchExactly);
        if (!found.isEmpty())
            list->setCurrentItem(found.first());
    };
    // Each node is picked before its field, because choose finds only what the list already holds.
    pick(dlg->FromNodeBox(), from);
    choose(dlg->FromFieldList(), out);
    pick(dlg->ToNodeBox(), to);
    choose(dlg->ToFieldList(), in);
}

class RouteEditorWorld : public AppWindowTest {};

TEST_F(RouteEditorWorld, RoutesMadeInTheEditorMoveTheBoxInTestModeAndAreSaved)
{
    // One cycle takes x from 0 to 4 in 2 seconds, so x passes the 0.1 waited for below at fraction
    // 0.025, about 0.05 seconds in.
    QbBuildDoc *doc = openWorld(write(QStringLiteral("clock.wrl"),
                                      "#VRML V2.0 utf8\n"
                                      "DEF T Transform { children Shape { geometry Box { } } }\n"
                                      "DEF Clock TimeSensor { cycleInterval 2 loop TRUE }\n"
                                      "DEF Mover PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 4 0 0 ] }\n"));
    ASSERT_TRUE(doc);
    TreeView *tree = doc->objectTree();
    tree->FinishAttach();
    // The first ROUTE is inserted with the world's root selected: it goes
    // last, after the nodes, and its editor lists every DEF node. The second
    // goes right after the selected last item.
    const struct {
        bool rootSelected;
        const char *from, *out, *to, *in;
    } routes[] = {{true, "Clock", "fraction_changed", "Mover", "set_fraction"},
                  {false, "Mover", "value_changed", "T", "set_translation"}};
    // In the second pass the root's last child is the ROUTE made in the first.
    for (const auto &r : routes) {
        TreeItem *root = tree->root();
        (r.rootSelected ? root : root->GetChild(root->ChildCount() - 1))->Select();
        ASSERT_TRUE(CommandRouter::instance().update(CmdInsertRoute).enabled());
        CommandRouter::instance().execute(CmdInsertRoute);
        auto *item = dynamic_cast<RouteItem *>(tree->GetSelectedItem());
        ASSERT_TRUE(item) << "no new ROUTE item";
        EXPECT_EQ(root->GetChild(root->ChildCount() - 1), item) << "the ROUTE is not the world's last item";
        EXPECT_EQ(doc->root()->getChild(doc->root()->getNumChildren() - 1), item->GetNode())
            << "the ROUTE is not the world's last node";
        QStringList listed;
        // Set before Edit, which runs the dialog. A failed ASSERT_TRUE in here leaves only the
        // lambda, so listed stays empty and the check after Edit fails as well.
        ui->modalHandler = [&](QDialog *d) {
            auto *dlg = dynamic_cast<RouteEditorDlg *>(d);
            ASSERT_TRUE(dlg);
            for (int i = 0; i < dlg->FromNodeBox()->count(); ++i)
                listed << dlg->FromNodeBox()->itemText(i);
            chooseRoute(dlg, r.from, r.out, r.to, r.in);
            dlg->accept();
        };
        item->Edit();
        EXPECT_TRUE(listed.contains(QLatin1String("Clock")) && listed.contains(QLatin1String("Mover")) &&
                    listed.contains(QLatin1String("T")))
            << listed.join(QLatin1Char(' ')).toStdString();
        ASSERT_TRUE(item->GetRoute()->getToNode()) << r.from << " -> " << r.to;
    }
    // The handler refers to variables of the loop body that are now gone.
    ui->modalHandler = nullptr;

    // The cast is unchecked and relies on T being the Transform in the text above.
    auto *t = static_cast<MwTransform *>(named(doc->root(), "T"));
    ASSERT_TRUE(t);
    CommandRouter::instance().execute(CmdTestMode);
    EXPECT_TRUE(pumpUntil([&] { return t->translation.getValue()[0] > 0.1f; })) << "the Box did not move";
    CommandRouter::instance().execute(CmdTestMode);

    const QString saved = dir.filePath(QStringLiteral("saved.wrl"));
    ASSERT_TRUE(doc->OnSaveDocument(saved));
    QbBuildDoc *again = openWorld(saved);
    ASSERT_TRUE(again);
    auto *moved = static_cast<MwTransform *>(named(again->root(), "T"));
    // A different node shows that the wait below watches the loaded world, not the first one.
    ASSERT_TRUE(moved && moved != t);
    CommandRouter::instance().execute(CmdTestMode);
    EXPECT_TRUE(pumpUntil([&] { return moved->translation.getValue()[0] > 0.1f; }))
        << "the saved world's ROUTEs do not move the Box";
    CommandRouter::instance().execute(CmdTestMode);
}

}  // namespace
