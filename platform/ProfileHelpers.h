// Dialog positions in the profile: "X" and "Y" in a section named after each
// dialog.
#pragma once

#include <QPoint>
#include <QString>

class QWidget;
class Profile;

// Writes the window's screen left and top as "X" and "Y".
void SaveWindowPosition(const QWidget *window, const QString &section);
// point = the section's "X" and "Y", each -1 when absent.
void LoadWindowPosition(const QWidget *window, const QString &section, QPoint &point);
// Moves the dialog to its saved place when both "X" and "Y" are present
// (neither is -1); true when it moved.
bool RestoreWindowPosition(QWidget *window, const QString &section);
