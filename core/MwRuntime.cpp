#include "core/MwRuntime.h"
#include "core/MwTypeAnswer.h"

#include "core/MwCurrentFolder.h"
#include "core/MwDataLink.h"
#include "core/MwMessageSink.h"
#include "core/MwMultipleFields.h"
#include "core/MwNameCache.h"
#include "core/MwOutput.h"
#include "core/MwProto.h"
#include "core/MwReader.h"
#include "core/MwWritePause.h"

#include <Inventor/SoInput.h>
#include <Inventor/errors/SoError.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/lists/SoNodeList.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoNode.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <utility>
#include <unordered_set>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdint>
#include <vector>

std::atomic<int> MwRuntime::readState{0};
std::atomic<int> MwRuntime::bytesRead{0};
std::atomic<int> MwRuntime::fileLength{0};
std::atomic<int> MwRuntime::errorShown{0};
SoSFTime *MwRuntime::realTimeField = nullptr;

namespace {

// Functions by node type, looked up for every node the reader and the
// copies make: a table indexed by the type's key.
template <class Fn>
class Registry {
public:
    Fn &operator[](int16_t key)
    {
        const size_t k = static_cast<uint16_t>(key);
        if (k >= fns_.size())
            fns_.resize(k + 1, nullptr);
        return fns_[k];
    }
    Fn find(int16_t key) const
    {
        const size_t k = static_cast<uint16_t>(key);
        return k < fns_.size() ? fns_[k] : nullptr;
    }

private:
    std::vector<Fn> fns_;
};

Registry<MwRuntime::DataLinkFn> &dataLinks()
{
    static Registry<MwRuntime::DataLinkFn> r;
    return r;
}
Registry<MwRuntime::CopyFn> &copies()
{
    static Registry<MwRuntime::CopyFn> r;
    return r;
}
Registry<MwRuntime::AddChildFn> &addChildren()
{
    static Registry<MwRuntime::AddChildFn> r;
    return r;
}
Registry<MwRuntime::NodeFn> &syncs()
{
    static Registry<MwRuntime::NodeFn> r;
    return r;
}
Registry<MwRuntime::NodeFn> &afterSyncs()
{
    static Registry<MwRuntime::NodeFn> r;
    return r;
}
Registry<MwRuntime::NodeFn> &clears()
{
    static Registry<MwRuntime::NodeFn> r;
    return r;
}
Registry<MwRuntime::DragSensorFn> &dragSensors()
{
    static Registry<MwRuntime::DragSensorFn> r;
    return r;
}
std::vector<SoType> &lightTypes()
{
    static std::vector<SoType> r;
    return r;
}

struct VrmlNames {
    std::mutex mutex;
    std::map<std::string, std::string> privateByName;
    std::map<int16_t, std::string> byType;
    std::map<std::string, SoType> byName;
    std::map<std::string, SoType> fieldByName;
    std::map<int16_t, std::string> fieldNameByType;
    std::map<std::string, std::string> vrmlByPrivate;
    // Counts the changes of privateByName (what the reader's rewrite maps).
    unsigned generation = 0;
};
VrmlNames &names()
{
    static VrmlNames n;
    return n;
}

template <class Fn>
Fn lookup(const Registry<Fn> &r, const SoNode *node)
{
    if (!node)
        return nullptr;
    return r.find(node->getTypeId().getKey());
}

std::unordered_set<const SoNode *> &writtenNodes()
{
    static std::unordered_set<const SoNode *> list;
    return list;
}

std::mutex g_logMutex;
std::string g_fallbackLogFolder;

std::string userDataFolder()
{
    std::string base;
    if (const char *x = std::getenv("XDG_DATA_HOME"); x && *x)
        base = x;
    else if (const char *h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.local/share";
    else
        return std::string();
    std::string dir = base + "/QuorbelBuilder";
    // Create the folder and any missing parents.
    for (size_t i = 1; i <= dir.size(); i++)
        if (i == dir.size() || dir[i] == '/')
            ::mkdir(dir.substr(0, i).c_str(), 0755);
    return dir;
}

// Appends the line to the log at path. A log that is a link, not a plain
// file, not the user's own or linked under another name as well is left
// alone: a world's folder could hold one pointing at any of the user's files.
bool appendLine(const std::string &path, const std::string &line)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                          0644);
    if (fd < 0)
        return false;
    struct stat st;
    const bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
    if (ours) {
        const std::string text = line + '\n';
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
    }
    ::close(fd);
    return ours;
}

}  // namespace

// --- read-error handler ------------------------------------------------------

void MwRuntime::setFallbackLogFolder(const std::string &folder)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_fallbackLogFolder = folder;
}

std::string MwRuntime::logText(const std::string &text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7f) {
            out += ch;
            continue;
        }
        out += '\\';
        if (c == '\n')
            out += 'n';
        else if (c == '\r')
            out += 'r';
        else if (c == '\t')
            out += 't';
        else {
            out += 'x';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

void MwRuntime::appendToErrorLog(const std::string &line)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (!appendLine(MwCurrentFolder::resolve("error.log"), line)) {
        std::string folder = g_fallbackLogFolder.empty() ? userDataFolder() : g_fallbackLogFolder;
        if (!folder.empty())
            appendLine(folder + "/error.log", line);
    }
}

namespace {

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The library's messages name the program's classes by their private names
// and unknown types with the reader's prefix: the user reads VRML names.
std::string withVrmlNames(const std::string &text)
{
    static const std::string unknown = MwReader::kUnknownTypePrefix;
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (!isNameChar(text[i])) {
            out += text[i++];
            continue;
        }
        size_t end = i;
        while (end < text.size() && isNameChar(text[end]))
            end++;
        std::string word = text.substr(i, end - i);
        static const std::string proto = MwRuntime::protoTypeName("");
        if (word.compare(0, unknown.size(), unknown) == 0) {
            word.erase(0, unknown.size());
        } else if (word.compare(0, proto.size(), proto) == 0) {
            word.erase(0, proto.size());
        } else {
            std::lock_guard<std::mutex> lock(names().mutex);
            auto it = names().vrmlByPrivate.find(word);
            if (it != names().vrmlByPrivate.end())
                word = it->second;
        }
        out += word;
        i = end;
    }
    return out;
}

// "…\n\tOccurred at line N in FILE": "FILE, line N".
std::string locationOf(const std::string &text)
{
    static const std::string marker = "Occurred at line";
    const size_t at = text.find(marker);
    if (at == std::string::npos)
        return std::string();
    size_t p = at + marker.size();
    while (p < text.size() && text[p] == ' ')
        p++;
    size_t numberEnd = p;
    while (numberEnd < text.size() && text[numberEnd] >= '0' && text[numberEnd] <= '9')
        numberEnd++;
    const std::string line = text.substr(p, numberEnd - p);
    std::string where;
    const size_t in = text.find(" in ", numberEnd);
    if (in != std::string::npos) {
        where = text.substr(in + 4);
        where = where.substr(0, where.find('\n'));
    }
    if (where == "<memory>")
        where.clear();
    return (where.empty() ? std::string() : where + ", ") + "line " + line;
}

}  // namespace

void MwRuntime::readErrorCB(const SoError *error, void *)
{
    std::string text = error ? error->getDebugString().getString() : "";
    // The library's name at the start of the message gives way to "Parsing:".
    size_t at = text.find("Inventor");
    if (at != std::string::npos) {
        text.replace(at, 8, "Parsing:");
    } else if (text.compare(0, 4, "Coin") == 0) {
        text.replace(0, 4, "Parsing:");
    }

    // An unknown type is told where its name stands, not where the library
    // gave up on its body.
    std::string unknownType;
    {
        const size_t open = text.find("Node type ``");
        const size_t close = open == std::string::npos ? open : text.find("''", open + 12);
        if (close != std::string::npos)
            unknownType = text.substr(open + 12, close - open - 12);
        static const std::string marker = "Occurred at line ";
        const size_t line = text.find(marker);
        if (!unknownType.empty() && line != std::string::npos)
            MwReader::changeLineNumber(text, line + marker.size(), [&unknownType](int reported) {
                return MwReader::lineOfTypeName(unknownType, reported);
            });
    }

    if (text.find("EXTERNPROT") != std::string::npos) {
        const std::string where = locationOf(text);
        MwMessageSink::postMessage("External Prototype found in file. \n" + (where.empty() ? std::string() : where + ": ") +
                                   "External Prototypes are not currently supported.");
        errorShown = 1;
        return;
    }
    // A PROTO named inside its own body is not a node type yet.
    static const std::string protoPrefix = protoTypeName("");
    if (unknownType.compare(0, protoPrefix.size(), protoPrefix) == 0) {
        const std::string name = unknownType.substr(protoPrefix.size());
        for (const MwProto *p : MwProto::protoStack)
            if (p && name == p->protoName.getString()) {
                const size_t open = text.find("Node type ``");
                const size_t end = text.find('\n', open);
                text.replace(open, (end == std::string::npos ? text.size() : end) - open,
                             "PROTO " + name + " is used inside its own body");
                break;
            }
    }
    if (text.find("EOF reached before end of comment") != std::string::npos)
        return;

    text = withVrmlNames(text);
    // The box: where the first error is and what it says.
    std::string what = text.substr(0, text.find('\n'));
    static const std::string prefix = "Parsing: read error: ";
    if (what.compare(0, prefix.size(), prefix) == 0)
        what.erase(0, prefix.size());
    const std::string where = locationOf(text);
    const std::string head = "Error Parsing File. \n" + (where.empty() ? std::string() : where + ": ") + what;
    const std::string box = head + "\nParsing errors were recorded in error.log file.";
    if (MwReader::collectingProblems()) {
        // An unknown node type: the library's next word names the field and
        // the node it was met in.
        static const std::string held = "Couldn't read value for field ";
        if (what.compare(0, held.size(), held) == 0)
            MwReader::addProblemContext(" (in field " + what.substr(held.size()) + ")");
        const bool unknownNode = what.find("not recognized") != std::string::npos;
        MwReader::reportProblem(text, box, unknownNode ? head.size() : std::string::npos);
        return;
    }
    appendToErrorLog(text);
    if (!errorShown && readState) {
        errorShown = 1;
        MwMessageSink::postMessage(box);
    }
}

// --- registries ----------------------------------------------------------------

void MwRuntime::registerDataLink(SoType type, DataLinkFn fn) { dataLinks()[type.getKey()] = fn; }
void MwRuntime::registerCopy(SoType type, CopyFn fn) { copies()[type.getKey()] = fn; }
void MwRuntime::registerAddChild(SoType type, AddChildFn fn) { addChildren()[type.getKey()] = fn; }
void MwRuntime::registerSyncChildren(SoType type, NodeFn fn) { syncs()[type.getKey()] = fn; }
void MwRuntime::registerAfterSync(SoType type, NodeFn fn) { afterSyncs()[type.getKey()] = fn; }
void MwRuntime::registerClearReferences(SoType type, NodeFn fn) { clears()[type.getKey()] = fn; }
void MwRuntime::registerLightType(SoType type) { lightTypes().push_back(type); }

namespace {
std::atomic<int> g_lightsAlive{0};
}

void MwRuntime::countLight(int delta) { g_lightsAlive.fetch_add(delta, std::memory_order_relaxed); }
int MwRuntime::lightsAlive() { return g_lightsAlive.load(std::memory_order_relaxed); }

SbBool MwRuntime::isLight(const SoNode *node)
{
    if (!node)
        return FALSE;
    // Answered once per type: groups ask it of every child they read.
    thread_local std::vector<signed char> known;
    const signed char light = mwAnswerOncePerType(known, node->getTypeId(), [](SoType type) {
        for (const SoType &t : lightTypes())
            if (type.isDerivedFrom(t))
                return 1;
        return 0;
    });
    return light ? TRUE : FALSE;
}

void MwRuntime::registerDragSensor(SoType type, DragSensorFn fn) { dragSensors()[type.getKey()] = fn; }

void MwRuntime::attachDragSensors(SoNode *group, const SoMFNode &children)
{
    for (int i = 0; i < children.getNum(); i++)
        if (DragSensorFn fn = lookup(dragSensors(), children[i]))
            fn(children[i], group);
}

namespace {
// The types whose VRML name is "ROUTE", by key: asked for every node a body
// copy makes, without the names' lock.
std::atomic<uint8_t> g_routeTypes[1 << 16];

void noteVrmlName(SoType type, const char *vrmlName)
{
    g_routeTypes[static_cast<uint16_t>(type.getKey())] = vrmlName && std::strcmp(vrmlName, "ROUTE") == 0;
}
}  // namespace

SbBool MwRuntime::isRoute(const SoNode *node)
{
    if (!node)
        return FALSE;
    return g_routeTypes[static_cast<uint16_t>(node->getTypeId().getKey())].load(std::memory_order_relaxed) != 0;
}

void MwRuntime::registerVrmlName(SoType type, const char *vrmlName)
{
    std::lock_guard<std::mutex> lock(names().mutex);
    names().byType[type.getKey()] = vrmlName;
    noteVrmlName(type, vrmlName);
    names().byName[vrmlName] = type;
    std::string &mapped = names().privateByName[vrmlName];
    if (mapped != type.getName().getString()) {
        mapped = type.getName().getString();
        names().generation++;
    }
    names().vrmlByPrivate[type.getName().getString()] = vrmlName;
}

void MwRuntime::unregisterVrmlName(SoType type)
{
    std::lock_guard<std::mutex> lock(names().mutex);
    auto it = names().byType.find(type.getKey());
    if (it == names().byType.end())
        return;
    auto byName = names().byName.find(it->second);
    if (byName != names().byName.end() && byName->second == type) {
        names().byName.erase(byName);
        names().privateByName.erase(it->second);
        names().generation++;
    }
    names().byType.erase(it);
    noteVrmlName(type, nullptr);
}

std::string MwRuntime::protoTypeName(const char *protoName) { return std::string("QbProto_") + (protoName ? protoName : ""); }

unsigned MwRuntime::vrmlNamesGeneration()
{
    std::lock_guard<std::mutex> lock(names().mutex);
    return names().generation;
}

std::string MwRuntime::privateNameOf(const char *vrmlName)
{
    std::lock_guard<std::mutex> lock(names().mutex);
    auto it = names().privateByName.find(vrmlName ? vrmlName : "");
    return it == names().privateByName.end() ? std::string() : it->second;
}

const char *MwRuntime::vrmlNameOf(SoType type)
{
    std::lock_guard<std::mutex> lock(names().mutex);
    auto it = names().byType.find(type.getKey());
    return it == names().byType.end() ? nullptr : it->second.c_str();
}

SoType MwRuntime::typeFromVrmlName(const char *vrmlName)
{
    std::lock_guard<std::mutex> lock(names().mutex);
    auto it = names().byName.find(vrmlName ? vrmlName : "");
    return it == names().byName.end() ? SoType::badType() : it->second;
}

void MwRuntime::registerVrmlFieldType(const char *vrmlName, SoType type)
{
    names().fieldByName[vrmlName] = type;
    names().fieldNameByType[type.getKey()] = vrmlName;
}

SoType MwRuntime::fieldTypeFromVrmlName(const char *vrmlName)
{
    auto it = names().fieldByName.find(vrmlName ? vrmlName : "");
    return it == names().fieldByName.end() ? SoType::badType() : it->second;
}

std::string MwRuntime::vrmlFieldTypeName(SoType type)
{
    auto it = names().fieldNameByType.find(type.getKey());
    if (it != names().fieldNameByType.end())
        return it->second;
    return type.getName().getString();
}

// --- dispatch --------------------------------------------------------------------

MwDataLink *MwRuntime::getDataLink(const SoNode *node)
{
    DataLinkFn fn = lookup(dataLinks(), node);
    return fn ? fn(const_cast<SoNode *>(node)) : nullptr;
}

SoNode *MwRuntime::copyNode(SoNode *node)
{
    if (!node)
        return nullptr;
    SoNode *copy = nullptr;
    if (CopyFn fn = lookup(copies(), node)) {
        copy = fn(node);
    } else if (getDataLink(node)) {
        copy = node->copy(FALSE);
    } else if (node->isOfType(SoGroup::getClassTypeId())) {
        SoGroup *src = static_cast<SoGroup *>(node);
        SoGroup *group = static_cast<SoGroup *>(node->getTypeId().createInstance());
        if (group) {
            for (int i = 0; i < src->getNumChildren(); i++)
                if (SoNode *c = copyNode(src->getChild(i)))
                    group->addChild(c);
        }
        copy = group;
    } else {
        copy = node->copy(FALSE);
    }
    if (copy)
        copy->setName(node->getName());
    return copy;
}

void MwRuntime::addChild(SoNode *parent, SoNode *child)
{
    if (!parent)
        return;
    if (AddChildFn fn = lookup(addChildren(), parent))
        fn(parent, child);
    else if (parent->getTypeId() == SoGroup::getClassTypeId() && child)
        static_cast<SoGroup *>(parent)->addChild(child);
}

void MwRuntime::syncChildren(SoNode *node)
{
    if (!node)
        return;
    if (NodeFn fn = lookup(syncs(), node))
        fn(node);
    if (NodeFn fn = lookup(afterSyncs(), node))
        fn(node);
}

void MwRuntime::enableNotify(SoNode *node, SbBool on)
{
    MwDataLink *link = getDataLink(node);
    if (!link)
        return;
    node->enableNotify(on);
    link->enableNotify(on);
}

void MwRuntime::moveLightsFirst(SoMFNode *field)
{
    if (!field)
        return;
    // The lights keep their order among themselves (and so do the other
    // values): a reversed order would swap the lights' values at every save.
    // The new order is put together first and set in one go: moving each
    // light on its own would shift the whole list once per light.
    const int n = field->getNum();
    // Most lists hold no light after another value: nothing to move.
    bool behind = false;
    for (int i = 1; i < n && !behind; i++)
        behind = isLight((*field)[i]) && !isLight((*field)[i - 1]);
    if (!behind)
        return;
    std::vector<SoNode *> order;
    std::vector<SoNode *> others;
    for (int i = 0; i < n; i++) {
        SoNode *v = (*field)[i];
        (isLight(v) ? order : others).push_back(v);
    }
    order.insert(order.end(), others.begin(), others.end());
    for (SoNode *v : order)
        if (v)
            v->ref();
    field->setValues(0, n, const_cast<const SoNode **>(order.data()));
    for (SoNode *v : order)
        if (v)
            v->unref();
}

void MwRuntime::clearNodeReferences(SoNode *node)
{
    if (!node)
        return;
    if (NodeFn fn = lookup(clears(), node))
        fn(node);
    // A field that holds no node already is left alone: clearing it again
    // would only send a notification through a world being released.
    if (MwDataLink *link = getDataLink(node)) {
        link->forEachLink([](MwFieldLink *e) {
            if (e->holdsNodes == 2) {
                SoMFNode *list = static_cast<SoMFNode *>(e->field);
                if (list->getNum() > 0)
                    list->deleteValues(0);
            } else if (e->holdsNodes == 1) {
                SoSFNode *one = static_cast<SoSFNode *>(e->field);
                if (one->getValue())
                    one->setValue(nullptr);
            }
        });
    }
}

// --- writing worlds ----------------------------------------------------------------

namespace {

bool writeWorld(FILE *file, const char *header, SoNode *const *nodes, int count, MwWritePause *pause)
{
    static constexpr size_t kBuffer = 1 << 20;
    std::setvbuf(file, nullptr, _IOFBF, kBuffer);
    bool ok;
    {
        MwOutput out;
        out.setFilePointer(file);
        out.setPause(pause);
        out.writeHeader(header);
        out.writeNodes(nodes, count);
        ok = std::fflush(file) == 0 && std::ferror(file) == 0;
    }
    return std::fclose(file) == 0 && ok;
}

}  // namespace

namespace {

// The folder part of a path ("." for a bare name).
std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Whether a link may be followed to the file it names: the user's own links
// and those of the folder's owner are; a link that someone else left in a
// shared folder (a stranger's link in /tmp) is not, or saving there would
// write over whatever file of the user's it names.
bool mayFollowLink(const std::string &path, const struct stat &link)
{
    struct stat folder;
    return link.st_uid == ::geteuid() ||
           (::stat(folderOf(path).c_str(), &folder) == 0 && folder.st_uid == link.st_uid);
}

}  // namespace

SbBool MwRuntime::writeFile(const char *path, const char *header, SoNode *const *nodes, int count,
                            MwWritePause *pause)
{
    if (!path || !*path) {
        errno = ENOENT;
        return FALSE;
    }
    // The world is written to a new file beside the old one and replaces it
    // once complete, so a save that fails (no room in the folder, a full
    // disk) leaves the old file whole; the old file is never written in
    // place. The file keeps its permissions; a link is followed to the file
    // it names where that is safe. On failure errno says why.
    std::string target = path;
    struct stat link;
    if (::lstat(path, &link) == 0 && S_ISLNK(link.st_mode)) {
        if (!mayFollowLink(target, link)) {
            errno = ELOOP;   // as an open that may not follow the link
            return FALSE;
        }
        char *real = ::realpath(path, nullptr);
        if (!real)
            return FALSE;
        target = real;
        std::free(real);
    }
    struct stat old;
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode)) {
        errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return FALSE;
    }
    std::string temp = folderOf(target) + "/.qbsave-XXXXXX";
    const int fd = ::mkstemp(&temp[0]);
    if (fd < 0)
        return FALSE;
    if (existed)
        ::fchmod(fd, old.st_mode & 07777);
    else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    FILE *file = ::fdopen(fd, "wb");
    if (!file) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = error;
        return FALSE;
    }
    errno = 0;
    bool ok = writeWorld(file, header, nodes, count, pause);
    int error = errno ? errno : EIO;
    if (ok) {
        // The file system may take tens of milliseconds to replace a big
        // file (it sends the new file's data on its way and frees the old
        // file's blocks): with a pause, the caller's loop turns meanwhile.
        mwRunBeside([&] {
            ok = std::rename(temp.c_str(), target.c_str()) == 0;
            error = ok ? 0 : errno;
        }, pause);
    }
    if (!ok) {
        ::unlink(temp.c_str());
        errno = error;
        return FALSE;
    }
    return TRUE;
}

// --- node bodies -------------------------------------------------------------------

void MwRuntime::clearWrittenNodes()
{
    writtenNodes().clear();
}

SbBool MwRuntime::markWritten(SoNode *node)
{
    return writtenNodes().insert(node).second ? TRUE : FALSE;
}

namespace {
// A field's value reader, which the library keeps to its field classes.
struct FieldValueReader : SoField {
    static SbBool readValueOf(SoField *field, SoInput *in) { return (field->*(&FieldValueReader::readValue))(in); }
    static void changed(SoField *field) { (field->*(&FieldValueReader::valueChanged))(FALSE); }
};
}  // namespace

SbBool MwRuntime::readFieldValue(SoInput *in, SoField *field, const SbName &name)
{
    if (in->isBinary())
        return field->read(in, name);
    const SbBool notify = field->enableNotify(FALSE);
    field->setDefault(FALSE);
    field->setDirty(FALSE);
    const SbBool ok = FieldValueReader::readValueOf(field, in);
    field->enableNotify(notify);
    if (!ok) {
        const SoFieldContainer *owner = field->getContainer();
        SbString of;
        if (owner)
            of.sprintf(" of %s", owner->getTypeId().getName().getString());
        SoReadError::post(in, "Couldn't read value for field \"%s\"%s", name.getString(), of.getString());
        return FALSE;
    }
    FieldValueReader::changed(field);
    return TRUE;
}

namespace {
template <class Mw, class = void>
struct TakesValues : std::false_type {};
template <class Mw>
struct TakesValues<Mw, std::void_t<decltype(std::declval<Mw &>().takeValues())>> : std::true_type {};

template <class Lib, class Mw>
int readInto(SoInput *in, SoField *field, const SbName &name)
{
    Mw tmp;
    if (!MwRuntime::readFieldValue(in, &tmp, name)) {
        MwRotationText::forget(&tmp);
        return 2;
    }
    Lib *target = static_cast<Lib *>(field);
    if (std::is_same<Lib, SoMFRotation>::value)
        MwRotationText::move(&tmp, target);
    if (*target == static_cast<const Lib &>(tmp)) {
        // Given in the file, it is written back even where it equals the
        // library's start value (one point, index 0), which may not be VRML's.
        target->setDefault(FALSE);
        return 1;
    }
    const int count = tmp.getNum();
    if constexpr (TakesValues<Mw>::value) {
        // A list of plain numbers moves over whole rather than being copied.
        if (count > 0) {
            if (auto *block = tmp.takeValues()) {
                target->setValuesPointer(count, block);
                target->enableDeleteValues();
                return 1;
            }
        }
    }
    target->deleteValues(0);
    if (count > 0)
        target->setValues(0, count, tmp.getValues(0));
    return 1;
}
}  // namespace

int MwRuntime::readRotation(SoInput *in, SoField *field, const SbName &name)
{
    SbRotation r;
    if (!MwRotationText::read(in, field, 0, r)) {
        SoReadError::post(in, "Couldn't read rotation value of field \"%s\"", name.getString());
        return 2;
    }
    static_cast<SoSFRotation *>(field)->setValue(r);
    return 1;
}

int MwRuntime::readVrmlMField(SoInput *in, SoField *field, SoType type, const SbName &name)
{
    enum Reader : signed char { OWN, FLOATS, STRINGS, VEC3S, COLORS, VEC2S, ROTATIONS, INT32S, ROTATION };
    // Which reader a field type takes, found once per type.
    thread_local std::vector<signed char> known;
    const signed char reader = mwAnswerOncePerType(known, type, [](SoType t) {
        return t == SoMFFloat::getClassTypeId()      ? FLOATS
               : t == SoMFString::getClassTypeId()   ? STRINGS
               : t == SoMFVec3f::getClassTypeId()    ? VEC3S
               : t == SoMFColor::getClassTypeId()    ? COLORS
               : t == SoMFVec2f::getClassTypeId()    ? VEC2S
               : t == SoMFRotation::getClassTypeId() ? ROTATIONS
               : t == SoMFInt32::getClassTypeId()    ? INT32S
               : t == SoSFRotation::getClassTypeId() ? ROTATION
                                                     : OWN;
    });
    switch (reader) {
    case FLOATS:
        return readInto<SoMFFloat, MwMFFloat>(in, field, name);
    case STRINGS:
        return readInto<SoMFString, MwMFString>(in, field, name);
    case VEC3S:
        return readInto<SoMFVec3f, MwMFVec3f>(in, field, name);
    case COLORS:
        return readInto<SoMFColor, MwMFColor>(in, field, name);
    case VEC2S:
        return readInto<SoMFVec2f, MwMFVec2f>(in, field, name);
    case ROTATIONS:
        return readInto<SoMFRotation, MwMFRotation>(in, field, name);
    case INT32S:
        return readInto<SoMFInt32, MwMFInt32>(in, field, name);
    case ROTATION:
        // Rotations keep the axis and angle they were written with.
        return readRotation(in, field, name);
    default:
        return 0;
    }
}

// Each DEF name leaves a few small records that last as long as the process:
// the library's name, its list of the nodes of that name, our cached name.
// Made while the nodes are read, they lie among the nodes, one every few
// pages, and when the world is closed they keep nearly every page of it
// resident. Made here first, they lie together and the pages of the nodes
// go back to the system with them.
void MwRuntime::prepareNames(const char *text, size_t length)
{
    if (!text || length < 5)
        return;
    const std::string_view all(text, length);
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; };
    size_t at = 0;
    std::string name;
    while ((at = all.find("DEF", at)) != std::string_view::npos) {
        const size_t start = at;
        at += 3;
        // Not the end of a longer name ("UNDEF", "myDEF").
        if ((start > 0 && MwReader::nameLength(text + start - 1, 1) == 1) || at >= length || !space(all[at]))
            continue;
        while (at < length && space(all[at]))
            at++;
        const size_t from = at;
        at += MwReader::nameLength(text + at, length - at);
        if (at == from)
            continue;
        name.assign(all.data() + from, at - from);
        const SbName made = mwName(name.c_str());
        // A name's list stays once made: add a stand-in and take it out.
        static SoNode *const standIn = [] {
            SoGroup *g = new SoGroup;
            g->ref();
            return g;
        }();
        SoBase::addName(standIn, made.getString());
        SoBase::removeName(standIn, made.getString());
    }
}
