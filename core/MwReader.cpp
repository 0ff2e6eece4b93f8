#include "core/MwReader.h"

#include "core/MwDataLink.h"
#include "core/MwGzip.h"
#include "core/MwPathResolver.h"
#include "core/MwRuntime.h"
#include "core/MwVrmlText.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/sensors/SoSensorManager.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoSeparator.h>

#include <chrono>
#include <cstring>
#include <set>
#include <fstream>

void (*MwReader::routeResolver)(SbPList &) = nullptr;
bool (*MwReader::routesUnconnected)() = nullptr;
SoNode *(*MwRuntime::importFilter)(const char *) = nullptr;
SoNode *(*MwRuntime::importConverter)(SoNode *) = nullptr;

namespace {

bool isIdFirst(unsigned char c)
{
    if (c <= 0x20 || c == 0x7f)
        return false;
    if (c >= '0' && c <= '9')
        return false;
    return !std::strchr("\"#',.[]\\{}+-", c);
}

bool isIdRest(unsigned char c)
{
    if (c <= 0x20 || c == 0x7f)
        return false;
    return !std::strchr("\"#',.[]\\{}", c);
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Reads "node.field" at `i`; returns the end or `i` when there is none.
size_t scanRouteEnd(const char *t, size_t n, size_t i)
{
    size_t k = i;
    if (k >= n || !isIdFirst(static_cast<unsigned char>(t[k])))
        return i;
    while (k < n && isIdRest(static_cast<unsigned char>(t[k])))
        k++;
    if (k >= n || t[k] != '.')
        return i;
    k++;
    if (k >= n || !isIdFirst(static_cast<unsigned char>(t[k])))
        return i;
    while (k < n && isIdRest(static_cast<unsigned char>(t[k])))
        k++;
    return k;
}

size_t skipBlanks(const char *t, size_t n, size_t i)
{
    while (i < n && isBlank(t[i]))
        i++;
    return i;
}

// "ROUTE a.b TO c.d" at `i` (just after "ROUTE"): the braced form the ROUTE
// class reads, or false when the statement does not have that shape.
bool rewriteRoute(const char *t, size_t n, size_t &i, const std::string &routeName, std::string &out)
{
    size_t k = skipBlanks(t, n, i);
    const size_t fromStart = k;
    const size_t fromEnd = scanRouteEnd(t, n, k);
    if (fromEnd == fromStart)
        return false;
    k = skipBlanks(t, n, fromEnd);
    if (k + 2 > n || t[k] != 'T' || t[k + 1] != 'O' || (k + 2 < n && !isBlank(t[k + 2])))
        return false;
    k = skipBlanks(t, n, k + 2);
    const size_t toStart = k;
    const size_t toEnd = scanRouteEnd(t, n, k);
    if (toEnd == toStart)
        return false;
    out += routeName;
    out += '{';
    out.append(t + fromStart, fromEnd - fromStart);
    out += " ,";
    out.append(t + toStart, toEnd - toStart);
    out += " }";
    i = toEnd;
    return true;
}

bool startsWith(const char *t, size_t n, const char *prefix)
{
    const size_t m = std::strlen(prefix);
    return n >= m && std::strncmp(t, prefix, m) == 0;
}

}  // namespace

std::string MwReader::rewriteText(const char *text, size_t length)
{
    std::string out;
    out.reserve(length + length / 16 + 64);
    size_t i = 0;
    // A UTF-8 byte-order mark before the header is dropped.
    if (startsWith(text, length, "\xEF\xBB\xBF")) {
        text += 3;
        length -= 3;
    }
    // The VRML 2.0 header gives way to the private one; text without a
    // header gets it too. Other headers (library files) stay.
    if (startsWith(text, length, "#VRML V2.0") || startsWith(text, length, "#VRML Draft #2 V2.0")) {
        while (i < length && text[i] != '\n' && text[i] != '\r')
            i++;
        out += MW_PRIVATE_HEADER;
    } else if (!startsWith(text, length, "#")) {
        out += MW_PRIVATE_HEADER;
        out += '\n';
    }

    const std::string routeName = MwRuntime::privateNameOf("ROUTE");
    const std::string protoName = MwRuntime::privateNameOf("PROTO");
    std::string word;
    std::set<std::string> declaredProtos;

    // Characters that start something to look at; runs of the others
    // (numbers, blanks, brackets) are copied as they are.
    static const struct Special {
        bool table[256];
        Special()
        {
            for (int c = 0; c < 256; c++)
                table[c] = c == '#' || c == '"' || c == ',' || isIdFirst(static_cast<unsigned char>(c));
        }
    } special;

    while (i < length) {
        if (!special.table[static_cast<unsigned char>(text[i])]) {
            size_t end = i + 1;
            while (end < length && !special.table[static_cast<unsigned char>(text[end])])
                end++;
            out.append(text + i, end - i);
            i = end;
            continue;
        }
        const char c = text[i];
        if (c == '#') {
            while (i < length && text[i] != '\n' && text[i] != '\r')
                out += text[i++];
            continue;
        }
        if (c == '"') {
            out += text[i++];
            while (i < length && text[i] != '"') {
                if (text[i] == '\\' && i + 1 < length)
                    out += text[i++];
                out += text[i++];
            }
            if (i < length)
                out += text[i++];
            continue;
        }
        if (c == ',') {
            out += ' ';
            i++;
            continue;
        }
        if (isIdFirst(static_cast<unsigned char>(c))) {
            size_t end = i + 1;
            while (end < length && isIdRest(static_cast<unsigned char>(text[end])))
                end++;
            word.assign(text + i, end - i);
            if (word == "ROUTE") {
                size_t k = end;
                if (!routeName.empty() && rewriteRoute(text, length, k, routeName, out)) {
                    i = k;
                    continue;
                }
            } else if (word == "EXTERNPROTO") {
                // Not supported: the library meets an unknown type whose
                // message leads to the external-prototype notice.
                out += "EXTERNPROT{";
                i = end;
                continue;
            } else if (word == "PROTO" && !protoName.empty()) {
                out += protoName;
                out += '{';
                // Instances of this PROTO met further on are mapped to its
                // type's name.
                size_t k = skipBlanks(text, length, end);
                size_t nameEnd = k;
                while (nameEnd < length && isIdRest(static_cast<unsigned char>(text[nameEnd])))
                    nameEnd++;
                if (nameEnd > k)
                    declaredProtos.insert(std::string(text + k, nameEnd - k));
                i = end;
                continue;
            } else {
                const size_t k = skipBlanks(text, length, end);
                if (k < length && text[k] == '{') {
                    const std::string mapped = declaredProtos.count(word)
                                                   ? MwRuntime::protoTypeName(word.c_str())
                                                   : MwRuntime::privateNameOf(word.c_str());
                    if (!mapped.empty()) {
                        out += mapped;
                        i = end;
                        continue;
                    }
                }
            }
            out += word;
            i = end;
            continue;
        }
        out += c;
        i++;
    }
    return out;
}

MwWorldText MwReader::loadWorldText(const std::string &path)
{
    MwWorldText result;
    result.path = path;
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f)
        return result;
    const std::streamoff size = f.tellg();
    if (size <= 0)
        return result;
    std::string data(static_cast<size_t>(size), '\0');
    f.seekg(0);
    if (!f.read(&data[0], size))
        return result;
    if (mwIsGzipData(data.data(), data.size())) {
        std::string expanded, why;
        if (!mwGunzip(data.data(), data.size(), expanded, &why)) {
            MwRuntime::appendToErrorLog("Parsing: read error: " + path + ": " + why);
            return result;
        }
        data.swap(expanded);
        if (data.empty())
            return result;
    }
    MwRuntime::fileLength = static_cast<int>(data.size() > 0x7fffffff ? 0x7fffffff : data.size());
    result.text = rewriteText(data.data(), data.size());
    result.ok = true;
    return result;
}

namespace {
// Reads of files in progress on this thread (an Inline reads its world
// inside the read of the world that holds it).
thread_local int t_fileReads = 0;
}  // namespace

SoNode *MwReader::readRewritten(std::string text, const std::string &worldPath)
{
    MwWorldParse parse(std::move(text), worldPath);
    // The outermost file read runs the library's delay queue between slices:
    // the sensors that reading wakes pile up in it otherwise, and adding to a
    // long queue costs more the longer it gets. Nested and memory reads
    // leave it alone (they run inside a node that is still being read).
    const bool drain = t_fileReads == 1 && !worldPath.empty();
    while (parse.step(drain ? 25.0 : 1e12) == MwWorldParse::Running)
        if (drain)
            SoDB::getSensorManager()->processDelayQueue(FALSE);
    return parse.finish();
}

void MwReader::moveTopLightsFirst(SoNode *root)
{
    if (!root || !root->isOfType(SoGroup::getClassTypeId()))
        return;
    for (const char *name : {"Collision", "Group", "Transform"}) {
        const SoType t = MwRuntime::typeFromVrmlName(name);
        if (t != SoType::badType() && root->isOfType(t))
            return;
    }
    SoGroup *g = static_cast<SoGroup *>(root);
    // As MwRuntime::moveLightsFirst: the lights keep their order.
    const int n = g->getNumChildren();
    int lights = 0;
    for (int i = 0; i < n; i++) {
        SoNode *c = g->getChild(i);
        if (!MwRuntime::isLight(c))
            continue;
        if (i != lights) {
            c->ref();
            g->removeChild(i);
            g->insertChild(c, lights);
            c->unref();
        }
        lights++;
    }
}

void MwReader::resolveRoutes(SoNode *root)
{
    if (!root || !routeResolver || (routesUnconnected && !routesUnconnected()))
        return;
    SbPList nodes;
    if (MwDataLink *link = MwRuntime::getDataLink(root)) {
        link->collectNodes(nodes);
    } else if (root->isOfType(SoGroup::getClassTypeId())) {
        SoGroup *g = static_cast<SoGroup *>(root);
        for (int i = 0; i < g->getNumChildren(); i++)
            if (MwDataLink *c = MwRuntime::getDataLink(g->getChild(i)))
                c->collectNodes(nodes);
    }
    routeResolver(nodes);
}

// --- phases (b) and (c) -----------------------------------------------------------

MwWorldParse::MwWorldParse(std::string rewrittenText, std::string worldPath)
    : text_(std::move(rewrittenText)), path_(std::move(worldPath))
{
    in_ = new SoInput;
    in_->setBuffer(text_.data(), text_.size());
    root_ = new SoSeparator;
    root_->ref();
}

MwWorldParse::~MwWorldParse()
{
    delete in_;
    if (root_)
        root_->unref();
}

MwWorldParse::State MwWorldParse::step(double budgetMs)
{
    if (state_ != Running)
        return state_;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    if (!path_.empty())
        MwPathResolver::pushBaseFolder(MwPathResolver::BaseFolderScope::folderOf(path_));
    do {
        SoNode *node = nullptr;
        if (!SoDB::read(in_, node)) {
            state_ = Failed;
            break;
        }
        const int consumed = static_cast<int>(in_->getNumBytesRead());
        if (consumed > MwRuntime::bytesRead.load())
            MwRuntime::bytesRead.store(consumed);
        if (!node) {
            state_ = in_->eof() ? Done : Failed;
            break;
        }
        root_->addChild(node);
    } while (std::chrono::duration<double, std::milli>(Clock::now() - start).count() < budgetMs);
    if (!path_.empty())
        MwPathResolver::popBaseFolder();
    return state_;
}

SoNode *MwWorldParse::finish()
{
    if (state_ != Done) {
        if (root_) {
            root_->unref();
            root_ = nullptr;
        }
        return nullptr;
    }
    SoNode *result = root_;
    root_ = nullptr;
    SoSeparator *sep = static_cast<SoSeparator *>(result);
    if (sep->getNumChildren() == 1 && sep->getChild(0)->isOfType(SoSeparator::getClassTypeId())) {
        SoNode *child = sep->getChild(0);
        child->ref();
        sep->unref();
        result = child;
    }
    // `result` holds one reference here.
    MwReader::moveTopLightsFirst(result);
    MwReader::resolveRoutes(result);
    result->unrefNoDelete();
    return result;
}

// --- entry points -------------------------------------------------------------------

namespace {
SoNode *wrapInSeparator(SoNode *result)
{
    if (!result || result->getTypeId() == SoSeparator::getClassTypeId())
        return result;
    SoSeparator *sep = new SoSeparator;
    sep->addChild(result);
    return sep;
}
}  // namespace

SoNode *MwRuntime::readFile(const char *path, SbBool convertImported)
{
    struct Depth {
        Depth() { ++t_fileReads; }
        ~Depth() { --t_fileReads; }
    } depth;
    readState = 1;
    errorShown = 0;
    SoNode *result = nullptr;
    SoNode *imported = (path && importFilter) ? importFilter(path) : nullptr;
    if (imported) {
        imported->ref();
        if (convertImported && importConverter) {
            result = importConverter(imported);
            if (result)
                result->ref();
            imported->unref();
            if (result)
                result->unrefNoDelete();
        } else {
            result = imported;
            result->unrefNoDelete();
        }
    } else if (path) {
        MwWorldText text = MwReader::loadWorldText(path);
        if (text.ok)
            result = MwReader::readRewritten(std::move(text.text), text.path);
    }
    int one = 1;
    if (!result) {
        readState.compare_exchange_strong(one, 0);
        errorShown = 0;
        return nullptr;
    }
    result = wrapInSeparator(result);
    readState.compare_exchange_strong(one, 0);
    return result;
}

SoNode *MwRuntime::readBuffer(const char *text, int length)
{
    // A memory read inside a file read (PROTO instances copy their bodies
    // this way) must not reset the once-per-file message.
    const bool nested = readState.load() != 0;
    if (!nested)
        errorShown = 0;
    if (!text || length <= 0) {
        return nullptr;
    }
    SoNode *result = MwReader::readRewritten(MwReader::rewriteText(text, static_cast<size_t>(length)), std::string());
    if (!result) {
        if (!nested)
            errorShown = 0;
        return nullptr;
    }
    return wrapInSeparator(result);
}
