/*
 * Keeps one current folder for the whole program and brings earlier ones back from a stack of
 * paths. PushCurrent remembers the folder, and the matching Pop makes it current again.
 */
#include "platform/DirectoryStack.h"

#include <QDir>

#include "core/MwCurrentFolder.h"

// One value for the whole program: the scene core keeps it.
QString CurrentFolder::get() { return QString::fromStdString(MwCurrentFolder::get()); }

void CurrentFolder::set(const QString &folder)
{
    // A relative folder counts from the present one: ../c set in /a/b gives /a/c.
    QString f = QDir::cleanPath(resolve(folder));
    MwCurrentFolder::set((f.isEmpty() ? QStringLiteral("/") : f).toStdString());
}

QString CurrentFolder::resolve(const QString &path)
{
    if (path.isEmpty())
        return get();
    if (QDir::isAbsolutePath(path))
        return path;
    return QDir(get()).filePath(path);
}

void DirectoryStack::PushCurrent() { m_stack.prepend(CurrentFolder::get()); }

void DirectoryStack::Push(const QString &dir) { m_stack.prepend(dir); }

void DirectoryStack::Pop(QString *popped)
{
    if (m_stack.isEmpty())
        return;
    const QString top = m_stack.takeFirst();
    CurrentFolder::set(top);
    if (popped)
        *popped = top;
}

void DirectoryStack::GetCurrent(QString &out) { out = CurrentFolder::get(); }

void DirectoryStack::GetFolder(const QString &path, QString &folder, bool)
{
    // lastIndexOf gives -1 without a match, so the larger result is the last separator of either
    // kind, or -1 for none.
    const int cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    folder = cut < 0 ? QString() : path.left(cut + 1);
}
