/*
 * Keeps one category's items in a sorted list and moves them between a binary library file, memory
 * and a preview scene. The file is three words (a marker, the item count, the library type)
 * followed by the item records. Reading sets m_broken when the file cannot be taken whole, and
 * writing then refuses to replace it. Selecting an item loads its node and swaps that node into
 * the preview scene, where the category's own updatePreview may add a step such as refitting the
 * camera. Work on stored relative paths runs while a LibraryDirectory object is alive.
 */
#include "library/Library.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTexture2.h>
#include <Inventor/SbViewportRegion.h>

#include "library/LibraryCategories.h"
#include "library/LibraryFile.h"
#include "library/LibraryPaths.h"
#include "nodes/MwTransform.h"
#include "platform/Ui.h"

namespace {
constexpr short kMagic = short(0xFF01);

using LibraryPaths::sameIgnoringCase;

}  // namespace

Library::~Library()
{
    setPreviewRoot(nullptr);
    items.DeleteAll();
}

void Library::PushLibraryDirectory(bool push)
{
    if (push) {
        // The current folder is pushed even when there is no base folder, so that each later pop
        // has its matching push.
        folderStack.PushCurrent();
        if (!LibraryPaths::baseFolder().empty())
            CurrentFolder::set(QString::fromStdString(LibraryPaths::baseFolder()));
    } else {
        folderStack.Pop();
    }
}

// --- reading and writing the library file ----------------------------------------------

bool Library::Read()
{
    // The selection is forgotten before anything can fail. The item list is not emptied here:
    // records read are added to what it already holds.
    currentItem = nullptr;
    currentIndex = -1;
    m_broken = false;
    if (fileName.empty())
        return false;
    const std::string disk = LibraryPaths::onDisk(fileName);
    std::error_code error;
    if (std::filesystem::is_directory(disk, error)) {
        reportBroken("it is a folder");
        return false;
    }
    LibraryFile file;
    if (!file.open(disk, "rb")) {
        // A file that does not exist is not broken, so a later Write may still create it.
        if (std::filesystem::exists(disk, error))
            reportBroken("it cannot be opened");
        return false;
    }
    const auto size = std::filesystem::file_size(disk, error);
    WaitCursor wait;
    LibraryDirectory base(this);
    short magic = 0, count = 0, type = libraryType;
    file.readWord(magic);   // never checked
    const bool header = file.readWord(count) && file.readWord(type);
    // The smallest record is its type word and three empty strings.
    constexpr int kSmallestRecord = 8;
    // Used only to choose the wording of a failure, not to limit the loop. A file of 46 bytes has
    // 40 after its header, room for 5 records at most; if it claims 9 and runs out, the count is
    // blamed. When the size is unknown the largest short stands in, which no count exceeds.
    const long room = error ? 0x7FFF : long(size > 6 ? (size - 6) / kSmallestRecord : 0);
    if (!header || type < LibTexture || type > LibTransform || count < 0) {
        // Not a library file: nothing of it is taken, and it is not written
        // over.
        reportBroken("it is not a library file");
        return false;
    }
    libraryType = type;
    // A library that returns a nonzero type here overrides the one stored in the file.
    if (typeAfterRead())
        libraryType = typeAfterRead();
    int read = 0;
    for (int i = 0; i < count; i++) {
        LibraryItem *item = createItem();
        if (!item->ReadRecord(file)) {
            // A file shorter than its count: the records read so far stay.
            delete item;
            reportBroken(count > room ? "it claims more items than it holds" : "it ends before its last item");
            break;
        }
        items.AddSorted(item);
        ++read;
    }
    if (read > 0)
        if (LibraryItem *first = items.GetAt(0))
            first->LoadFile();
    // Also reached when the file ended early; m_broken tells the two cases apart.
    return true;
}

void Library::reportBroken(const char *why)
{
    // Set before the early return below, so that writing stays blocked even when the message is
    // not shown again.
    m_broken = true;
    // One message for each file a library is pointed at.
    if (m_reported == fileName)
        return;
    m_reported = fileName;
    showMessage(QStringLiteral("The library file %1 could not be read: %2. It is left as it is.")
                    .arg(QString::fromStdString(LibraryPaths::onDisk(fileName)), QLatin1String(why)),
                MsgIcon::Exclamation, MsgOk);
}

short Library::ClampWriteCount(int count) const
{
    // A sole item lacking its description, name or path is not worth a record, so the file is
    // written with a count of 0. Otherwise the count is capped at what its signed word can hold:
    // 40000 items give 32767.
    if (items.GetCount() == 1) {
        const LibraryItem *only = items.GetAt(0);
        if (only->description.empty() || only->defName.empty() || only->filePath.empty())
            return 0;
    }
    return short(std::min(count, 0x7FFF));
}

bool Library::Write()
{
    if (fileName.empty()) {
        fileName = LibraryCategories().GetPreferred(categoryIndex()).filePath;
        // Reading the preferred file first brings its items into the list and sets m_broken if it
        // is unreadable, before anything could replace it.
        Read();
    }
    if (fileName.empty())
        return false;
    // A file that could not be read is not replaced by what was read of it.
    if (m_broken)
        return false;
    const std::string disk = LibraryPaths::onDisk(fileName);
    LibraryPaths::makeParentFolders(disk);
    // The new file is written beside the old one and takes its place only
    // when every write succeeded.
    LibraryFile file;
    if (!file.openTemporaryBeside(disk))
        return false;
    WaitCursor wait;
    LibraryDirectory base(this);
    const short count = ClampWriteCount(items.GetCount());
    file.writeWord(kMagic);
    file.writeWord(count);
    file.writeWord(libraryType);
    bool ok = true;
    // The call stands before "&& ok" so that each item is still written after one has failed; one
    // failure is enough to discard the file.
    for (int i = 0; i < count; i++)
        ok = items.GetAt(i)->Write(file) && ok;
    if (!ok || file.failed()) {
        file.discard();
        return false;
    }
    return file.commit();
}

bool TransformLibrary::Write()
{
    // With no file name this library writes nothing, where the base class would fall back to the
    // category's preferred file.
    return fileName.empty() ? false : Library::Write();
}

// Replaces one record on disk without touching the list in memory. Records are streamed through
// the item itself up to the first whose description matches the item's, ignoring case; the new
// strings are written in its place and the rest is copied. The item gets its old values back on
// each path that changed them. Finding no match is not an error: the result is then true unless
// reading or writing failed.
bool Library::UpdateItemInFile(LibraryItem *item, const std::string &newDescription,
                               const std::string &newDefName, const std::string &newFilePath)
{
    if (!item)
        return false;
    LibraryFile in, out;
    const std::string disk = LibraryPaths::onDisk(fileName);
    if (fileName.empty() || !in.open(disk, "rb") || !out.openTemporaryBeside(disk))
        return false;
    LibraryDirectory base(this);
    // The header is copied unchanged: one record replaces one, so the count in header[1] still
    // holds.
    short header[3] = {0, 0, 0};
    for (short &word : header)
        if (in.readWord(word))
            out.writeWord(word);
    if (in.failed() || in.atEnd() || out.failed()) {
        out.discard();
        return false;
    }
    // The item itself reads each record; its own strings come back at the end.
    const std::string oldDescription = item->description, oldDefName = item->defName,
                      oldFilePath = item->filePath;
    const short oldType = item->itemType;
    const int oldModified = item->modified;
    auto restore = [&] {
        item->description = oldDescription;
        item->defName = oldDefName;
        item->filePath = oldFilePath;
        item->itemType = oldType;
        item->modified = oldModified;
    };
    bool matched = false;
    for (int i = 0; i < header[1] && !in.failed() && !out.failed(); i++) {
        if (!item->ReadRecord(in))
            break;
        // ReadRecord has just overwritten the item's fields, so the comparison needs the saved
        // description.
        if (sameIgnoringCase(item->description, oldDescription)) {
            matched = true;
            break;
        }
        item->WriteRecord(out);
    }
    if (!matched) {
        // No record of that description (a short file included): the file
        // stays as it was.
        const bool ok = !in.failed() && !out.failed();
        restore();
        out.discard();
        return ok;
    }
    item->description = newDescription;
    item->defName = newDefName;
    item->filePath = newFilePath;
    bool ok = item->Write(out);
    // The records after the match are copied as raw bytes, without parsing: 10000 bytes left go
    // over as 4096, 4096 and 1808.
    char buffer[4096];
    for (size_t n; ok && (n = in.readBytes(buffer, sizeof buffer)) > 0;)
        out.writeBytes(buffer, n);
    ok = ok && !in.failed() && !out.failed();
    restore();
    if (!ok) {
        out.discard();
        return false;
    }
    // The source is closed before the commit puts the new file in its place, since some systems
    // refuse to replace a file that is open.
    in.close();
    return out.commit();
}

// --- categories, items, selection ------------------------------------------------------------

void Library::LoadCategoryFile(int index)
{
    // Only points the library at the category's file; an existing file is not read here. Clearing
    // m_reported lets a fault in that file be announced again.
    const LibraryCategory category = LibraryCategories().GetPreferred(index);
    fileName = category.filePath;
    description = category.description;
    currentItem = nullptr;
    currentIndex = -1;
    m_broken = false;
    m_reported.clear();
    std::error_code error;
    const std::string disk = LibraryPaths::onDisk(fileName);
    if (!fileName.empty() && !std::filesystem::exists(disk, error)) {
        // A new category has no file (nor folder) yet: an empty library is
        // made for it.
        NewItem();
        if (!Write() && !std::filesystem::exists(disk, error)) {
            m_reported = fileName;
            showMessage(QStringLiteral("The library file %1 could not be made: its folder cannot be written.")
                            .arg(QString::fromStdString(disk)),
                        MsgIcon::Exclamation, MsgOk);
        }
    }
}

LibraryItem *Library::NewItem()
{
    // The list keeps the item and the library frees it at the end, so the returned pointer is for
    // use, not for deletion.
    LibraryItem *item = createItem();
    SoNode *node = newEmptyNode();
    item->setNode(node);
    item->description = LibraryItem::kPlaceholderDescription;
    if (categoryIndex() != LibCatTexture)
        item->filePath = LibraryPaths::typeFolder(categoryIndex()) + "new.wrl";
    items.AddSorted(item);
    return item;
}

void Library::RemoveItem(int index) { items.RemoveAt(index); }

void Library::SelectItem(short index)
{
    LibraryDirectory base(this);
    // Selecting the same index again keeps the node; moving to another index releases the one left
    // behind.
    if (index != currentIndex && currentItem)
        currentItem->ReleaseNode();
    currentIndex = index;
    currentItem = items.GetAt(index);
    if (currentItem) {
        if (currentItem->FileExists(true))
            currentItem->LoadFile();
        else
            currentItem->ShowMissingFileMessage();
    }
    updatePreview();
}

// The kind of blank node each category uses for a new item, and for a selected item that has no
// node when the preview is updated.
SoNode *TextureLibrary::newEmptyNode() const { return new SoTexture2; }
SoNode *MaterialLibrary::newEmptyNode() const { return new SoMaterial; }
SoNode *ObjectLibrary::newEmptyNode() const { return new SoSeparator; }
SoNode *TransformLibrary::newEmptyNode() const { return new MwTransform; }

// --- previews ---------------------------------------------------------------------------------

void Library::setPreviewRoot(SoSeparator *root)
{
    // The new root is referenced before the old one is released. If both are the same node, the
    // reverse order could drop its count to zero and delete it.
    if (root)
        root->ref();
    if (previewRoot)
        previewRoot->unref();
    previewRoot = root;
}

void Library::fitPreviewCamera()
{
    if (previewCamera && previewRoot)
        previewCamera->viewAll(previewRoot, SbViewportRegion(111, 112), 1.0f);
}

void Library::updatePreview()
{
    if (!previewRoot || !currentItem)
        return;
    if (!currentItem->getNode()) {
        SoNode *node = newEmptyNode();
        currentItem->setNode(node);
    }
    SoNode *node = currentItem->getNode();
    // The old preview node is replaced at its own position, so its siblings keep their order in
    // the scene. If it is not under the root nothing is inserted, but previewNode still moves on
    // to the new node.
    const int at = previewRoot->findChild(previewNode);
    if (at >= 0)
        previewRoot->replaceChild(at, node);
    previewNode = node;
}

void TextureLibrary::updatePreview()
{
    // The base version puts the item's own texture in the scene first. That node stays there when
    // its name is empty, already absolute, or leads to no file.
    Library::updatePreview();
    // Items name their image from the base folder with the stored separators
    // ("Texture\\leaf.gif"). The preview shows, and a drag carries, a copy
    // of the item's texture that names the file as found on disk; the item
    // keeps its name as stored.
    if (!previewRoot || !previewNode || !previewNode->isOfType(SoTexture2::getClassTypeId()))
        return;
    const std::string stored = static_cast<SoTexture2 *>(previewNode)->filename.getValue().getString();
    if (stored.empty() || stored[0] == '/')
        return;
    std::string disk;
    {
        // The stored name is relative, so it is resolved while the library's folder is in force.
        LibraryDirectory atBase(this);
        disk = LibraryPaths::onDisk(stored);
    }
    if (!LibraryPaths::fileExists(disk))
        return;
    auto *shown = static_cast<SoTexture2 *>(previewNode->copy());
    shown->filename.setValue(disk.c_str());
    const int at = previewRoot->findChild(previewNode);
    if (at >= 0)
        previewRoot->replaceChild(at, shown);
    // Remembering the copy lets the next update find it under the root and replace it.
    previewNode = shown;
}

void MaterialLibrary::updatePreview()
{
    // The material preview follows only while its node is still in the scene.
    if (previewRoot && currentItem && previewRoot->findChild(previewNode) >= 0)
        Library::updatePreview();
}

void ObjectLibrary::updatePreview()
{
    Library::updatePreview();
    // The camera is fitted after the swap, because viewAll measures what the root holds at that
    // moment.
    if (previewRoot && currentItem)
        fitPreviewCamera();
}

void TransformLibrary::updatePreview()
{
    Library::updatePreview();
    if (previewRoot && currentItem)
        fitPreviewCamera();
}
