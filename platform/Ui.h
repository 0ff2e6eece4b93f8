// One place for everything modal: message boxes, file dialogs and modal runs
// of dialogs. The editor uses the Qt implementation; tests install a double
// that records what would have been shown and answers at once.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <deque>
#include <functional>

class QDialog;
class QWidget;

// Icons and button sets of a message box.
enum class MsgIcon { None, Information, Question, Exclamation, Stop };
enum MsgButtons { MsgOk = 0, MsgOkCancel = 1, MsgAbortRetryIgnore = 2, MsgYesNoCancel = 3,
                  MsgYesNo = 4, MsgRetryCancel = 5 };
// Answers of a message box.
enum MsgAnswer { IdOk = 1, IdCancel = 2, IdAbort = 3, IdRetry = 4, IdIgnore = 5, IdYes = 6,
                 IdNo = 7 };

struct FileFilter {
    QString name;      // "VRML Files (*.wrl)"
    QString pattern;   // "*.wrl"; several patterns separated by ';'
};

struct FileDialogRequest {
    bool save = false;
    QString title;
    QVector<FileFilter> filters;
    int selectedFilter = 0;   // index into filters
    QString defaultExt;       // without the dot
    QString fileName;         // initial name
    QString folder;           // initial folder (empty: the current folder)
    bool fileMustExist = false;
    bool overwritePrompt = false;
};

// "*.RAW" matches "x.raw": file-name filters ignore case.
bool fileMatchesFilter(const QString &fileName, const FileFilter &filter);

class UiService {
public:
    virtual ~UiService() = default;
    // Returns one of MsgAnswer.
    virtual int messageBox(const QString &text, const QString &caption, MsgIcon icon,
                           int buttons) = 0;
    // Returns the chosen path, or an empty string when cancelled.
    virtual QString fileDialog(const FileDialogRequest &request) = 0;
    // Runs the dialog modally and returns its result code.
    virtual int runModal(QDialog *dialog) = 0;
    // Shows (on) or removes the wait cursor; calls nest. Without a GUI
    // application it does nothing.
    virtual void setWaitCursor(bool on);

    static UiService &get();
    // nullptr puts the Qt implementation back.
    static void install(UiService *service);
};

// Shorthand for UiService::get().messageBox with the program's caption.
int showMessage(const QString &text, MsgIcon icon = MsgIcon::Exclamation, int buttons = MsgOk,
                const QString &caption = QString());

// The wait cursor for the life of the object.
class WaitCursor {
public:
    WaitCursor() { UiService::get().setWaitCursor(true); }
    ~WaitCursor() { UiService::get().setWaitCursor(false); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

class QtUiService : public UiService {
public:
    int messageBox(const QString &text, const QString &caption, MsgIcon icon,
                   int buttons) override;
    QString fileDialog(const FileDialogRequest &request) override;
    int runModal(QDialog *dialog) override;
};

