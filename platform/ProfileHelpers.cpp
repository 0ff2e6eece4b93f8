/*
 * Keeps a window's position in the profile as two integers per section. Restoring goes through the
 * load and takes -1 in either one as nothing saved.
 */
#include "platform/ProfileHelpers.h"

#include <QWidget>

#include "platform/Profile.h"

void SaveWindowPosition(const QWidget *window, const QString &section)
{
    if (!window)
        return;
    // move() also places the frame's corner, so a top-level window does not creep by its title
    // bar's height.
    const QPoint p = window->frameGeometry().topLeft();
    Profile::app().writeInt(section, QStringLiteral("X"), p.x());
    Profile::app().writeInt(section, QStringLiteral("Y"), p.y());
}

void LoadWindowPosition(const QWidget *, const QString &section, QPoint &point)
{
    point.setX(Profile::app().getInt(section, QStringLiteral("X"), -1));
    point.setY(Profile::app().getInt(section, QStringLiteral("Y"), -1));
}

bool RestoreWindowPosition(QWidget *window, const QString &section)
{
    QPoint p;
    LoadWindowPosition(window, section, p);
    if (p.x() == -1 || p.y() == -1)
        return false;
    window->move(p);
    return true;
}
