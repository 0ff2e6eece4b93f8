/*
 * Opens, tracks and closes documents and keeps the recent-file list. DocManager first looks for an
 * open document of the same file, and otherwise has the first template build one, load it and hand
 * it back to be registered. Closing runs the other way: the document emits closing, the manager
 * drops it from its list, and the object is deleted later. Paths are compared after
 * RecentFileList::normalise, so different spellings of one path match.
 */
#include "platform/DocManager.h"

#include <QDir>
#include <QFileInfo>

#include "platform/DirectoryStack.h"
#include "platform/Profile.h"

// --- Document -----------------------------------------------------------------

QString Document::title() const
{
    return m_path.isEmpty() ? QString() : QFileInfo(m_path).fileName();
}

void Document::OnCloseDocument()
{
    // Listeners run while the document is still whole; deleteLater leaves the deletion to the
    // event loop.
    emit closing(this);
    deleteLater();
}

// --- DocTemplate --------------------------------------------------------------

DocTemplate::DocTemplate(const QString &docString)
    : m_parts(docString.split(QLatin1Char('\n')))
{
}

QString DocTemplate::GetDocString(DocStringIndex index) const
{
    return index < m_parts.size() ? m_parts[index] : QString();
}

Document *DocTemplate::OpenDocumentFile(const QString &path)
{
    Document *doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    CreateNewFrame(doc);
    // The frame is made before loading starts. A document that fails to load is closed before the
    // manager has registered it, so no documentRemoved follows.
    const bool ok = path.isEmpty() ? doc->OnNewDocument() : doc->OnOpenDocument(path);
    if (!ok) {
        doc->OnCloseDocument();
        return nullptr;
    }
    if (!path.isEmpty())
        doc->setPathName(path);
    return doc;
}

// --- RecentFileList -----------------------------------------------------------

static const char *const kRecentSection = "Recent File List";

void RecentFileList::load(const Profile &profile)
{
    m_entries.clear();
    for (int i = 0; i < m_size; ++i) {
        // Empty slots are skipped, so the entries close up: File1 and File3 load as the first two.
        const QString v = profile.getString(QLatin1String(kRecentSection),
                                            QStringLiteral("File%1").arg(i + 1));
        if (!v.isEmpty())
            m_entries << v;
    }
}

void RecentFileList::save(Profile &profile) const
{
    // One write of the file for the whole list.
    const Profile::Batch batch(profile);
    // Clearing the section first keeps entries of a longer, earlier list from staying behind.
    profile.deleteSection(QLatin1String(kRecentSection));
    for (int i = 0; i < m_entries.size(); ++i)
        profile.writeString(QLatin1String(kRecentSection), QStringLiteral("File%1").arg(i + 1),
                            m_entries[i]);
}

QString RecentFileList::normalise(const QString &path)
{
    QString p = path;
    // cleanPath takes a backslash for a separator only on Windows, so backslashes are turned
    // first. With /worlds current, tex\..\a.wrl becomes /worlds/a.wrl.
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(CurrentFolder::resolve(p));
}

void RecentFileList::add(const QString &path)
{
    const QString n = normalise(path);
    for (int i = 0; i < m_entries.size(); ++i)
        if (normalise(m_entries[i]) == n) {
            m_entries.removeAt(i);
            break;
        }
    m_entries.prepend(n);
    while (m_entries.size() > m_size)
        m_entries.removeLast();
}

void RecentFileList::remove(int index)
{
    if (index >= 0 && index < m_entries.size())
        m_entries.removeAt(index);
}

bool RecentFileList::removePath(const QString &path)
{
    const QString n = normalise(path);
    for (int i = 0; i < m_entries.size(); ++i)
        if (normalise(m_entries[i]) == n) {
            m_entries.removeAt(i);
            return true;
        }
    return false;
}

// --- DocManager ---------------------------------------------------------------

DocManager::~DocManager() { qDeleteAll(m_templates); }

void DocManager::AddDocTemplate(DocTemplate *tmpl) { m_templates << tmpl; }

void DocManager::addDocument(Document *doc)
{
    if (m_documents.contains(doc))
        return;
    m_documents << doc;
    connect(doc, &Document::closing, this, &DocManager::removeDocument);
    // A document deleted without OnCloseDocument still leaves the list, but without
    // documentRemoved. The pointer is only compared here, not followed.
    connect(doc, &QObject::destroyed, this, [this, doc] { m_documents.removeAll(doc); });
    emit documentAdded(doc);
}

void DocManager::removeDocument(Document *doc)
{
    if (m_documents.removeAll(doc))
        emit documentRemoved(doc);
}

Document *DocManager::OpenDocumentFile(const QString &path)
{
    const QString n = RecentFileList::normalise(path);
    for (Document *d : m_documents)
        if (!d->pathName().isEmpty() && RecentFileList::normalise(d->pathName()) == n)
            return d;
    DocTemplate *t = firstTemplate();
    if (!t)
        return nullptr;
    Document *doc = t->OpenDocumentFile(n);
    if (doc) {
        addDocument(doc);
        addToRecentFileList(n);
    }
    return doc;
}

Document *DocManager::NewDocument()
{
    DocTemplate *t = firstTemplate();
    Document *doc = t ? t->OpenDocumentFile(QString()) : nullptr;
    if (doc)
        addDocument(doc);
    return doc;
}

bool DocManager::SaveAllModified()
{
    // Stops at the first refusal; the documents after it are not asked.
    for (Document *d : m_documents)
        if (!d->SaveModified())
            return false;
    return true;
}

void DocManager::CloseAllDocuments()
{
    // Closing a document takes it out of m_documents through the closing signal, so the loop runs
    // over a copy. Nothing asks about unsaved changes here; SaveAllModified does that.
    const QVector<Document *> docs = m_documents;
    for (Document *d : docs)
        d->OnCloseDocument();
}

void DocManager::addToRecentFileList(const QString &path)
{
    m_recent.add(path);
    if (profile)
        m_recent.save(*profile);
    emit recentFilesChanged();
}

void DocManager::removeFromRecentFileList(int index)
{
    // An index out of range leaves the list as it is, yet the list is still saved and announced.
    m_recent.remove(index);
    if (profile)
        m_recent.save(*profile);
    emit recentFilesChanged();
}

bool DocManager::removeRecentPath(const QString &path)
{
    const bool removed = m_recent.removePath(path);
    if (removed) {
        if (profile)
            m_recent.save(*profile);
        emit recentFilesChanged();
    }
    return removed;
}
