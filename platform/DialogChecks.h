// Number checks, number texts and path helpers shared by the editing dialogs,
// and the data exchange they do with their edit boxes.
#pragma once

#include <QString>
#include <QVector>

#include "platform/Ui.h"

class QDialog;
class QLineEdit;

// value as fixed-point text rounded to `decimals` places ("12.5000" for 12.5
// with 4); "0.0" when no digit survives the rounding (0.00004 with 4). With 0
// decimals a whole number has no point ("2").
QString FloatToText(float value, int decimals);

// "Please enter a number between " low " and " high, with an OK button.
void ShowRangeMessage(const QString &low, const QString &high);
// "You must select a valid file", with an OK button.
void ShowInvalidFileMessage();

// Whether a text can be a DEF name: not empty, no blank or control
// character, none of "#',.[\]{} and no digit, '+' or '-' first.
bool IsValidDefName(const QString &text);

// toPath relative to the folder fromDir, with forward slashes
// ("/worlds/park" + "/worlds/textures/grass.gif" -> "../textures/grass.gif").
// Both "/" and "\" separate. Paths that do not share their first character
// come back unchanged. No length limit.
QString MakeRelativePath(const QString &fromDir, const QString &toPath);

// Converts a file-dialog filter of the form "Name (*.a;*.b)|*.a;*.b|...||"
// into the UI service's filters; an empty text gives no filters.
QVector<FileFilter> filtersFromPairs(const QString &pairs);

// The C library's reading of a number from the start of a text (atof, atol):
// leading blanks, then the longest prefix that is a number; 0 without one.
// Only the first maxChars characters are read (-1: all).
double textToDouble(const QString &text, int maxChars = -1);
long textToLong(const QString &text, int maxChars = -1);
// As textToDouble, but false (out untouched) when the text starts with no
// number (what scanf's "%f" refuses).
bool readDouble(const QString &text, double &out, int maxChars = -1);

// Runs a dialog modally through the UI service; IdOk or IdCancel.
int runDialog(QDialog *dialog);

// The data exchange of a number edit box when a dialog closes with OK: false
// (after a message, with the box focused and selected) when the box holds no
// number or one outside lo..hi.
bool exchangeNumber(QLineEdit *edit, double lo, double hi, double &out);
// The length check of a text box on OK: false after a message when the text
// is longer than maxChars.
bool exchangeText(QLineEdit *edit, int maxChars, QString &out);

// Puts text into an edit box, all selected and scrolled into view (what a
// refused number is replaced by).
void replaceEditText(QLineEdit *edit, const QString &text);
// Refuses a number outside lo..hi typed into box: the range message with the
// bounds written with their decimals, then the violated bound's text (the
// high one when above) replaces the box's text. Returns that text.
QString refuseOutOfRange(QLineEdit *box, float lo, int loDecimals, float hi, int hiDecimals,
                         bool above);
