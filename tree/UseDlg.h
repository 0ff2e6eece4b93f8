// "Edit USE ": the DEF name a USE item refers to, chosen from the names that
// the USE may name at its place in the tree.
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class TreeItem;
class TreeView;

class UseDlg : public QDialog {
public:
    UseDlg(TreeView *tree, TreeItem *start, QWidget *parent = nullptr);

    // The names listed for a USE at `start`: the DEF names of the items
    // before it in tree order, up to the PROTO it stands in, leaving out USE
    // items, field items, items inside PROTOs and the start's ancestors;
    // each name once, sorted.
    static QStringList CollectNames(TreeView *tree, TreeItem *start);

    void SetName(const QString &name);
    QString Name() const;

protected:
    // OK keeps the window's place in the profile.
    void accept() override;

private:
    QComboBox *m_names;
};
