// "Edit USE ": the DEF name a USE item refers to, chosen from the names that
// the USE may name at its place in the tree (the opener collects them).
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;

class UseDlg : public QDialog {
public:
    explicit UseDlg(const QStringList &names, QWidget *parent = nullptr);

    void SetName(const QString &name);
    QString Name() const;

protected:
    // OK keeps the window's place in the profile.
    void accept() override;

private:
    QComboBox *m_names;
};
