// The application object: start-up and exit, the folder layout, the message
// filter, File Open and the About box.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

#include <Inventor/errors/SoError.h>

class QTimer;

#include "platform/Commands.h"
#include "platform/DocManager.h"

class QbMainFrame;
class QbBuildDoc;
class QbBuildDocTemplate;
class ShellOpen;
class SoNode;
class TextureLibrary;
class MaterialLibrary;
class ObjectLibrary;
class Profile;
class LibSelectDlg;
class MwMessageSink;
struct FileDialogRequest;

// The folders of the program's data under one base folder.
struct FolderLayout {
    QString base;       // without a trailing separator ("" for the root)
    QString prefix;     // base + "/": the search-list entry
    QString texture, material, object, xform, worlds;

    // From the profile's "Application"/"Directory" value: one trailing "/" or
    // "\" is dropped; the sub-folders lie directly under the base.
    static FolderLayout fromBase(const QString &directory);
};

struct StartOptions {
    QStringList arguments;      // without the program name
    int screenDepth = -1;       // -1: the primary screen's depth
    bool showSplash = true;
    bool showWindow = true;
    // The worlds named here go to an editor already running with the same
    // profile, and this one takes such requests while it runs.
    bool shellOpen = false;
};

class QbBuildApp : public QObject, public CommandTarget {
    Q_OBJECT
public:
    QbBuildApp();
    ~QbBuildApp() override;
    static QbBuildApp *instance();

    // Start-up; false: the program ends (nothing is left shown).
    bool InitInstance(const StartOptions &options);
    // TRUE when start-up ended because a running editor took the world.
    bool handedOff() const { return m_handedOff; }
    // Exit processing: writes the bar-layout stamp. Returns the exit code.
    int ExitInstance();

    // A path that names nothing is refused with "... does not exist".
    Document *OpenDocumentFile(const QString &path);
    // Opens every world named; the names that name nothing are given
    // together in one message.
    void OpenDocumentFiles(const QStringList &paths);
    void OnFileOpen();
    void OnFileNew();
    void OnAppAbout();
    void OnOpenRecentFile(int index);
    void ShutdownLibraries();
    // Builds the File Open request (title, filters, default extension).
    FileDialogRequest BuildOpenRequest() const;

    bool onCommand(int id) override;
    bool handlesCommand(int id) const override;

    // The message filter (run for every event of the main thread).
    bool PreTranslateMessage(QObject *target, QEvent *event);

    // Folder layout.
    QString baseFolder, folderPrefix, textureFolder, objectFolder, materialFolder, xformFolder,
        worldsFolder;
    int bitsPerPixel = 0;

    TextureLibrary *textureLibrary = nullptr;
    MaterialLibrary *materialLibrary = nullptr;
    ObjectLibrary *objectLibrary = nullptr;
    // The Select Library Item palettes, each made the first time it is asked
    // for (selectDialog): nullptr until then.
    LibSelectDlg *textureSelectDlg = nullptr;
    LibSelectDlg *materialSelectDlg = nullptr;
    LibSelectDlg *objectSelectDlg = nullptr;
    // The palette of a library category (LibCatMaterial, LibCatObject or
    // LibCatTexture); nullptr for another or once the libraries are shut down.
    LibSelectDlg *selectDialog(int category);
    SoNode *paintMaterial = nullptr;     // referenced

    static int shareLists;
    static int documentClosing;
    static QPointer<QbBuildDoc> failedLoadDocument;
    static constexpr int barStateStamp = 28;

    DocManager docManager;
    QbBuildDocTemplate *docTemplate = nullptr;
    QbMainFrame *mainFrame() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Steps of InitInstance.
    void InstallMessageSinks();
    void SetLibraryFolders(Profile &profile);
    // Worlds opened from the desktop while this editor runs come here.
    void ListenForShellOpens(const QString &shellName);
    void closeFailedDocument(QbBuildDoc *doc);
    // Messages of the scene core that arrive while worlds are read wait for
    // the outcome: a failed open folds them into its one box, a good one
    // shows them once every read is over.
    bool holdReadMessage(const QString &text);
    void showHeldReadMessages();
    QStringList m_heldReadMessages;
    QTimer *m_heldMessageTimer = nullptr;
    int m_failedClosesPending = 0;
    bool m_handedOff = false;
    ShellOpen *m_shellOpen = nullptr;
    SoErrorCB *m_previousDebugHandler = nullptr;
    void *m_previousDebugData = nullptr;

public:
    // Writes a message of the scene library to error.log.
    static void LogLibraryMessage(const SoError *error, void *);

    QPointer<QbMainFrame> m_mainFrame;
    std::unique_ptr<MwMessageSink> m_sink;
    bool m_filterInstalled = false;
};
