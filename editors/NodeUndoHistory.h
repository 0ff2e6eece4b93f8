// Undo and redo of a node edited in place: each list holds full copies of the
// node, newest first, at most `depth` of them. A step copies the live node
// onto the other list and hands back the copy to restore.
// The node type needs ref, unref and copyFrom; the file that declares a
// node type's history instantiates the template for it.
#pragma once

#include <algorithm>
#include <vector>

template <class Node>
class NodeUndoHistory {
public:
    explicit NodeUndoHistory(Node *live, int depth = 1);
    ~NodeUndoHistory();
    NodeUndoHistory(const NodeUndoHistory &) = delete;
    NodeUndoHistory &operator=(const NodeUndoHistory &) = delete;

    void SaveUndoState();
    // The copy to restore, taken off its list (the caller restores it and
    // releases it), or nullptr when there is none. The live node is copied
    // onto the other list first.
    Node *TakeUndo();
    Node *TakeRedo();
    void Clear();
    int undoCount() const { return int(m_undo.size()); }
    int redoCount() const { return int(m_redo.size()); }

private:
    Node *copyLive() const;
    void push(std::vector<Node *> &list, Node *copy);
    Node *take(std::vector<Node *> &from, std::vector<Node *> &other);
    int m_depth;
    std::vector<Node *> m_undo, m_redo;
    Node *m_live;
};


template <class Node>
NodeUndoHistory<Node>::NodeUndoHistory(Node *live, int depth) : m_depth(std::max(1, depth)), m_live(live)
{
    if (m_live)
        m_live->ref();
}

template <class Node>
NodeUndoHistory<Node>::~NodeUndoHistory()
{
    Clear();
    if (m_live)
        m_live->unref();
}

template <class Node>
Node *NodeUndoHistory<Node>::copyLive() const
{
    Node *copy = new Node;
    copy->ref();
    copy->copyFrom(m_live);
    return copy;
}

template <class Node>
void NodeUndoHistory<Node>::push(std::vector<Node *> &list, Node *copy)
{
    if (int(list.size()) >= m_depth) {
        list.back()->unref();
        list.pop_back();
    }
    list.insert(list.begin(), copy);
}

template <class Node>
void NodeUndoHistory<Node>::SaveUndoState()
{
    if (!m_live)
        return;
    push(m_undo, copyLive());
    for (Node *n : m_redo)
        n->unref();
    m_redo.clear();
}

template <class Node>
Node *NodeUndoHistory<Node>::take(std::vector<Node *> &from, std::vector<Node *> &other)
{
    if (!m_live || from.empty())
        return nullptr;
    push(other, copyLive());
    Node *n = from.front();
    from.erase(from.begin());
    return n;
}

template <class Node>
Node *NodeUndoHistory<Node>::TakeUndo()
{
    return take(m_undo, m_redo);
}

template <class Node>
Node *NodeUndoHistory<Node>::TakeRedo()
{
    return take(m_redo, m_undo);
}

template <class Node>
void NodeUndoHistory<Node>::Clear()
{
    for (Node *n : m_undo)
        n->unref();
    for (Node *n : m_redo)
        n->unref();
    m_undo.clear();
    m_redo.clear();
}
