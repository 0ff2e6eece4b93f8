// The string table and the command texts.
#pragma once

#include <QString>
#include <QVector>

// String resource id -> text (an empty string when there is none).
QString qbString(int id);

struct CommandText {
    int id;
    const char *menuText;   // "&Open...\tCtrl+O"
    const char *prompt;     // status-line prompt "\n" tool tip
};
// Every command with its menu text and prompt.
const QVector<CommandText> &qbCommandTexts();
const CommandText *qbCommandText(int id);

// One tool bar: its title, its name in the Tool Bars dialog, bar id, bitmap
// resource and buttons (0 = a separator).
struct ToolBarDef {
    const char *title;
    const char *dialogName;
    int barId;
    int resourceId;
    QVector<int> buttons;
};
// The seven tool bars in creation order: Standard, Mode, Common, Geometry,
// Group, Sensors, KeyFrame.
const QVector<ToolBarDef> &qbToolBars();

enum : int {
    StrDocTemplate = 129,
    StrExtraPatterns = 130,
    StrExtraNames = 131,
    StrOpenTitle = 61440,
    StrAllFilter = 61442,
    StrIdleMessage = 57345,
};
