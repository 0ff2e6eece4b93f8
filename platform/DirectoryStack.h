// The program's current folder. Work that would change the process's current
// directory changes this value instead; relative paths resolve against it.
#pragma once

#include <QString>
#include <QStringList>

namespace CurrentFolder {
// The current folder, without a trailing separator (except the root "/").
// Starts as the process's working directory.
QString get();
void set(const QString &folder);
// path made absolute against the current folder.
QString resolve(const QString &path);
}

// A stack of folders around work that makes another folder current. The head
// of the list is the top.
class DirectoryStack {
public:
    // Pushes the current folder.
    void PushCurrent();
    // Pushes dir; the current folder does not change.
    void Push(const QString &dir);
    // When the stack is not empty: removes the top, makes it the current
    // folder and copies it to *popped. An empty stack does nothing.
    void Pop(QString *popped = nullptr);
    bool isEmpty() const { return m_stack.isEmpty(); }
    int size() const { return m_stack.size(); }

    static void GetCurrent(QString &out);
    // folder = the directory part of path with its trailing separator
    // ("/a/b/c.wrl" -> "/a/b/"; "c.wrl" -> ""). There are no drives here, so
    // withDrive changes nothing. Both "/" and "\" separate.
    static void GetFolder(const QString &path, QString &folder, bool withDrive = true);

private:
    QStringList m_stack;
};
