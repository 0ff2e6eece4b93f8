// Document template, document manager and recent-file list: the skeleton of
// the editor's document handling.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include "platform/Commands.h"

class Profile;
class QWidget;

// The base of the editor's documents.
class Document : public QObject, public CommandTarget {
    Q_OBJECT
public:
    Document() = default;
    ~Document() override = default;

    QString pathName() const { return m_path; }
    void setPathName(const QString &path) { m_path = path; }
    QString title() const;
    bool isModified() const { return m_modified; }
    void setModifiedFlag(bool on = true) { m_modified = on; }

    virtual bool OnNewDocument() { return true; }
    virtual bool OnOpenDocument(const QString &path) { return true; }
    // Asks about unsaved changes; false when the user cancels.
    virtual bool SaveModified() { return true; }
    // Closes the document's frames and deletes the document (later).
    virtual void OnCloseDocument();

signals:
    void closing(Document *doc);

private:
    QString m_path;
    bool m_modified = false;
};

// The document string has seven newline-separated parts: window title,
// document name, new-file name, filter name, filter extension, file type id,
// file type name.
class DocTemplate {
public:
    enum DocStringIndex { WindowTitle, DocName, FileNewName, FilterName, FilterExt, RegFileTypeId,
                          RegFileTypeName };
    explicit DocTemplate(const QString &docString);
    virtual ~DocTemplate() = default;

    QString GetDocString(DocStringIndex index) const;

    // Makes a document and its frame and opens path in it (an empty path: a
    // new document). nullptr when that fails.
    virtual Document *OpenDocumentFile(const QString &path);

protected:
    virtual Document *CreateNewDocument() = 0;
    // Makes the frame of a new document (may be nothing).
    virtual void CreateNewFrame(Document *doc) {}

private:
    QStringList m_parts;
};

// The recent-file list: at most size() entries, the newest first, kept in the
// profile section "Recent File List" under "File1", "File2", ...
class RecentFileList {
public:
    explicit RecentFileList(int size = 8) : m_size(size) {}

    void load(const Profile &profile);
    void save(Profile &profile) const;

    int size() const { return m_size; }
    const QStringList &entries() const { return m_entries; }
    void add(const QString &path);
    void remove(int index);
    // Removes the first entry that names the same file as path (after both are
    // normalised); an entry that only contains path stays. True when removed.
    bool removePath(const QString &path);

    static QString normalise(const QString &path);

private:
    int m_size;
    QStringList m_entries;
};

class DocManager : public QObject {
    Q_OBJECT
public:
    DocManager() = default;
    ~DocManager() override;

    void AddDocTemplate(DocTemplate *tmpl);   // takes ownership
    DocTemplate *firstTemplate() const { return m_templates.isEmpty() ? nullptr : m_templates.first(); }

    // Opens path (an open document of the same file is returned instead).
    Document *OpenDocumentFile(const QString &path);
    Document *NewDocument();

    const QVector<Document *> &documents() const { return m_documents; }
    void addDocument(Document *doc);
    void removeDocument(Document *doc);
    // Asks every document about unsaved changes; false when one is cancelled.
    bool SaveAllModified();
    void CloseAllDocuments();

    RecentFileList &recentFiles() { return m_recent; }
    const RecentFileList &recentFiles() const { return m_recent; }
    Profile *profile = nullptr;   // where the recent-file list lives

signals:
    void recentFilesChanged();
    void documentAdded(Document *doc);
    void documentRemoved(Document *doc);

public:
    void addToRecentFileList(const QString &path);
    void removeFromRecentFileList(int index);
    bool removeRecentPath(const QString &path);

private:
    QVector<DocTemplate *> m_templates;
    QVector<Document *> m_documents;
    RecentFileList m_recent;
};
