/*
 * Builds a ROUTE from two nodes and two events and connects it on OK. CollectRouteNodes gathers
 * the nodes and fills both boxes, choosing a node fills its event list through ChooseNode, and
 * choosing an event completes one side. The four name strings are the shared state:
 * UpdateRouteText shows them and ApplyRoute hands them to the route. Since choosing a node clears
 * that side's event name, a node must be set before its event, by the user and by InitDialog
 * alike.
 */
#include "dialogs/RouteEditorDlg.h"

#include <Inventor/nodes/SoNode.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "core/MwDataLink.h"
#include "core/MwRoute.h"
#include "core/MwRuntime.h"
#include "dialogs/DialogParts.h"
#include "platform/Ui.h"

namespace {

// Gives empty text for a null node as well as for an unnamed one.
QString nameOf(const SoNode *node) { return node ? QString::fromUtf8(node->getName().getString()) : QString(); }

// Selects the entry equal to `text`, or else the first that begins with it
// (case aside); nothing when none does.
template <class TextAt, class Select>
void selectString(int count, const QString &text, TextAt textAt, Select select)
{
    // Every text begins with the empty one, so without this test the first entry would be
    // selected.
    if (text.isEmpty())
        return;
    // The whole list is tried for an equal entry first: with "Ball2" before "Ball", looking for
    // "Ball" must not stop at "Ball2".
    for (int i = 0; i < count; i++)
        if (textAt(i) == text)
            return select(i);
    for (int i = 0; i < count; i++)
        if (textAt(i).startsWith(text, Qt::CaseInsensitive))
            return select(i);
}

void selectString(QComboBox *box, const QString &text)
{
    const QSignalBlocker quiet(box);
    selectString(box->count(), text, [box](int i) { return box->itemText(i); },
                 [box](int i) { box->setCurrentIndex(i); });
}

void selectString(QListWidget *list, const QString &text)
{
    // Setting the row emits currentRowChanged, which would run the field handlers; InitDialog sets
    // the names and the text itself.
    const QSignalBlocker quiet(list);
    selectString(list->count(), text, [list](int i) { return list->item(i)->text(); },
                 [list](int i) { list->setCurrentRow(i); });
}

// The event name as listed: an exposedField reads "<name>_changed" as a
// source and "set_<name>" as a target.
QString eventName(const MwFieldLink *entry, bool from)
{
    const QString name = QString::fromUtf8(entry->name.getString());
    if (entry->kind != MW_EXPOSED_FIELD)
        return name;
    return from ? name + QStringLiteral("_changed") : QStringLiteral("set_") + name;
}

// Empty when the node has no data link or the field is not in it; ApplyRoute treats an empty name
// as missing.
QString eventNameOf(SoNode *node, SoField *field, bool from)
{
    MwDataLink *link = MwRuntime::getDataLink(node);
    const MwFieldLink *entry = link ? link->findLinkByField(field) : nullptr;
    return entry ? eventName(entry, from) : QString();
}

}  // namespace

RouteEditorDlg::RouteEditorDlg(QWidget *parent, MwRoute *route, SoNode *root)
    : QDialog(parent), m_route(route), m_root(root)
{
    setWindowTitle(QStringLiteral("Route Editor"));
    setObjectName(QStringLiteral("102"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    auto addColumn = [this, grid](int column, QComboBox *box, QListWidget *list, const QString &nodeLabel,
                                  const QString &fieldLabel) {
        auto *boxLabel = new QLabel(nodeLabel, this);
        boxLabel->setBuddy(box);
        auto *listLabel = new QLabel(fieldLabel, this);
        listLabel->setBuddy(list);
        grid->addWidget(boxLabel, 0, column);
        grid->addWidget(box, 1, column);
        grid->addWidget(listLabel, 2, column);
        grid->addWidget(list, 3, column);
    };
    m_fromNodeBox = withId(new QComboBox(this), 1003);
    m_fromFieldList = withId(new QListWidget(this), 1001);
    m_toNodeBox = withId(new QComboBox(this), 1004);
    m_toFieldList = withId(new QListWidget(this), 1002);
    addColumn(0, m_fromNodeBox, m_fromFieldList, QStringLiteral("From &Node:"), QStringLiteral("&From Field:"));
    addColumn(1, m_toNodeBox, m_toFieldList, QStringLiteral("To N&ode:"), QStringLiteral("&To Field:"));

    auto *routeRow = new QHBoxLayout;
    m_routeEdit = withId(new QLineEdit(this), 1472);
    auto *routeLabel = new QLabel(QStringLiteral("&Route: "), this);
    routeLabel->setBuddy(m_routeEdit);
    routeRow->addWidget(routeLabel);
    routeRow->addWidget(m_routeEdit, 1);
    layout->addLayout(routeRow);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    layout->addLayout(buttons);
    addOkCancel(this, buttons);
    // Present but without an action.
    m_apply = withId(new QPushButton(QStringLiteral("&Apply"), this), 3);
    m_apply->setAutoDefault(false);
    buttons->addWidget(m_apply);

    // activated reports user choices only, so code that sets a box must call the handler itself,
    // as InitDialog does. currentRowChanged below also follows changes made by code, hence the
    // signal blockers around the lists.
    connect(m_fromNodeBox, &QComboBox::activated, this, [this] { OnSelChangeFromNode(); });
    connect(m_toNodeBox, &QComboBox::activated, this, [this] { OnSelChangeToNode(); });
    connect(m_fromFieldList, &QListWidget::currentRowChanged, this, [this] { OnSelChangeFromField(); });
    connect(m_toFieldList, &QListWidget::currentRowChanged, this, [this] { OnSelChangeToField(); });

    // Comes last because it fills the widgets created above.
    InitDialog();
}

void RouteEditorDlg::CollectRouteNodes(SoNode *root, SoNode *route)
{
    SbPList found;
    MwDataLink::collectNodesUnder(root, found);
    // A node reached more than once is kept at its first place, so positions in m_nodes follow the
    // order of collection.
    for (int i = 0; i < found.getLength(); i++)
        if (m_nodes.find(found[i]) < 0)
            m_nodes.append(found[i]);
    // Only nodes before the route can be named by it.
    const int at = route ? m_nodes.find(route) : -1;
    // With the route at position 3, only nodes 0 to 2 are offered. Without a route, or with one
    // that is not in the list, all named nodes are.
    const int end = at >= 0 ? at : m_nodes.getLength();
    QStringList names;
    // Walking backwards and sorting stably puts the later node first among names that differ only
    // in case: "ball" followed by "Ball" in the world is listed as "Ball", "ball".
    for (int i = end - 1; i >= 0; i--) {
        const QString name = nameOf(static_cast<SoNode *>(m_nodes[i]));
        if (!name.isEmpty())
            names << name;
    }
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    m_fromNodeBox->addItems(names);
    m_toNodeBox->addItems(names);
    // Adding items to an empty box selects the first one; -1 leaves both sides open until a node
    // is really chosen.
    m_fromNodeBox->setCurrentIndex(-1);
    m_toNodeBox->setCurrentIndex(-1);
}

void RouteEditorDlg::InitDialog()
{
    MwRoute *route = m_route;
    CollectRouteNodes(m_root, route);
    if (!route)
        return;
    // Looks the ends up among m_nodes, so the nodes must have been collected. The result shows in
    // the two ends tested next.
    route->resolve(m_nodes);
    // A new route, or one whose ends are not found, starts empty.
    if (!route->getFromNode() || !route->getToNode())
        return;
    m_toNodeName = nameOf(route->getToNode());
    m_fromNodeName = nameOf(route->getFromNode());
    selectString(m_toNodeBox, m_toNodeName);
    selectString(m_fromNodeBox, m_fromNodeName);
    // Fills the event lists, but also clears the event names, so these two calls must come before
    // the names are set and selected below.
    OnSelChangeFromNode();
    OnSelChangeToNode();
    m_toFieldName = eventNameOf(route->getToNode(), route->getToField(), false);
    m_fromFieldName = eventNameOf(route->getFromNode(), route->getFromField(), true);
    selectString(m_fromFieldList, m_fromFieldName);
    selectString(m_toFieldList, m_toFieldName);
    // The selections above were quiet, so the text still lacks the event names.
    UpdateRouteText();
}

SoNode *RouteEditorDlg::ChooseNode(QComboBox *box, QListWidget *list, bool from, QString &nodeName,
                                   QString &fieldName)
{
    // With nothing chosen the names and the list stay as they are.
    if (box->currentIndex() < 0)
        return nullptr;
    nodeName = box->currentText();
    // The last node of that name in world order.
    const SbName wanted(nodeName.toUtf8().constData());
    SoNode *node = nullptr;
    for (int i = m_nodes.getLength() - 1; i >= 0 && !node; i--) {
        auto *n = static_cast<SoNode *>(m_nodes[i]);
        if (n && n->getName() == wanted)
            node = n;
    }
    if (!node)
        return nullptr;
    if (MwDataLink *link = MwRuntime::getDataLink(node)) {
        // Clearing and refilling would otherwise report row changes to the field handlers while
        // the list is incomplete.
        const QSignalBlocker quiet(list);
        list->clear();
        // Exposed fields come first, since they can stand on either side; then the events that fit
        // this side. An exposedField "translation" is listed as "translation_changed" under From
        // and "set_translation" under To.
        for (int kind : {int(MW_EXPOSED_FIELD), from ? int(MW_EVENT_OUT) : int(MW_EVENT_IN)}) {
            SbPList entries;
            link->getFieldsOfKind(entries, kind);
            for (int i = 0; i < entries.getLength(); i++)
                if (const MwFieldLink *entry = link->findLinkByField(static_cast<SoField *>(entries[i])))
                    list->addItem(eventName(entry, from));
        }
    }
    nodeName = nameOf(node);
    // The old event belonged to the node chosen before. Until a new one is picked, ApplyRoute
    // refuses the route.
    fieldName.clear();
    UpdateRouteText();
    return node;
}

void RouteEditorDlg::OnSelChangeFromNode()
{
    // A null result leaves m_fromNode at the last node that was found.
    if (SoNode *node = ChooseNode(m_fromNodeBox, m_fromFieldList, true, m_fromNodeName, m_fromFieldName))
        m_fromNode = node;
}

void RouteEditorDlg::OnSelChangeToNode()
{
    if (SoNode *node = ChooseNode(m_toNodeBox, m_toFieldList, false, m_toNodeName, m_toFieldName))
        m_toNode = node;
}

void RouteEditorDlg::OnSelChangeFromField()
{
    // There may be no current entry, as in an empty list; the event name is then kept.
    if (QListWidgetItem *entry = m_fromFieldList->currentItem()) {
        m_fromFieldName = entry->text();
        UpdateRouteText();
    }
}

void RouteEditorDlg::OnSelChangeToField()
{
    if (QListWidgetItem *entry = m_toFieldList->currentItem()) {
        m_toFieldName = entry->text();
        UpdateRouteText();
    }
}

void RouteEditorDlg::UpdateRouteText()
{
    // The points depend on the node names alone, so a half-made route is readable too: "Timer"
    // without an event and no target gives "Timer. TO ". This text is for display; ApplyRoute
    // reads the four names.
    m_routeText = m_fromNodeName;
    if (!m_fromNodeName.isEmpty())
        m_routeText += QLatin1Char('.');
    m_routeText += m_fromFieldName + QStringLiteral(" TO ") + m_toNodeName;
    if (!m_toNodeName.isEmpty())
        m_routeText += QLatin1Char('.');
    m_routeText += m_toFieldName;
    m_routeEdit->setText(m_routeText);
}

bool RouteEditorDlg::ApplyRoute()
{
    MwRoute *route = m_route;
    // Tested before the route is touched, so an incomplete choice needs no undoing.
    if (!route || m_fromNodeName.isEmpty() || m_toNodeName.isEmpty() || m_fromFieldName.isEmpty() ||
        m_toFieldName.isEmpty())
        return false;
    // Names, nodes and fields are all noted before setNames and resolve can change them.
    const SbName oldNames[4] = {route->getFromNodeName(), route->getToNodeName(), route->getFromFieldName(),
                                route->getToFieldName()};
    SoNode *oldFrom = route->getFromNode();
    SoNode *oldTo = route->getToNode();
    SoField *oldFromField = route->getFromField();
    SoField *oldToField = route->getToField();
    route->setNames(m_fromNodeName.toUtf8().constData(), m_toNodeName.toUtf8().constData(),
                    m_fromFieldName.toUtf8().constData(), m_toFieldName.toUtf8().constData());
    if (route->resolve(m_nodes))
        return true;
    // Refused: the route goes back to what it was, and a working route
    // keeps working.
    route->setNames(oldNames[0].getString(), oldNames[1].getString(), oldNames[2].getString(),
                    oldNames[3].getString());
    // A route that had all four ends is joined again by its old pointers, with no new search by
    // name. One that was not fully connected is left disconnected.
    if (oldFrom && oldTo && oldFromField && oldToField)
        route->connect(oldFrom, oldTo, oldFromField, oldToField);
    else
        route->disconnect(TRUE);
    return false;
}

void RouteEditorDlg::accept()
{
    // After a refusal the choices are still in the dialog, so the user can change one and press OK
    // again.
    if (ApplyRoute())
        QDialog::accept();
    else
        showMessage(QStringLiteral("Failure To Connect Route"), MsgIcon::None, MsgOk);
}
