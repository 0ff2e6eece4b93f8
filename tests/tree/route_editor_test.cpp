// The Route Editor on ROUTE items of a built tree, driven without running it.

#include "tests/tree/TreeFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "core/MwDataLink.h"
#include "core/MwRoute.h"
#include "core/MwRuntime.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"
#include "dialogs/RouteEditorDlg.h"
#include "tree/RouteItem.h"

namespace {

// The order of the children counts. The two nodes named Dup are children 3 and 4, the ROUTE is
// child 5, and Late at 6 stands behind it, so the editor of this route must not offer it.
const char *kWorld = "DEF Clock TimeSensor { }"
                     " DEF Mover PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 1 0 0 ] }"
                     " DEF T Transform { children Shape { geometry Box { } } }"
                     " DEF Dup Group { } DEF Dup TimeSensor { }"
                     " ROUTE Clock.fraction_changed TO Mover.set_fraction"
                     " DEF Late Group { }";

QStringList texts(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); i++)
        out << box->itemText(i);
    return out;
}

QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); i++)
        out << list->item(i)->text();
    return out;
}

// Without a current row this gives an empty string, so a missing selection fails the comparison
// instead of dereferencing null.
QString current(const QListWidget *list) { return list->currentItem() ? list->currentItem()->text() : QString(); }

// Plays the user choosing an entry of a box or a list.
void choose(QComboBox *box, const QString &text)
{
    // findText stops at the first match, so a name listed twice gives its first row. A text that
    // is not listed gives -1, which clears the box without failing the test, unlike the overload
    // for lists.
    box->setCurrentIndex(box->findText(text));
    // Qt sends activated for a choice by the user and not for setCurrentIndex, so it is emitted by
    // hand.
    emit box->activated(box->currentIndex());
}

void choose(QListWidget *list, const QString &text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString();
    // setCurrentItem makes the list emit its own signals for the change of row, so nothing has to
    // be emitted here.
    list->setCurrentItem(found.first());
}

void pressOk(QDialog *dlg) { dlg->findChild<QPushButton *>(QStringLiteral("1"))->click(); }

// How often `route` stands in the incoming and outgoing lists of a node's
// entry for `field`.
int routeUses(SoNode *node, SoField *field, SoNode *route)
{
    // The node must already have a data link. A field without an entry in it has no routes and
    // counts as 0.
    MwFieldLink *e = MwRuntime::getDataLink(node)->findLinkByField(field);
    if (!e)
        return 0;
    int n = 0;
    // Each comparison adds 0 or 1, so a route entered twice gives 2 and fails the tests that
    // expect 1.
    for (int i = 0; i < e->incoming().getNum(); i++)
        n += e->incoming()[i] == route;
    for (int i = 0; i < e->outgoing().getNum(); i++)
        n += e->outgoing()[i] == route;
    return n;
}

// Tests build RouteEditorDlg on an item's route and the root node to look at its boxes directly,
// or call Edit and act as the user in ui.modalHandler to see what happens to the item and the
// route.
class RouteEditorTest : public TreeTest {
protected:
    RouteItem *routeItem()
    {
        // The search goes by the label of the route in kWorld, so it has to be made before a test
        // connects that route elsewhere.
        TreeItem *item = find(QStringLiteral("FROM Clock.fraction_changed TO Mover.set_fraction"));
        return item && item->IsType(TypeRoute) ? static_cast<RouteItem *>(item) : nullptr;
    }
    // A new route at the end of the world, as the Insert ROUTE command makes it.
    RouteItem *newRoute()
    {
        auto *item = new RouteItem(true);
        // As the last child, the new route has all the named nodes of the world before it, Late
        // included.
        view->root()->InsertChildItem(item, int(view->root()->children.size()));
        return item;
    }
    RecordingUi ui;
};

TEST_F(RouteEditorTest, ReadRouteIsPreselectedAndOnlyEarlierNamesAreListed)
{
    load(kWorld);
    RouteItem *item = routeItem();
    ASSERT_NE(item, nullptr);
    MwRoute *route = item->GetRoute();
    RouteEditorDlg dlg(nullptr, item->GetRoute(), item->GetRoot()->GetNode());
    // Later nodes are left out; a name borne twice is listed twice.
    const QStringList names{"Clock", "Dup", "Dup", "Mover", "T"};
    EXPECT_EQ(texts(dlg.FromNodeBox()), names);
    EXPECT_EQ(texts(dlg.ToNodeBox()), names);
    EXPECT_EQ(dlg.FromNodeBox()->currentText(), "Clock");
    EXPECT_EQ(dlg.ToNodeBox()->currentText(), "Mover");
    EXPECT_EQ(current(dlg.FromFieldList()), "fraction_changed");
    EXPECT_EQ(current(dlg.ToFieldList()), "set_fraction");
    EXPECT_EQ(dlg.RouteEdit()->text(), "Clock.fraction_changed TO Mover.set_fraction");

    // "&Apply" does nothing.
    SoField *toField = route->getToField();
    dlg.ApplyButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(route->getToField(), toField);
    EXPECT_EQ(QString(route->getText().getString()), "ROUTE Clock.fraction_changed TO Mover.set_fraction");

    // Either "Dup" entry picks the last node of that name.
    choose(dlg.FromNodeBox(), "Dup");
    // choose took the first of the two Dup rows, yet the node is child 4, the TimeSensor, and not
    // the Group at 3: the name is what counts, not the row.
    EXPECT_EQ(dlg.FromNode(), at({4})->GetNode());
    // A new FROM node clears the FROM event.
    EXPECT_EQ(dlg.RouteEdit()->text(), "Dup. TO Mover.set_fraction");
}

TEST_F(RouteEditorTest, NamedNodesOnlyAfterTheRouteListNothing)
{
    // The route is child 0 and both nodes it names follow it, so it has no named node before it to
    // offer.
    load("ROUTE A.fraction_changed TO B.set_fraction DEF A TimeSensor { }"
         " DEF B PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 1 0 0 ] }");
    auto *item = static_cast<RouteItem *>(at({0}));
    ASSERT_TRUE(item->IsType(TypeRoute));
    RouteEditorDlg dlg(nullptr, item->GetRoute(), item->GetRoot()->GetNode());
    EXPECT_EQ(dlg.FromNodeBox()->count(), 0);
    EXPECT_EQ(dlg.ToNodeBox()->count(), 0);
}

TEST_F(RouteEditorTest, EventListsOfATransform)
{
    load(kWorld);
    RouteEditorDlg dlg(nullptr, routeItem()->GetRoute(), routeItem()->GetRoot()->GetNode());
    choose(dlg.FromNodeBox(), "T");
    choose(dlg.ToNodeBox(), "T");
    const QStringList from = texts(dlg.FromFieldList());
    const QStringList to = texts(dlg.ToFieldList());
    // Each row pairs an event that must be listed with a name that must not be: an event of the
    // other direction such as set_translation among the sources, or a plain field such as
    // bboxSize, which is no event.
    struct Case {
        const QStringList &list;
        const char *listed;
        const char *absent;
    } cases[] = {
        {from, "translation_changed", "set_translation"},
        {from, "children_changed", "bboxSize"},
        {from, "scale_changed", "addChildren"},
        {to, "set_translation", "translation_changed"},
        {to, "addChildren", "bboxCenter"},
        {to, "removeChildren", "translation"},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(c.list.contains(c.listed)) << c.listed;
        EXPECT_FALSE(c.list.contains(c.absent)) << c.absent;
    }
    // As a target the exposedFields come first, then the eventIns.
    ASSERT_TRUE(to.first().startsWith("set_"));
    // The row of addChildren divides the list: rows before it must begin with set_ and the rows
    // from there on must not. If it were missing, indexOf would give -1 and the loop would fail at
    // row 0, which does begin with set_.
    const int firstEventIn = to.indexOf("addChildren");
    for (int i = 0; i < to.size(); i++)
        EXPECT_EQ(to[i].startsWith("set_"), i < firstEventIn) << to[i].toStdString();
}

TEST_F(RouteEditorTest, NewRouteStartsEmptyAndConnectsWhatIsChosen)
{
    load(kWorld);
    RouteItem *item = newRoute();
    MwRoute *route = item->GetRoute();
    RouteEditorDlg dlg(nullptr, item->GetRoute(), item->GetRoot()->GetNode());
    EXPECT_EQ(dlg.FromNodeBox()->currentIndex(), -1);
    EXPECT_EQ(dlg.ToNodeBox()->currentIndex(), -1);
    EXPECT_EQ(dlg.FromFieldList()->count(), 0);
    EXPECT_EQ(dlg.ToFieldList()->count(), 0);
    EXPECT_TRUE(texts(dlg.FromNodeBox()).contains("Late")) << "the new route stands last";

    pressOk(&dlg);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, "Failure To Connect Route");
    EXPECT_EQ(ui.messages[0].buttons, int(MsgOk));

    choose(dlg.FromNodeBox(), "Clock");
    choose(dlg.FromFieldList(), "fraction_changed");
    // The TO side is chosen twice, first T and then Mover, so the second choice has to replace
    // both the node and the event of the first.
    choose(dlg.ToNodeBox(), "T");
    choose(dlg.ToFieldList(), "set_translation");
    choose(dlg.ToNodeBox(), "Mover");
    choose(dlg.ToFieldList(), "set_fraction");
    EXPECT_EQ(dlg.RouteEdit()->text(), "Clock.fraction_changed TO Mover.set_fraction");
    pressOk(&dlg);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The one message is the earlier refusal, which was not cleared; the accepted OK adds none.
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(route->getFromNode(), dlg.FromNode());
    EXPECT_EQ(route->getToNode(), dlg.ToNode());
    ASSERT_NE(route->getToField(), nullptr);
    // The route must also be entered at the target's field, and once only, although the TO side
    // was chosen twice.
    EXPECT_EQ(routeUses(dlg.ToNode(), route->getToField(), route), 1);
}

TEST_F(RouteEditorTest, EditRelabelsTheItemWhateverTheAnswer)
{
    load(kWorld);
    RouteItem *item = newRoute();
    ui.modalHandler = [](QDialog *d) {
        auto *dlg = static_cast<RouteEditorDlg *>(d);
        choose(dlg->FromNodeBox(), "Clock");
        choose(dlg->FromFieldList(), "isActive");
        choose(dlg->ToNodeBox(), "T");
        choose(dlg->ToFieldList(), "set_translation");
        pressOk(dlg);
    };
    EXPECT_EQ(item->Edit(), 0);
    EXPECT_EQ(item->label, "FROM Clock.isActive TO T.set_translation");
    EXPECT_EQ(control.GetItemText(item->treeHandle), item->label);
    EXPECT_TRUE(host.modified);

    // Reset so that the next check shows what the cancelled Edit does by itself.
    host.modified = false;
    ui.modalHandler = nullptr;   // Cancel
    EXPECT_EQ(item->Edit(), 0);
    EXPECT_EQ(item->label, "FROM Clock.isActive TO T.set_translation");
    // A cancelled Edit marks the world as modified here, whereas Cancel on a Script item does not.
    EXPECT_TRUE(host.modified);

    // An item that is not visible answers 1, while an Edit that ran its dialog answers 0 even
    // after Cancel.
    item->visible = false;
    EXPECT_EQ(item->Edit(), 1);
}

TEST_F(RouteEditorTest, RefusedOkThenCancelKeepsTheWorkingRoute)
{
    load(kWorld);
    RouteItem *item = routeItem();
    MwRoute *route = item->GetRoute();
    // Both ends are kept as pointers, so the checks after Edit compare the very nodes and fields
    // and not just their names.
    SoNode *clock = route->getFromNode();
    SoNode *mover = route->getToNode();
    SoField *fraction = route->getFromField();
    SoField *setFraction = route->getToField();
    ASSERT_NE(setFraction, nullptr);
    ui.modalHandler = [](QDialog *d) {
        auto *dlg = static_cast<RouteEditorDlg *>(d);
        // An event the node does not have: the connection is refused.
        choose(dlg->ToNodeBox(), "T");
        // The editor does not offer an event the node lacks, so the row is added by hand to
        // provoke the refusal.
        dlg->ToFieldList()->addItem(QStringLiteral("set_nothing"));
        choose(dlg->ToFieldList(), "set_nothing");
        pressOk(dlg);
        EXPECT_EQ(dlg->result(), QDialog::Rejected) << "the editor stays open";
    };
    EXPECT_EQ(item->Edit(), 0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, "Failure To Connect Route");
    EXPECT_EQ(item->label, "FROM Clock.fraction_changed TO Mover.set_fraction");
    EXPECT_EQ(route->getFromNode(), clock);
    EXPECT_EQ(route->getToNode(), mover);
    EXPECT_EQ(route->getToField(), setFraction);
    // A count of 0 would mean that the refused attempt took the old connection away, and 2 that it
    // was entered a second time while being restored.
    EXPECT_EQ(routeUses(clock, fraction, route), 1);
    EXPECT_EQ(routeUses(mover, setFraction, route), 1);
}

}  // namespace
