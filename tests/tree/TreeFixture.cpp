/*
 * Lets the tree view be tested against a control held in memory. MemoryTreeControl keeps items by
 * handle, with ordered lists of siblings and 0 for "no item". TreeTest::SetUp() joins a view to
 * it, load() then parses a world and attaches it, and at() and find() look up items in the view's
 * own tree.
 */
#include "tests/tree/TreeFixture.h"

#include <algorithm>

#include "app/TreeGeometryEditors.h"
#include "app/TreeNodeDialogs.h"
#include "core/MwRuntime.h"
#include "tests/support/QbTest.h"

SoNode *makeNode(const char *vrmlName)
{
    const SoType t = MwRuntime::typeFromVrmlName(vrmlName);
    // An unknown name gives null; a created node carries no reference yet.
    return t.isBad() ? nullptr : static_cast<SoNode *>(t.createInstance());
}

QStringList labels(const TreeItem *item)
{
    QStringList out;
    if (item)
        for (const TreeItem *c : item->children)
            out << c->label;
    return out;
}

TreeHandle MemoryTreeControl::InsertItem(TreeHandle parent, TreeHandle after, const QString &text, int image,
                                         TreeItem *data)
{
    const TreeHandle h = next++;
    items[h] = Item{text, image, data, parent, {}, false};
    auto &list = siblings(parent);
    if (after == TreeInsertFirst) {
        list.insert(list.begin(), h);
    } else if (after == TreeInsertLast) {
        list.push_back(h);
    } else {
        // Inserting after A in A, B gives A, new, B; an `after` that is not among the siblings
        // appends.
        auto it = std::find(list.begin(), list.end(), after);
        list.insert(it == list.end() ? list.end() : it + 1, h);
    }
    return h;
}

void MemoryTreeControl::DeleteItem(TreeHandle h)
{
    if (!items.count(h))
        return;
    // A copy, because each DeleteItem() call below removes a child from the original list.
    const std::vector<TreeHandle> kids = items[h].children;
    for (TreeHandle c : kids)
        DeleteItem(c);
    auto &list = siblings(items[h].parent);
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
    if (caret == h)
        caret = 0;
    // Erased last, as the parent is read from this entry above.
    items.erase(h);
}

TreeHandle MemoryTreeControl::GetChildItem(TreeHandle h) const
{
    const auto &list = siblings(h);
    return list.empty() ? 0 : list.front();
}

TreeHandle MemoryTreeControl::sibling(TreeHandle h, int step) const
{
    const auto &list = siblings(items.at(h).parent);
    const auto it = std::find(list.begin(), list.end(), h);
    // Stepping back from the first item gives -1 and forward from the last gives the list's size;
    // both return 0.
    const long i = long(it - list.begin()) + step;
    return i >= 0 && i < long(list.size()) ? list[size_t(i)] : 0;
}

QStringList MemoryTreeControl::childTexts(TreeHandle h) const
{
    QStringList texts;
    for (TreeHandle c : siblings(h))
        texts << items.at(c).text;
    return texts;
}

void TreeTest::SetUp()
{
    // The Route Editor, Script Editor, Edit USE and the geometry editors as
    // the program opens them.
    TreeNodeDialogs::installOnce();
    TreeGeometryEditors::installOnce();
    view = std::make_unique<TreeView>(&host, &control);
    view->OnInitialUpdate();
}

void TreeTest::TearDown()
{
    // The view goes first, while the world it shows is still referenced.
    view.reset();
    if (world)
        world->unref();
    world = nullptr;
}

void TreeTest::load(const std::string &body)
{
    world = qbtest::parse("#VRML V2.0 utf8\n" + body);
    // A failure leaves only load(); the calling test goes on without an attached world.
    ASSERT_NE(world, nullptr);
    view->AttachWorld(world, QStringLiteral("test.wrl"));
}

// An empty path gives the root, and {0, 2} gives child 2 of child 0. Once a step finds nothing,
// the result stays null.
TreeItem *TreeTest::at(std::initializer_list<int> path) const
{
    TreeItem *item = view->root();
    for (int i : path)
        item = item ? item->GetChild(i) : nullptr;
    return item;
}

// Depth first, parent before children, so the first of several equal labels in that order wins.
// `item` must not be null.
static TreeItem *findIn(TreeItem *item, const QString &label)
{
    if (item->label == label)
        return item;
    for (TreeItem *c : item->children)
        if (TreeItem *found = findIn(c, label))
            return found;
    return nullptr;
}

TreeItem *TreeTest::find(const QString &label) const { return findIn(view->root(), label); }

QStringList TreeTest::topLabels() const
{
    QStringList labels;
    for (TreeItem *c : view->root()->children)
        labels << c->label;
    return labels;
}
