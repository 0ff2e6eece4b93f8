/*
 * Loads and saves the nodes behind library items, names their files and keeps the item list sorted
 * by description. An item's record (type, description, DEF name, path) goes into the library file,
 * while its node lives in a VRML file of its own, read by LoadFile and written by SaveFile through
 * writeItemFile. The node is held by reference in m_node and may be absent; SaveFile then leaves
 * the item's file alone and reports success. When a stored path fails, several methods turn to the
 * type folder of the item's kind and change filePath to match. The list holds bare pointers, which
 * DeleteAll alone deletes.
 */
#include "library/LibraryItem.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unordered_set>

#include <Inventor/SbName.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTexture2.h>

#include "core/MwRuntime.h"
#include "core/MwVrmlText.h"
#include "library/LibraryFile.h"
#include "library/LibraryPaths.h"
#include "nodes/MwImageTexture.h"
#include "platform/Ui.h"

namespace fs = std::filesystem;

namespace {
const char kHeader[] = "#VRML V2.0 utf8\n\n";

using LibraryPaths::lowerCase;

// The first child of what a reader returned, or none.
SoNode *firstChild(SoNode *root)
{
    if (!root || !root->isOfType(SoGroup::getClassTypeId()) || static_cast<SoGroup *>(root)->getNumChildren() == 0)
        return nullptr;
    return static_cast<SoGroup *>(root)->getChild(0);
}

// The bytes of two files are the same.
bool sameContents(const std::string &a, const std::string &b)
{
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb)
        return false;
    // With both ends given, std::equal also compares the lengths, so a file that is merely the
    // beginning of the other does not match.
    return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

// "brick.gif" with n = 2 gives "brick2.gif".
std::string numberedName(const std::string &name, int n)
{
    const size_t dot = name.find_last_of('.');
    // A dot in first place does not start an extension: ".gif" with n = 1 gives ".gif1".
    if (dot == std::string::npos || dot == 0)
        return name + std::to_string(n);
    return name.substr(0, dot) + std::to_string(n) + name.substr(dot);
}
}  // namespace

// --- the item base ------------------------------------------------------------------------

LibraryItem::~LibraryItem() { setNode(nullptr); }

// The new node is referenced before the old one is released. If both are the same node, or the new
// one hangs below the old, the other order could delete it before it is stored.
void LibraryItem::setNode(SoNode *node)
{
    if (node)
        node->ref();
    if (m_node)
        m_node->unref();
    m_node = node;
}

void LibraryItem::ReleaseNode() { setNode(nullptr); }

bool LibraryItem::IsOfType(short type) const
{
    return type == LibItemAny || type == itemType;
}

void LibraryItem::ApplyDefName(const std::string &name)
{
    if (m_node)
        m_node->setName(SbName(name.c_str()));
    else
        ShowMissingFileMessage();
}

void LibraryItem::ShowMissingFileMessage() const
{
    // A placeholder item has not been given a file yet, so there is nothing missing to report.
    if (description == kPlaceholderDescription)
        return;
    showMessage(QStringLiteral("This item's related file no longer exists. \n"
                               "You may Edit the current item's path, or Delete the item"),
                MsgIcon::Exclamation, MsgOk);
}

// The order of the type word and the three strings is the file format and must match ReadRecord.
void LibraryItem::WriteRecord(LibraryFile &file)
{
    file.writeWord(itemType);
    file.writeString(description);
    file.writeString(defName);
    file.writeString(filePath);
    modified = 0;
}

bool LibraryItem::Write(LibraryFile &file)
{
    WriteRecord(file);
    // SaveFile runs even when the library file has already failed, so the item's own file is still
    // written; the result covers both.
    const bool saved = SaveFile();
    return saved && !file.failed();
}

bool LibraryItem::ReadRecord(LibraryFile &file)
{
    short type = 0;
    if (!file.readWord(type))
        return false;
    itemType = type;
    return file.readString(description) && file.readString(defName) && file.readString(filePath);
}

std::string LibraryItem::GetFileName(const std::string &path) { return LibraryPaths::fileNamePart(path); }

// "brick.gif" becomes "brick.wrl", and a name without an extension just gets the ending. An empty
// name stays empty, which callers take to mean that there is no file to look for.
std::string LibraryItem::MakeWrlFileName(const std::string &path)
{
    std::string name = GetFileName(path);
    if (name.empty())
        return name;
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name + ".wrl";
}

bool LibraryItem::FileExistsAt(const std::string &path) { return LibraryPaths::fileExists(path); }

bool LibraryItem::FileExists(bool relocate)
{
    if (FileExistsAt(filePath))
        return true;
    if (!relocate)
        return false;
    const std::string name = GetFileName(filePath);
    const std::string candidate = LibraryPaths::typeFolder(categoryIndex()) + name;
    if (name.empty() || !FileExistsAt(candidate))
        return false;
    // Finding the file in the type folder changes the item: the new path replaces the stored one.
    filePath = candidate;
    return true;
}

void LibraryItem::MakeUniqueFileName()
{
    const std::string folder = GetFolderName();
    // The names on disk, listed once: a case-insensitive test of each
    // candidate against them.
    std::unordered_set<std::string> taken;
    std::error_code ec;
    for (fs::directory_iterator it(LibraryPaths::onDisk(folder), ec), end; !ec && it != end; it.increment(ec))
        taken.insert(lowerCase(it->path().filename().string()));
    // Counting goes "A0000000" to "Z0000000", then "AA000000", "BA000000" and so on: at Z the
    // first position returns to A and the next one advances. The name is merely chosen, no file is
    // created, and filePath stays as it was if no name is free.
    std::string name = "00000000";
    for (;;) {
        // The first position counts fastest; "0" is a position not yet used.
        size_t i = 0;
        for (; i < name.size(); ++i) {
            if (name[i] == '0') {
                name[i] = 'A';
                break;
            }
            if (name[i] != 'Z') {
                ++name[i];
                break;
            }
            name[i] = 'A';
        }
        if (i == name.size())
            return;   // every name is taken
        const std::string file = name + ".QZN";
        if (!taken.count(lowerCase(file))) {
            filePath = folder + file;
            return;
        }
    }
}

// ChooseItemFile compares this text byte for byte with files on disk, so a change to the header or
// the layout makes item files written earlier count as different.
std::string LibraryItem::itemFileText(SoNode *root)
{
    MwRuntime::clearWrittenNodes();
    std::string text = kHeader + mwWriteVrml(&root, 1);
    MwRuntime::clearWrittenNodes();
    return text;
}

// Tries the stored path first, then the .wrl name in the type folder of the item's kind. filePath
// ends up naming the file really written, or empty when both attempts fail. A path outside the
// base folder is refused, not written.
bool LibraryItem::writeItemFile(SoNode *root)
{
    const std::string text = itemFileText(root);
    auto tryWrite = [&text](const std::string &stored) {
        if (stored.empty() || !LibraryPaths::insideBase(stored))
            return false;
        const std::string disk = LibraryPaths::onDisk(stored);
        LibraryPaths::makeParentFolders(disk);
        // Written beside the old file, which it replaces once complete.
        LibraryFile file;
        if (!file.openTemporaryBeside(disk))
            return false;
        file.writeBytes(text.data(), text.size());
        return file.commit();
    };
    if (tryWrite(filePath))
        return true;
    const std::string name = MakeWrlFileName(filePath);
    const std::string fallback = name.empty() ? std::string() : LibraryPaths::typeFolder(categoryIndex()) + name;
    if (tryWrite(fallback)) {
        filePath = fallback;
        return true;
    }
    filePath.clear();
    return false;
}

bool LibraryItem::saveInSeparator(SoNode *child)
{
    // A new node has a reference count of 0 and is referenced before use, so that a ref and unref
    // during writing cannot delete it. The final unref frees the separator, and with it a child
    // that nobody else references, such as the material copy; an item's own node survives through
    // m_node.
    SoSeparator *root = new SoSeparator;
    root->ref();
    root->addChild(child);
    const bool ok = writeItemFile(root);
    root->unref();
    return ok;
}

void LibraryItem::loadFirstChild()
{
    if (SoNode *root = readItemFile()) {
        // The child belongs to the root, so setNode must take its reference before the root is
        // released. An unreadable or empty file leaves the item's present node in place.
        if (SoNode *first = firstChild(root))
            setNode(first);
        root->unref();
    }
}

// The root comes back with one reference taken here, which the caller must release.
SoNode *LibraryItem::readItemFile() const
{
    if (filePath.empty())
        return nullptr;
    SoNode *root = MwRuntime::readFile(LibraryPaths::onDisk(filePath).c_str(), TRUE);
    if (root)
        root->ref();
    return root;
}

// --- textures ------------------------------------------------------------------------------

// A scene's ImageTexture names its image in url (its filename is what it
// loaded); a Texture2 in filename.
std::string TextureLibraryItem::imageFileName() const
{
    if (m_node && m_node->isOfType(MwImageTexture::getClassTypeId())) {
        const MwMFString &url = static_cast<MwImageTexture *>(m_node)->url;
        return url.getNum() > 0 ? url[0].getString() : std::string();
    }
    if (m_node && m_node->isOfType(SoTexture2::getClassTypeId()))
        return static_cast<SoTexture2 *>(m_node)->filename.getValue().getString();
    return std::string();
}

void TextureLibraryItem::setImageFileName(const std::string &name)
{
    if (m_node && m_node->isOfType(MwImageTexture::getClassTypeId()))
        static_cast<MwImageTexture *>(m_node)->url.setValue(name.c_str());
    else if (m_node && m_node->isOfType(SoTexture2::getClassTypeId()))
        static_cast<SoTexture2 *>(m_node)->filename.setValue(name.c_str());
}

// Needs a node, which both callers check first. Either kind of texture is written as a Texture2
// with the image's file name, under the item's DEF name or, if that is empty, the node's own name.
// The tree is returned unreferenced.
SoSeparator *TextureLibraryItem::itemTree() const
{
    SoSeparator *root = new SoSeparator;
    SoTexture2 *texture = new SoTexture2;
    texture->filename.setValue(imageFileName().c_str());
    texture->setName(defName.empty() ? m_node->getName() : SbName(defName.c_str()));
    root->addChild(texture);
    return root;
}

bool TextureLibraryItem::SaveFile()
{
    // Without a node there is nothing new to write, and the file on disk stays as it is.
    if (!m_node)
        return true;
    SoSeparator *root = itemTree();
    root->ref();
    const bool ok = writeItemFile(root);
    root->unref();
    modified = 0;
    return ok;
}

// Picks a path for the item file without writing it. With "brick.gif", "brick.wrl" is tried first,
// then "brick1.wrl" and "brick2.wrl", until a name is free or its file already holds this item's
// exact text. Without a node there is no text to compare, and the first name is taken.
void TextureLibraryItem::ChooseItemFile(const std::string &imagePath)
{
    const std::string name = MakeWrlFileName(imagePath);
    const std::string folder = LibraryPaths::typeFolder(LibCatTexture);
    filePath = folder + name;
    if (!m_node || name.empty())
        return;
    SoSeparator *root = itemTree();
    root->ref();
    const std::string text = itemFileText(root);
    root->unref();
    for (int n = 1; FileExistsAt(filePath); ++n) {
        std::ifstream f(LibraryPaths::onDisk(filePath), std::ios::binary);
        const std::string onDisk((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        if (onDisk == text)
            break;   // the same item file: shared
        filePath = folder + numberedName(name, n);
    }
}

// Searches depth first and returns the first match in child order. The node still belongs to the
// tree, so the root must stay referenced while the result is used.
SoNode *TextureLibraryItem::FindImageTexture(SoGroup *group)
{
    if (!group)
        return nullptr;
    for (int i = 0; i < group->getNumChildren(); i++) {
        SoNode *child = group->getChild(i);
        if (child->isOfType(SoGroup::getClassTypeId()))
            if (SoNode *found = FindImageTexture(static_cast<SoGroup *>(child)))
                return found;
        if (child->isOfType(MwImageTexture::getClassTypeId()))
            return child;
    }
    return nullptr;
}

void TextureLibraryItem::LoadFile()
{
    bool relocated = false;
    if (!FileExistsAt(filePath)) {
        if (!FileExists(true)) {
            ReleaseNode();
            return;
        }
        relocated = true;
    }
    SoNode *root = readItemFile();
    if (root) {
        SoNode *first = firstChild(root);
        // A file written by SaveFile has a Texture2 as its first child and is used directly. For
        // other files a new Texture2 takes the first url of the first ImageTexture found, and
        // stays without an image when there is none.
        if (first && first->isOfType(SoTexture2::getClassTypeId())) {
            setNode(first);
        } else {
            SoTexture2 *texture = new SoTexture2;
            if (root->isOfType(SoGroup::getClassTypeId()))
                if (SoNode *image = FindImageTexture(static_cast<SoGroup *>(root))) {
                    const MwMFString &url = static_cast<MwImageTexture *>(image)->url;
                    if (url.getNum() > 0)
                        texture->filename.setValue(url[0]);
                }
            setNode(texture);
        }
        root->unref();
    }
    // An item file found in another folder may name an image that did not stay where it was. If
    // the image cannot be found either, the item ends up without a node, as if its file were
    // missing.
    if (relocated && !LocateImage())
        ReleaseNode();
}

bool TextureLibraryItem::LocateImage()
{
    if (!m_node)
        return false;
    // The stored name is tried first, then the bare file name in the item's folder and in the
    // texture folder. A hit in one of those two is written into the node, so the next load or save
    // uses the new place.
    const std::string image = imageFileName();
    if (FileExistsAt(image))
        return true;
    const std::string name = GetFileName(image);
    for (const std::string &candidate : {GetFolderName() + name, LibraryPaths::typeFolder(LibCatTexture) + name}) {
        if (!name.empty() && FileExistsAt(candidate)) {
            setImageFileName(candidate);
            return true;
        }
    }
    return false;
}

void TextureLibraryItem::CopyImageIntoLibrary()
{
    if (!m_node)
        return;
    std::string source = imageFileName();
    if (!FileExistsAt(source)) {
        if (!LocateImage())
            return;
        source = imageFileName();
    }
    // An image of the same name that is a different picture keeps its name;
    // this one takes the first free numbered name, and identical images share
    // one copy.
    const std::string name = GetFileName(source);
    std::string destination = GetFolderName() + name;
    const std::string sourceDisk = LibraryPaths::onDisk(source);
    for (int n = 1; FileExistsAt(destination); ++n) {
        const std::string destinationDisk = LibraryPaths::onDisk(destination);
        std::error_code ec;
        if (fs::equivalent(sourceDisk, destinationDisk, ec) || sameContents(sourceDisk, destinationDisk))
            break;
        // The number is always added to the original name: "brick1.gif" is followed by
        // "brick2.gif", not "brick12.gif".
        destination = GetFolderName() + numberedName(name, n);
    }
    // If the destination exists here, the loop stopped at the source itself or at an identical
    // image, and nothing needs copying.
    if (!FileExistsAt(destination)) {
        const std::string disk = LibraryPaths::onDisk(destination);
        LibraryPaths::makeParentFolders(disk);
        std::error_code ec;
        fs::copy_file(sourceDisk, disk, fs::copy_options::none, ec);
    }
    setImageFileName(destination);
}

// --- materials, objects, transforms -----------------------------------------------------

// A copy of the material at this moment.
bool MaterialLibraryItem::SaveFile()
{
    if (!m_node)
        return true;
    // Working on a copy lets the DEF name be set without renaming the material in the scene. The
    // copy is not referenced here; the separator in saveInSeparator owns and frees it.
    SoNode *copy = m_node->copy();
    // The item's DEF name goes into its file; a material taken from a world
    // keeps its own name there.
    if (!defName.empty())
        copy->setName(SbName(defName.c_str()));
    return saveInSeparator(copy);
}

void MaterialLibraryItem::LoadFile()
{
    if (!FileExistsAt(filePath)) {
        // Unlike FileExists, this looks for the name with the .wrl ending, the one writeItemFile
        // uses in the type folder: a missing "gold.mat" is looked for as "gold.wrl".
        const std::string name = MakeWrlFileName(filePath);
        const std::string candidate = LibraryPaths::typeFolder(LibCatMaterial) + name;
        if (name.empty() || !FileExistsAt(candidate)) {
            ReleaseNode();
            return;
        }
        filePath = candidate;
    }
    loadFirstChild();
}

bool ObjectLibraryItem::SaveFile()
{
    if (!m_node)
        return true;
    // The object is the first node under the item's root: it is written under
    // the item's DEF name, and a node of the world it came from keeps its own
    // name once the file is written.
    SoNode *object = m_node;
    if (m_node->isOfType(SoGroup::getClassTypeId()) && static_cast<SoGroup *>(m_node)->getNumChildren() > 0)
        object = static_cast<SoGroup *>(m_node)->getChild(0);
    const SbName own = object->getName();
    // A node that is not a group, or has no children, is its own object and is written under the
    // name it has.
    if (!defName.empty() && object != m_node)
        object->setName(SbName(defName.c_str()));
    const bool ok = writeItemFile(m_node);
    // The name is put back whether or not the write succeeded, since the node may also be part of
    // a world.
    object->setName(own);
    return ok;
}

void ObjectLibraryItem::LoadFile()
{
    if (SoNode *root = readItemFile()) {
        // Objects keep the whole root, where the other kinds keep its first child, and SaveFile
        // accordingly writes the node without wrapping it in a separator.
        setNode(root);
        root->unref();
    }
}

bool ObjectLibraryItem::CopyFromFile(const std::string &source)
{
    // filePath has to be chosen beforehand: it is the destination, must lie inside the base folder
    // and must not exist yet, so no item file is overwritten.
    if (!LibraryPaths::insideBase(filePath) || FileExistsAt(filePath))
        return false;
    const std::string disk = LibraryPaths::onDisk(filePath);
    LibraryPaths::makeParentFolders(disk);
    std::error_code ec;
    return fs::copy_file(LibraryPaths::onDisk(source), disk, fs::copy_options::none, ec);
}

bool TransformLibraryItem::SaveFile() { return !m_node || saveInSeparator(m_node); }

void TransformLibraryItem::LoadFile()
{
    loadFirstChild();
}

// --- the list -------------------------------------------------------------------------------

bool LibraryItemList::AddSorted(LibraryItem *item)
{
    // The place after every item whose key is not above the new one's: the
    // list is kept in this order, so a binary search finds it.
    const std::string key = lowerCase(item->description);
    // Case is ignored and equal keys keep their order of arrival: in "apple", "Brick", "cedar" a
    // new "brick" goes to index 2. The search relies on the order, so an item whose description
    // changes must be taken out and added again.
    const auto at = std::upper_bound(m_items.begin(), m_items.end(), key,
                                     [](const std::string &k, const LibraryItem *other) {
                                         return k < lowerCase(other->description);
                                     });
    m_items.insert(at, item);
    return true;
}

void LibraryItemList::InsertAt(int index, LibraryItem *item)
{
    // An index out of range puts the item at the front, and that includes the count itself: with
    // three items, index 3 inserts at 0. The sorted order is not checked here.
    if (index < 0 || index >= GetCount())
        m_items.insert(m_items.begin(), item);
    else
        m_items.insert(m_items.begin() + index, item);
}

// Only unlinks the item; whoever removes it must delete it. An index out of range is ignored.
void LibraryItemList::RemoveAt(int index)
{
    if (index >= 0 && index < GetCount())
        m_items.erase(m_items.begin() + index);
}

void LibraryItemList::DeleteAll()
{
    std::vector<LibraryItem *> items;
    // The list is emptied before the first item is deleted, so it never holds a pointer to a
    // deleted item.
    items.swap(m_items);
    for (LibraryItem *item : items)
        delete item;
}

LibraryItem *LibraryItemList::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_items[size_t(index)] : nullptr;
}
