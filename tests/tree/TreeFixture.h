// An in-memory tree control and a recording document for the object tree's
// tests, and a fixture that builds a world's tree from VRML text.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <Inventor/nodes/SoSeparator.h>

#include "dialogs/FieldEditors.h"
#include "tree/TreeBuilder.h"
#include "tree/TreeControl.h"
#include "tree/TreeHost.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"
#include "tree/UndoRecord.h"

// A new node of the VRML class of that name (not referenced), or nullptr.
SoNode *makeNode(const char *vrmlName);
// The labels of an item's children.
QStringList labels(const TreeItem *item);

class MemoryTreeControl : public TreeControl {
public:
    struct Item {
        QString text;
        int image = 0;
        TreeItem *data = nullptr;
        TreeHandle parent = 0;
        std::vector<TreeHandle> children;
        bool expanded = false;
    };

    TreeHandle InsertItem(TreeHandle parent, TreeHandle after, const QString &text, int image, TreeItem *data) override;
    void DeleteItem(TreeHandle h) override;
    void SetItemText(TreeHandle h, const QString &text) override { items.at(h).text = text; }
    QString GetItemText(TreeHandle h) const override { return items.at(h).text; }
    void SetItemImage(TreeHandle h, int image) override { items.at(h).image = image; }
    int GetItemImage(TreeHandle h) const override { return items.at(h).image; }
    void SetItemData(TreeHandle h, TreeItem *d) override { items.at(h).data = d; }
    TreeItem *GetItemData(TreeHandle h) const override { return items.count(h) ? items.at(h).data : nullptr; }
    TreeHandle GetChildItem(TreeHandle h) const override;
    TreeHandle GetNextSiblingItem(TreeHandle h) const override { return sibling(h, 1); }
    TreeHandle GetPrevSiblingItem(TreeHandle h) const override { return sibling(h, -1); }
    void SelectItem(TreeHandle h) override { caret = h; }
    TreeHandle GetCaretItem() const override { return caret; }
    void EnsureVisible(TreeHandle) override {}
    void Expand(TreeHandle h, bool e) override { items.at(h).expanded = e; }
    bool IsExpanded(TreeHandle h) const override { return items.at(h).expanded; }

    // The texts of the children of h (0: the top level).
    QStringList childTexts(TreeHandle h) const;

    std::map<TreeHandle, Item> items;
    std::vector<TreeHandle> top;
    TreeHandle caret = 0;
    TreeHandle next = 1;

private:
    std::vector<TreeHandle> &siblings(TreeHandle parent) { return parent ? items.at(parent).children : top; }
    const std::vector<TreeHandle> &siblings(TreeHandle parent) const { return parent ? items.at(parent).children : top; }
    TreeHandle sibling(TreeHandle h, int step) const;
};

class RecordingHost : public TreeHost {
public:
    void SetModifiedFlag() override { modified = true; }
    void OnSceneEdited() override { ++edits; }
    void BindNode(SoNode *node) override { bound.push_back(node); }
    void ShowBindableNode(SoNode *, bool) override {}
    bool IsKeyFrameMode() const override { return keyFrame; }
    void PushUndo(UndoRecord *record) override { undo.prepend(record); }
    void ShowMessage(const QString &text) override { messages << text; }
    int *TestStateWord() override { return &testState; }
    void RemoveManipulator(TreeItem *) override { ++manipulatorsRemoved; }
    SoNode *MakeLibraryNode(int kind) override { return libraryNode ? libraryNode(kind) : nullptr; }
    bool IsReading() const override { return reading; }
    ~RecordingHost() override { qDeleteAll(undo); }

    bool modified = false;
    bool keyFrame = false;
    bool reading = false;   // the world's file is being read
    int edits = 0;
    std::vector<SoNode *> bound;
    QList<UndoRecord *> undo;
    QStringList messages;
    int testState = 0;
    int manipulatorsRemoved = 0;
    std::function<SoNode *(int)> libraryNode;
};

// Plays the user of the value dialogs: records each request, may change the
// edited value as a dialog would, and answers OK or Cancel.
class ScriptedEditors : public FieldEditors {
public:
    ScriptedEditors() { install(this); }
    ~ScriptedEditors() override { install(nullptr); }
    bool Run(FieldEditRequest &r) override
    {
        requests.push_back(r);
        if (whileOpen)
            whileOpen(r);
        return answer;
    }
    std::vector<FieldEditRequest> requests;
    std::function<void(FieldEditRequest &)> whileOpen;
    bool answer = true;
};

class TreeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Reads a world (VRML text without header) and builds its tree as the
    // document's attach does.
    void load(const std::string &body);
    // The item reached from the root by child indices.
    TreeItem *at(std::initializer_list<int> path) const;
    // The first item in tree order with that label.
    TreeItem *find(const QString &label) const;
    // Labels of the root's children.
    QStringList topLabels() const;

    SoSeparator *world = nullptr;
    RecordingHost host;
    MemoryTreeControl control;
    std::unique_ptr<TreeView> view;
};
