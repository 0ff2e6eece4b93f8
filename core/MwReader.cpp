#include "core/MwReader.h"

#include "core/MwDataLink.h"
#include "core/MwGzip.h"
#include "core/MwUseCount.h"
#include "core/MwLargePages.h"
#include "core/MwLocalFile.h"
#include "core/MwMessageSink.h"
#include "core/MwNumberList.h"
#include "core/MwPathResolver.h"
#include "core/MwProto.h"
#include "core/MwRuntime.h"
#include "core/MwVrmlText.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/sensors/SoSensorManager.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoSeparator.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

void (*MwReader::routeResolver)(SbPList &) = nullptr;
bool (*MwReader::routesUnconnected)() = nullptr;
SoNode *(*MwRuntime::importFilter)(const char *) = nullptr;
SoNode *(*MwRuntime::importConverter)(SoNode *) = nullptr;

namespace {

// What each character may be, looked up once per character of the text.
enum : uint8_t { kIdFirst = 1, kIdRest = 2, kNumber = 4 };

struct CharClasses {
    uint8_t of[256] = {};
    static constexpr bool among(unsigned char c, const char *set)
    {
        for (; *set; set++)
            if (c == static_cast<unsigned char>(*set))
                return true;
        return false;
    }
    constexpr CharClasses()
    {
        for (int i = 0; i < 256; i++) {
            const unsigned char c = static_cast<unsigned char>(i);
            if (c > 0x20 && c != 0x7f && !among(c, "\"#',.[]\\{}")) {
                of[i] |= kIdRest;
                if (!(c >= '0' && c <= '9') && c != '+' && c != '-')
                    of[i] |= kIdFirst;
            }
            const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            if (hex || among(c, ".+-xX"))
                of[i] |= kNumber;
        }
    }
};
constexpr CharClasses kClasses;

bool isIdFirst(unsigned char c) { return kClasses.of[c] & kIdFirst; }

bool isIdRest(unsigned char c) { return kClasses.of[c] & kIdRest; }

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

size_t skipBlanksAndComments(const char *t, size_t n, size_t i)
{
    for (;;) {
        i = skipBlanks(t, n, i);
        if (i >= n || t[i] != '#')
            return i;
        while (i < n && t[i] != '\n' && t[i] != '\r')
            i++;
    }
}

const char *const kUnknownType = MwReader::kUnknownTypePrefix;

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
    // The line breaks between the parts stay, so that the library counts
    // the lines after the statement as the file has them.
    for (size_t k = fromEnd; k < toStart; k++)
        if (t[k] == '\n' || (t[k] == '\r' && (k + 1 >= n || t[k + 1] != '\n')))
            out += '\n';
    i = toEnd;
    return true;
}

bool startsWith(const char *t, size_t n, const char *prefix)
{
    const size_t m = std::strlen(prefix);
    return n >= m && std::strncmp(t, prefix, m) == 0;
}

// "#VRML V2.0 …" (any blanks after "#VRML") or the draft's "#VRML Draft #2 V2.0 …".
bool isVrml2Header(const char *t, size_t n)
{
    if (!startsWith(t, n, "#VRML"))
        return false;
    size_t i = 5;
    while (i < n && (t[i] == ' ' || t[i] == '\t'))
        i++;
    if (i == 5)
        return false;
    return startsWith(t + i, n - i, "V2.0") || startsWith(t + i, n - i, "Draft #2 V2.0");
}

// Refusal of a text whose header is not VRML 2.0: its first line.
std::string otherHeader(const char *t, size_t n)
{
    size_t end = 0;
    while (end < n && end < 40 && t[end] != '\n' && t[end] != '\r')
        end++;
    return "the header \"" + std::string(t, end) + "\" is not VRML 2.0";
}

}  // namespace

namespace {

// Names, numbers and blanks make up most of the text: their runs are
// measured from where they start; the token check takes any other character
// and a run that reaches a limit.
enum : uint8_t {
    kPlainName,      // a character of names only ("g", "_")
    kPlainNumber,    // a character that may begin a number too ("0", "-", ".")
    kPlainInNumber,  // one that may go on a number but not begin it ("e", "x")
    kPlainBreak,     // ends a token's number without a blank ("[", "]", "'")
    kPlainBlank,
    kOther
};
const struct PlainClasses {
    uint8_t of[256];
    PlainClasses()
    {
        for (int c = 0; c < 256; c++) {
            const bool digitOrSign = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
            of[c] = isBlank(static_cast<char>(c))                  ? kPlainBlank
                    : c == '"' || c == '#' || c == '{' || c == '}' ? kOther
                    : digitOrSign                                  ? kPlainNumber
                    : kClasses.of[c] & kNumber                     ? kPlainInNumber
                    : kClasses.of[c] & kIdRest                     ? kPlainName
                                                                   : kPlainBreak;
        }
    }
} kPlain;

// The library reads a number only where a token or a bracket leaves off:
// the length of the number under way after a character of `kind`, or
// kInName in a token that has shown itself to be a name (a long name is
// no long number, whatever letters and digits it holds).
constexpr size_t kInName = static_cast<size_t>(-1);
inline size_t nextNumberRun(size_t numberRun, uint8_t kind)
{
    switch (kind) {
    case kPlainNumber:
        return numberRun == kInName ? kInName : numberRun + 1;
    case kPlainInNumber:
        return numberRun == kInName || numberRun == 0 ? kInName : numberRun + 1;
    case kPlainName:
        return kInName;
    default:
        return 0;
    }
}

// Skips names, numbers and blanks from t[i], carrying the lengths of the
// name (`run`) and number (`numberRun`) under way; stops at any other
// character and where a run reaches its limit. Returns where it stopped.
inline size_t skipPlainRun(const char *t, size_t n, size_t i, size_t &run, size_t &numberRun)
{
    size_t runStart = i - run;
    size_t k = i;
    for (; k < n; k++) {
        const uint8_t kind = kPlain.of[static_cast<unsigned char>(t[k])];
        if (kind == kOther)
            break;
        if (kind == kPlainBlank) {
            runStart = k + 1;
            numberRun = 0;
            continue;
        }
        const size_t next = nextNumberRun(numberRun, kind);
        if (k + 1 - runStart >= MwReader::kMaxToken || (next != kInName && next >= MwReader::kMaxNumber))
            break;
        numberRun = next;
    }
    run = k - runStart;
    return k;
}

// The rewrite, fed the text in pieces so that a file need not be in memory
// twice: each call rewrites what it can and leaves the rest (an item that
// may run on into the next piece) for the next call.
class Rewriter {
public:
    // `requireHeader`: the text must begin with the VRML 2.0 header (files);
    // otherwise text without a header is taken as VRML 2.0 (memory).
    Rewriter(std::string &out, bool requireHeader)
        : out_(out), requireHeader_(requireHeader), routeName_(MwRuntime::privateNameOf("ROUTE")),
          protoName_(MwRuntime::privateNameOf("PROTO"))
    {
    }

    // Rewrites text[0, length) into the output, all of it when `final`.
    // Returns the count of bytes consumed; after a failure, error() says why.
    // No item is begun at or past `limit`, so that the output of one call
    // stays small (the rest is fed again).
    size_t feed(const char *text, size_t length, bool final, size_t limit = static_cast<size_t>(-1));
    const std::string &error() const { return error_; }
    // The caller has taken the output written so far (after a feed that
    // did not fail): the next feed writes into an empty output.
    void outputTaken()
    {
        linesTaken_ += static_cast<size_t>(std::count(out_.data(), out_.data() + out_.size(), '\n'));
        out_.clear();
        scanned_ = 0;
        protoBraces_.clear();
    }

private:
    size_t header(const char *text, size_t length);
    bool fail(const std::string &why)
    {
        error_ = why;
        return false;
    }
    bool checkTokens();
    size_t rewriteWord(const char *text, size_t length, size_t i);
    // The library's name of a node type, looked up once per read.
    const std::string &privateName(const std::string &word)
    {
        auto it = privateNames_.find(word);
        if (it == privateNames_.end())
            it = privateNames_.emplace(word, MwRuntime::privateNameOf(word.c_str())).first;
        return it->second;
    }

    std::string &out_;
    std::unordered_map<std::string, std::string> privateNames_;
    bool requireHeader_;
    bool headerDone_ = false;
    bool headerLineAdded_ = false;
    std::string routeName_, protoName_;
    std::string word_;
    std::set<std::string> declaredProtos_;
    std::string error_;
    // The scan of the output for tokens too long for the library.
    size_t scanned_ = 0;
    size_t linesTaken_ = 0;   // line breaks of the output taken before
    size_t run_ = 0;
    size_t depth_ = 0;   // open bodies
    size_t numberRun_ = 0;
    std::deque<size_t> protoBraces_;   // where PROTO keywords left a brace in the output
    bool inString_ = false, inComment_ = false, escaped_ = false;
    // How far past its start the comment or string the last piece ended in
    // has been scanned (the next piece begins with it).
    size_t openScanned_ = 0;
};

// Lookahead kept back from the end of a piece: every item but strings and
// comments (which look for their own end) fits in it.
constexpr size_t kLookahead = 256 * 1024;

size_t Rewriter::header(const char *text, size_t length)
{
    size_t i = 0;
    // A UTF-8 byte-order mark before the header is dropped.
    if (startsWith(text, length, "\xEF\xBB\xBF"))
        i = 3;
    // The VRML 2.0 header gives way to the private one; text without a
    // header gets it too. A header of another version or format is refused:
    // the library would read such text by other rules.
    if (isVrml2Header(text + i, length - i)) {
        while (i < length && text[i] != '\n' && text[i] != '\r')
            i++;
        out_ += MW_PRIVATE_HEADER;
    } else if (startsWith(text + i, length - i, "#VRML") || startsWith(text + i, length - i, "#Inventor") ||
               startsWith(text + i, length - i, "#X3D") ||
               startsWith(text + i, length - i, MW_PRIVATE_HEADER)) {
        fail(otherHeader(text + i, length - i));
        return 0;
    } else if (requireHeader_) {
        fail("is not a VRML 2.0 world (it does not begin with \"#VRML V2.0\")");
        return 0;
    } else {
        out_ += MW_PRIVATE_HEADER;
        out_ += '\n';
        headerLineAdded_ = true;
    }
    headerDone_ = true;
    return i;
}

// A run of characters without a blank outside strings and comments becomes
// one name for the library, whose name table overflows at 65,535.
bool Rewriter::checkTokens()
{
    const char *t = out_.data();
    const size_t n = out_.size();
    // The scan state lives in locals while the loop runs (it looks at every
    // character of the text) and goes back into the members at the end.
    bool inComment = inComment_, inString = inString_, escaped = escaped_;
    size_t run = run_, numberRun = numberRun_, depth = depth_;
    auto keep = [&] {
        inComment_ = inComment;
        inString_ = inString;
        escaped_ = escaped;
        run_ = run;
        numberRun_ = numberRun;
        depth_ = depth;
        scanned_ = n;
    };
    // Refuses the text at t[i]: "line L: <what>".
    auto failAt = [&](size_t i, const std::string &what) {
        keep();
        const int line = static_cast<int>(linesTaken_ + std::count(t, t + i, '\n')) + 1 - (headerLineAdded_ ? 1 : 0);
        return fail("line " + std::to_string(line) + ": " + what);
    };
    for (size_t i = scanned_; i < n; i++) {
        if (!inComment && !inString) {
            i = skipPlainRun(t, n, i, run, numberRun);
            if (i >= n)
                break;
        }
        const char c = t[i];
        if (inComment) {
            inComment = c != '\n' && c != '\r';
            continue;
        }
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (isBlank(c)) {
            // Indentation comes in runs.
            while (i + 1 < n && isBlank(t[i + 1]))
                i++;
            run = 0;
            numberRun = 0;
            continue;
        }
        if (c == '"' || c == '#') {
            inString = c == '"';
            inComment = c == '#';
            run = 0;
            numberRun = 0;
            continue;
        }
        // The library reads a number into a buffer of its own: a longer one
        // is refused here, whatever field, default or exponent holds it.
        numberRun = nextNumberRun(numberRun, kPlain.of[static_cast<unsigned char>(c)]);
        if (numberRun != kInName && numberRun >= MwReader::kMaxNumber)
            return failAt(i, "a number of " + std::to_string(MwReader::kMaxNumber) + " characters or more");
        // The brace the PROTO keyword became is closed by the body's.
        if (c == '{' && !protoBraces_.empty() && protoBraces_.front() == i) {
            protoBraces_.pop_front();
            continue;
        }
        // The library reads nested bodies by recursion: nesting deep enough
        // to run out of stack is refused here.
        if (c == '{' && ++depth > MwReader::kMaxDepth)
            return failAt(i, "nodes nested more than " + std::to_string(MwReader::kMaxDepth) + " deep");
        if (c == '}' && depth > 0)
            --depth;
        if (++run >= MwReader::kMaxToken)
            return failAt(i, "a name or value of " + std::to_string(MwReader::kMaxToken) + " characters or more");
    }
    keep();
    return true;
}

// A word at text[i]: ROUTE, PROTO and EXTERNPROTO statements, node types
// (mapped to the library's names) and any other name. Returns where the
// rewrite goes on.
size_t Rewriter::rewriteWord(const char *text, size_t length, size_t i)
{
    std::string &out = out_;
    size_t end = i + 1;
    while (end < length && isIdRest(static_cast<unsigned char>(text[end])))
        end++;
    word_.assign(text + i, end - i);
    const size_t w = word_.size();
    if (w == 5 && word_ == "ROUTE") {
        size_t k = end;
        if (!routeName_.empty() && rewriteRoute(text, length, k, routeName_, out))
            return k;
    } else if (w == 11 && word_ == "EXTERNPROTO") {
        // Not supported: the library meets an unknown type whose
        // message leads to the external-prototype notice.
        out += "EXTERNPROT{";
        return end;
    } else if (w == 5 && word_ == "PROTO" && !protoName_.empty()) {
        out += protoName_;
        protoBraces_.push_back(out.size());
        out += '{';
        // Instances of this PROTO met further on are mapped to its
        // type's name.
        size_t k = skipBlanks(text, length, end);
        size_t nameEnd = k;
        while (nameEnd < length && isIdRest(static_cast<unsigned char>(text[nameEnd])))
            nameEnd++;
        if (nameEnd > k)
            declaredProtos_.insert(std::string(text + k, nameEnd - k));
        return end;
    } else {
        const size_t k = skipBlanksAndComments(text, length, end);
        if (k < length && text[k] == '{') {
            std::string protoType;
            const std::string &mapped = declaredProtos_.count(word_)
                                            ? (protoType = MwRuntime::protoTypeName(word_.c_str()))
                                            : privateName(word_);
            // The program's own files (library items, the
            // clipboard) hold their nodes in the library's separator
            // and keep texture items as its texture node; any other
            // name that is no VRML node is refused as unknown.
            if (mapped.empty() && word_ != "Separator" && word_ != "Texture2")
                out += kUnknownType;
            out += mapped.empty() ? word_ : mapped;
            return end;
        }
    }
    out += word_;
    // The library reads a name up to the next blank: "USE A]" would
    // name "A]".
    if (end < length && (text[end] == ']' || text[end] == '}'))
        out += ' ';
    return end;
}

size_t Rewriter::feed(const char *text, size_t length, bool final, size_t limit)
{
    if (!error_.empty())
        return 0;
    size_t i = 0;
    if (!headerDone_) {
        if (!final && length < 64)
            return 0;   // the header is not all there yet
        i = header(text, length);
        if (!error_.empty())
            return 0;
    }
    std::string &out = out_;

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

    while (i < length && i < limit) {
        if (!final && length - i < kLookahead)
            break;
        if (!special.table[static_cast<unsigned char>(text[i])]) {
            size_t end = i + 1;
            while (end < length && !special.table[static_cast<unsigned char>(text[end])])
                end++;
            out.append(text + i, end - i);
            i = end;
            continue;
        }
        const char c = text[i];
        // A comment or string whose end is not there yet waits for more
        // text; its scan goes on next time from where it stopped, so that a
        // long one is looked at once, not again with every piece.
        if (c == '#') {
            size_t end = i + openScanned_;
            while (end < length && text[end] != '\n' && text[end] != '\r')
                end++;
            if (end == length && !final) {
                openScanned_ = end - i;
                break;
            }
            openScanned_ = 0;
            out.append(text + i, end - i);
            i = end;
            continue;
        }
        if (c == '"') {
            size_t end = std::max(i + 1, i + openScanned_);
            while (end < length && text[end] != '"') {
                if (text[end] == '\\' && end + 1 == length)
                    break;   // what it escapes is still to come
                end += text[end] == '\\' ? 2 : 1;
            }
            if (!final && (end >= length || text[end] != '"')) {
                openScanned_ = end - i;
                break;
            }
            openScanned_ = 0;
            end = std::min(end + 1, length);
            out.append(text + i, end - i);
            i = end;
            continue;
        }
        if (c == ',') {
            out += ' ';
            i++;
            continue;
        }
        if (isIdFirst(static_cast<unsigned char>(c))) {
            i = rewriteWord(text, length, i);
            continue;
        }
        out += c;
        i++;
    }
    if (!checkTokens())
        return 0;
    return i;
}

}  // namespace

std::string MwReader::rewriteText(const char *text, size_t length, std::string *error)
{
    std::string out;
    out.reserve(length + length / 16 + 64);
    Rewriter rewriter(out, false);
    rewriter.feed(text, length, true);
    if (!rewriter.error().empty()) {
        if (error)
            *error = rewriter.error();
        return std::string();
    }
    return out;
}

// --- problems of one read ---------------------------------------------------------

namespace {

// The report of the outermost file read on this thread: reads nested in it
// (an Inline's world, PROTO body copies) add to it, so the user hears of a
// world once.
thread_local MwReadReport *t_report = nullptr;

void tellUser(const MwReadReport &report)
{
    if (report.first.empty() || MwRuntime::errorShown.load())
        return;
    MwRuntime::errorShown = 1;
    if (report.opened && !report.path.empty())
        MwMessageSink::postMessage(report.first + "\n" + report.path + " was opened without it.");
    else
        MwMessageSink::postMessage(report.first);
}

// Collects the problems of a file read when no read around it does, and
// tells the user at its end.
class ReportScope {
public:
    explicit ReportScope(const std::string &path)
    {
        if (t_report)
            return;
        own_.path = path;
        t_report = &own_;
    }
    ~ReportScope()
    {
        if (t_report != &own_)
            return;
        t_report = nullptr;
        tellUser(own_);
    }
    // The read gave a world, whatever it had to leave out.
    void opened() { own_.opened = true; }
    ReportScope(const ReportScope &) = delete;
    ReportScope &operator=(const ReportScope &) = delete;

private:
    MwReadReport own_;
};

// "Error Reading File" for a file that never reached the parser.
const char *const kTooManyUses =
    "stands for more than 16,777,216 nodes once every USE is counted where it is used, the most a world may stand for";

void refuseFile(const std::string &path, const std::string &why)
{
    MwReader::reportProblem("Reading: " + MwRuntime::logText(path + ": " + why),
                            "Error Reading File. \n" + path + ": " + why + ".");
}

}  // namespace

namespace {
// The input of the innermost parse running on this thread.
thread_local MwInput *t_parseInput = nullptr;
}  // namespace

void MwReader::reportProblem(const std::string &logLine, const std::string &boxLine)
{
    reportProblem(logLine, boxLine, std::string::npos);
}

void MwReader::reportProblem(const std::string &logLine, const std::string &boxLine, size_t contextAt)
{
    // A text refused part of the way in is told as refused: what the
    // library says of its cut-off end is no news.
    if (t_parseInput && t_parseInput->refused())
        return;
    MwRuntime::appendToErrorLog(logLine);
    if (!t_report) {
        MwReadReport once;
        once.first = boxLine;
        tellUser(once);
        return;
    }
    if (t_report->first.empty()) {
        t_report->first = boxLine;
        t_report->contextAt = contextAt;
    }
}

void MwReader::addProblemContext(const std::string &context)
{
    if (!t_report || t_report->contextAt == std::string::npos)
        return;
    t_report->first.insert(t_report->contextAt, context);
    t_report->contextAt = std::string::npos;
}

bool MwReader::collectingProblems() { return t_report != nullptr; }


bool MwReader::parsing() { return t_parseInput != nullptr; }

MwInput *MwReader::parseInput() { return t_parseInput; }

MwReader::CopyScope::CopyScope(MwInput *in) : outer_(t_parseInput) { t_parseInput = in; }
MwReader::CopyScope::~CopyScope() { t_parseInput = outer_; }

int MwReader::lineOfTypeName(const std::string &typeName, int reportedLine)
{
    const MwInput *in = t_parseInput;
    if (!in || !in->heldText() || typeName.empty())
        return reportedLine;
    const char *text = in->heldText();
    const size_t from = in->bufferStart();
    const size_t at =
        std::max(from, std::min(static_cast<size_t>(std::max<long>(0, in->getNumBytesRead())), in->bufferSize()));
    // The name as a whole word, the last one before the library's position.
    const size_t m = typeName.size();
    size_t found = std::string::npos;
    for (size_t k = at >= from + m ? at - m + 1 : from; k-- > from;) {
        if (std::memcmp(text + k, typeName.data(), m) != 0)
            continue;
        const bool startsWord = k == from || isBlank(text[k - 1]) || std::strchr("[]{}", text[k - 1]);
        const bool endsWord = k + m >= at || isBlank(text[k + m]) || text[k + m] == '{';
        if (startsWord && endsWord) {
            found = k;
            break;
        }
    }
    if (found == std::string::npos)
        return reportedLine;
    const long lines = std::count(text + found, text + at, '\n');
    return std::max(1, reportedLine - static_cast<int>(lines));
}

namespace {
// As much of `n` bytes as the file still has.
size_t readSome(int fd, char *to, size_t n)
{
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, to + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += static_cast<size_t>(r);
    }
    return got;
}

// A world file, plain or gzip-compressed, through the rewrite a piece at a
// time: neither the file nor its rewritten text need be held whole.
}  // namespace

class MwWorldSource {
public:
    MwWorldSource(std::string path, size_t textLimit)
        : path_(std::move(path)), limit_(textLimit), rewriter_(out_, true),
          tooLarge_("holds more than " + mwSizeText(textLimit) + " of text, the most a world may hold")
    {
        // Room for the most each buffer holds, taken once: a buffer that
        // grows by doubling takes fresh memory at each step.
        pending_.reserve(kLookahead + 2 * kPiece + kFedKept);
        out_.reserve(2 * kPiece);
    }
    ~MwWorldSource()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    MwWorldSource(const MwWorldSource &) = delete;
    MwWorldSource &operator=(const MwWorldSource &) = delete;

    // Opens the file and rewrites its first piece (its header is checked).
    // FALSE when it is refused (refusal() says why).
    bool open()
    {
        struct stat st;
        if (::stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return refuse("is a folder, not a world file");
        std::string why;
        fd_ = MwLocalFile::open(path_, &why);
        if (fd_ < 0)
            return refuse(why);
        if (::fstat(fd_, &st) != 0 || st.st_size <= 0)
            return refuse("the file is empty");
        size_ = static_cast<size_t>(st.st_size);
        if (size_ > limit_)
            return refuse(tooLarge_);
        piece_.resize(std::min(size_, kPiece));
        const size_t got = readSome(fd_, &piece_[0], piece_.size());
        gzip_ = mwIsGzipData(piece_.data(), got);
        expected_ = size_;
        if (gzip_) {
            gunzip_ = std::make_unique<MwGunzipStream>();
            // The last member's size gives the expanded size of the usual
            // single-member file (believed up to a ratio that text reaches,
            // as the field may say anything).
            unsigned char tail[4];
            expected_ = 0;
            if (size_ >= 18 && ::pread(fd_, tail, 4, static_cast<off_t>(size_ - 4)) == 4)
                expected_ = tail[0] | tail[1] << 8 | tail[2] << 16 | static_cast<size_t>(tail[3]) << 24;
            expected_ = std::min({expected_, size_ * 32, limit_});
        }
        if (!gzip_)
            return take(piece_.data(), got) && (got > 0 || finish());
        zipAt_ = 0;
        zipEnd_ = got;
        return takeCompressed() && (got > 0 || finish());
    }

    // Rewrites the next piece of the file: its text is in output() until
    // the next call. FALSE when nothing more comes: at the end, or on a
    // failure (refusal() says why).
    bool next()
    {
        const bool more = nextPiece();
        if (!more && ended_)
            letGo();
        return more;
    }

    const std::string &output() const { return out_; }
    const std::string &refusal() const { return refusal_; }
    const std::string &path() const { return path_; }
    // The size of the text, as far as it is known beforehand.
    size_t expectedSize() const { return expected_; }
    size_t total() const { return total_; }

private:
    // Read from the file at a time. Small pieces keep the buffers of the
    // read small: what they hold beside the scene is fresh memory too.
    static constexpr size_t kPiece = 64 * 1024;
    // Text already rewritten stays at the front of pending_ up to this
    // much, so that what follows moves seldom.
    static constexpr size_t kFedKept = 128 * 1024;

    // next() but for letting go of the buffers at the end.
    bool nextPiece()
    {
        rewriter_.outputTaken();
        if (!refusal_.empty())
            return false;
        if (ended_)
            return fed_ < pending_.size() && rewrite(nullptr, 0, true) && !out_.empty();
        if (gzip_ && zipAt_ < zipEnd_)
            return takeCompressed();
        const size_t got = readSome(fd_, &piece_[0], piece_.size());
        if (got == 0)
            return finish() && !out_.empty();
        if (!gzip_)
            return take(piece_.data(), got);
        zipAt_ = 0;
        zipEnd_ = got;
        return takeCompressed();
    }
    bool refuse(const std::string &why)
    {
        if (refusal_.empty())
            refusal_ = why;
        return false;
    }
    // The compressed data of piece_ is expanded a slice at a time until some
    // text has been rewritten (or the piece is used up): a slice expands to
    // at most about a thousand times its size, and slices are sized by the
    // ratio met so far, so that what one call adds to the buffers stays
    // small also for data that expands far.
    bool takeCompressed()
    {
        constexpr size_t kSmallest = 256, kLargest = kPiece / 4, kMostRatio = 1032;
        while (zipAt_ < zipEnd_ && out_.empty()) {
            const size_t ratio = zipTaken_ > 0 ? std::max<size_t>(1, total_ / zipTaken_) : kMostRatio;
            const size_t slice = std::min(std::max(kPiece / ratio, kSmallest), std::min(kLargest, zipEnd_ - zipAt_));
            if (!take(piece_.data() + zipAt_, slice))
                return false;
            zipAt_ += slice;
            zipTaken_ += slice;
        }
        return true;
    }
    // Bytes of the file: the text, or the compressed data that expands to it.
    bool take(const char *bytes, size_t n)
    {
        if (!gzip_)
            return rewrite(bytes, n, false);
        if (!gunzip_->feed(bytes, n, [this](const char *p, size_t m) { return rewrite(p, m, false); }))
            return refuse(gunzip_->error().empty() ? std::string() : damaged(gunzip_->error()));
        return true;
    }
    bool finish()
    {
        ended_ = true;
        if (gzip_ && !gunzip_->finish())
            return refuse(damaged(gunzip_->error()));
        if (total_ == 0)
            return refuse("the file is empty");
        return rewrite(nullptr, 0, true);
    }
    static std::string damaged(const std::string &why) { return "the compressed data is damaged (" + why + ")"; }
    // The whole text has been handed on: the buffers go now, while the
    // parse that reads it still makes nodes (a small world's text is held
    // whole in each of them).
    void letGo()
    {
        std::string().swap(piece_);
        std::string().swap(pending_);
        std::string().swap(out_);
        fed_ = 0;
        gunzip_.reset();
    }
    bool rewrite(const char *text, size_t n, bool final)
    {
        if (n > limit_ - total_)
            return refuse(tooLarge_);
        total_ += n;
        pending_.append(text, n);
        // The rewrite keeps back a lookahead: past the first piece (whose
        // header it checks at once), it is fed a piece beyond that at a
        // time (expanded data comes in small pieces).
        if (!final && total_ > kPiece && pending_.size() - fed_ < kLookahead + kPiece)
            return true;
        // The lookahead kept back to the end is rewritten a piece at a time.
        const size_t used = rewriter_.feed(pending_.data() + fed_, pending_.size() - fed_, final,
                                           final ? kPiece : static_cast<size_t>(-1));
        if (!rewriter_.error().empty())
            return refuse(rewriter_.error());
        fed_ += used;
        if (fed_ >= kFedKept) {
            pending_.erase(0, fed_);
            fed_ = 0;
        }
        return true;
    }

    std::string path_;
    size_t limit_;
    int fd_ = -1;
    size_t size_ = 0, expected_ = 0, total_ = 0;
    size_t fed_ = 0;   // pending_[0, fed_) has been rewritten
    size_t zipAt_ = 0, zipEnd_ = 0;   // piece_[zipAt_, zipEnd_): compressed data still to expand
    size_t zipTaken_ = 0;             // compressed bytes expanded so far
    bool gzip_ = false, ended_ = false;
    std::unique_ptr<MwGunzipStream> gunzip_;
    std::string piece_, pending_, out_;
    Rewriter rewriter_;
    std::string tooLarge_;
    std::string refusal_;
};

MwWorldText MwReader::loadWorldText(const std::string &path, size_t textLimit)
{
    ReportScope report(path);
    MwWorldText result;
    result.path = path;
    MwWorldSource source(path, textLimit);
    bool more = source.open();
    if (more)
        result.text.reserve(source.expectedSize() + source.expectedSize() / 16 + 64);
    for (; more; more = source.next())
        result.text += source.output();
    if (!source.refusal().empty()) {
        refuseFile(path, source.refusal());
        std::string().swap(result.text);
        return result;
    }
    MwRuntime::fileLength = static_cast<int>(std::min<size_t>(source.total(), 0x7fffffff));
    result.ok = true;
    return result;
}

// The rewritten text of a world file as its parse reads it: from a little
// before where the parser stands to some way ahead of it, so that neither
// the file nor its text is ever held whole. The library reads the text
// through a stream of its own; the input's readers that look ahead read it
// here (MwInput::bufferText).
class MwTextWindow {
public:
    MwTextWindow(MwWorldSourcePtr source, bool prepareNames, MwInput *input)
        : source_(std::move(source)), prepareNames_(prepareNames), input_(input)
    {
        text_.reserve(kMargin + kDrop + kAhead + kSlack);
        cookie_io_functions_t io{};
        io.read = &MwTextWindow::readCookie;
        io.seek = &MwTextWindow::seekCookie;
        file_ = fopencookie(this, "r", io);
        if (file_)
            std::setvbuf(file_, nullptr, _IOFBF, 64 * 1024);
    }
    ~MwTextWindow()
    {
        if (file_)
            std::fclose(file_);
    }
    MwTextWindow(const MwTextWindow &) = delete;
    MwTextWindow &operator=(const MwTextWindow &) = delete;

    FILE *file() const { return file_; }
    const char *base() const { return text_.data() - base_; }
    size_t start() const { return base_; }
    size_t end() const { return base_ + text_.size(); }
    bool refused() const { return refused_; }

    // Where no reader holds a place in the text: the text well behind
    // `keepFrom` (at most the parser's place `at`) goes, and enough ahead of
    // the parser is there.
    void settle(size_t at, size_t keepFrom)
    {
        retired_.clear();
        if (keepFrom >= base_ + kMargin + kDrop) {
            const size_t drop = keepFrom - kMargin - base_;
            text_.erase(0, drop);
            base_ += drop;
        }
        while (end() < at + kAhead && grow()) {
        }
    }

    // The next piece of text at the end. A reader may hold a place in the
    // text as it stands: when the text moves, the old copy stays until the
    // next settle. FALSE when no more comes.
    bool grow()
    {
        if (!fresh_ && !source_->next()) {
            if (!source_->refusal().empty() && !refused_) {
                refuseFile(source_->path(), source_->refusal());
                refused_ = true;
            }
            return false;
        }
        fresh_ = false;
        const std::string &piece = source_->output();
        if (text_.size() + piece.size() > text_.capacity()) {
            std::string bigger;
            bigger.reserve(std::max(2 * text_.capacity(), text_.size() + piece.size() + kAhead));
            bigger.append(text_);
            retired_.push_back(std::move(text_));
            text_ = std::move(bigger);
        }
        text_.append(piece);
        if (prepareNames_)
            MwRuntime::prepareNames(piece.data(), piece.size());
        input_->windowMoved();
        return true;
    }

private:
    // Kept behind the parser (a message looks back for the name of a type;
    // a reader looks at the character before it).
    static constexpr size_t kMargin = 256 * 1024;
    // Dropped at once, at least.
    static constexpr size_t kDrop = 256 * 1024;
    // What the library reads ahead and the piece that ends past kAhead.
    static constexpr size_t kSlack = 256 * 1024;
    // Ahead of the parser: the readers that look ahead see this much (a
    // list of numbers asks for more until its end is there). Every page
    // the window spans is fresh memory beside the scene.
    static constexpr size_t kAhead = 128 * 1024;

    static ssize_t readCookie(void *cookie, char *to, size_t size)
    {
        MwTextWindow *w = static_cast<MwTextWindow *>(cookie);
        while (w->served_ >= w->end())
            if (!w->grow())
                return 0;
        const size_t n = std::min(size, w->end() - w->served_);
        std::memcpy(to, w->text_.data() + (w->served_ - w->base_), n);
        w->served_ += n;
        return static_cast<ssize_t>(n);
    }
    static int seekCookie(void *cookie, off64_t *offset, int whence)
    {
        MwTextWindow *w = static_cast<MwTextWindow *>(cookie);
        const long long to = whence == SEEK_SET   ? *offset
                             : whence == SEEK_CUR ? static_cast<long long>(w->served_) + *offset
                                                  : -1;
        if (to < static_cast<long long>(w->base_) || to > static_cast<long long>(w->end()))
            return -1;
        w->served_ = static_cast<size_t>(to);
        *offset = to;
        return 0;
    }

    MwWorldSourcePtr source_;
    bool prepareNames_;
    MwInput *input_;
    FILE *file_ = nullptr;
    std::string text_;                  // the text from base_ on
    size_t base_ = 0;
    size_t served_ = 0;                 // what the library has been given
    std::vector<std::string> retired_;  // copies the text has moved out of
    bool fresh_ = true;                 // the source's output is not yet taken
    bool refused_ = false;
};

namespace {
// Reads of files in progress on this thread (an Inline reads its world
// inside the read of the world that holds it).
thread_local int t_fileReads = 0;
}  // namespace

namespace {
// Runs a parse to its end. The outermost file read runs the library's delay
// queue between slices: the sensors that reading wakes pile up in it
// otherwise, and adding to a long queue costs more the longer it gets.
// Nested and memory reads leave it alone (they run inside a node that is
// still being read).
SoNode *parseWhole(MwWorldParse &parse, bool drain)
{
    while (parse.step(drain ? 25.0 : 1e12) == MwWorldParse::Running)
        if (drain)
            SoDB::getSensorManager()->processDelayQueue(FALSE);
    return parse.finish();
}
}  // namespace

SoNode *MwReader::readRewritten(std::string text, const std::string &worldPath)
{
    const bool outermost = t_fileReads == 1 && !worldPath.empty();
    if (outermost)
        MwRuntime::prepareNames(text.data(), text.size());
    MwWorldParse parse(std::move(text), worldPath);
    return parseWhole(parse, outermost);
}

void MwWorldSourceDelete::operator()(MwWorldSource *source) const { delete source; }

MwWorldSourcePtr MwReader::openWorldFile(const std::string &path)
{
    ReportScope report(path);
    MwWorldSourcePtr source(new MwWorldSource(path, kMwMaxWorldText));
    if (!source->open()) {
        refuseFile(path, source->refusal());
        return nullptr;
    }
    MwRuntime::fileLength = static_cast<int>(std::min<size_t>(source->expectedSize(), 0x7fffffff));
    mwLargePagesOnceLarge(source->expectedSize());
    return source;
}

SoNode *MwReader::readWorldFile(const std::string &path)
{
    ReportScope report(path);
    MwWorldSourcePtr source = openWorldFile(path);
    if (!source)
        return nullptr;
    const bool outermost = t_fileReads == 1;
    MwWorldParse parse(std::move(source), outermost);
    return parseWhole(parse, outermost);
}

SoGroup *MwReader::readRewrittenNodes(std::string text)
{
    MwWorldParse parse(std::move(text), std::string(), true);
    while (parse.step(1e12) == MwWorldParse::Running) {
    }
    SoNode *result = parse.finish();
    if (result)
        result->ref();
    return static_cast<SoGroup *>(result);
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
    // As MwRuntime::moveLightsFirst: the lights keep their order, and the
    // new order is put together before the children are set again.
    const int n = g->getNumChildren();
    std::vector<SoNode *> order, others;
    for (int i = 0; i < n; i++) {
        SoNode *c = g->getChild(i);
        (MwRuntime::isLight(c) ? order : others).push_back(c);
    }
    if (order.empty() || others.empty())
        return;
    bool moved = false;
    for (size_t i = 0; i < others.size() && !moved; i++)
        moved = g->getChild(static_cast<int>(order.size() + i)) != others[i];
    if (!moved)
        return;
    order.insert(order.end(), others.begin(), others.end());
    for (SoNode *c : order)
        c->ref();
    g->removeAllChildren();
    for (SoNode *c : order)
        g->addChild(c);
    for (SoNode *c : order)
        c->unref();
}

void MwReader::resolveRoutes(SoNode *root)
{
    if (!root || !routeResolver || (routesUnconnected && !routesUnconnected()))
        return;
    SbPList nodes;
    MwDataLink::collectNodesUnder(root, nodes);
    routeResolver(nodes);
}

// --- node bodies ----------------------------------------------------------------------

bool MwReader::isBodyStatement(const char *token)
{
    static const std::string route = MwRuntime::privateNameOf("ROUTE") + "{";
    static const std::string proto = MwRuntime::privateNameOf("PROTO") + "{";
    const size_t n = std::strlen(token);
    return (route.size() > 1 && startsWith(token, n, route.c_str())) ||
           (proto.size() > 1 && startsWith(token, n, proto.c_str())) || startsWith(token, n, "EXTERNPROT{");
}

void MwReader::refuseBodyToken(SoInput *in, const char *token, const SoNode *node)
{
    std::string name = token;
    name = name.substr(0, name.find('{'));
    const char *vrml = node ? MwRuntime::vrmlNameOf(node->getTypeId()) : nullptr;
    const std::string where = vrml ? vrml : node ? node->getTypeId().getName().getString() : "a node";
    const bool isNode = name == "DEF" || name == "USE" || startsWith(name.c_str(), name.size(), kUnknownType) ||
                        SoType::fromName(name.c_str()) != SoType::badType();
    if (isNode)
        SoReadError::post(in, "A node (%s) without a field name in %s", name.c_str(), where.c_str());
    else
        SoReadError::post(in, "Unknown field \"%s\" in %s", name.c_str(), where.c_str());
}

// --- the library's input ------------------------------------------------------------

SbBool MwInput::read(SbString &s)
{
    if (isBinary())
        return SoInput::read(s);
    char c = 0;
    if (!read(c))   // skips blanks and comments
        return FALSE;
    if (c != '"') {
        putBack(c);
        if (!SoInput::read(s))
            return FALSE;
        endTokenAtQuoteOrComment(s);
        return TRUE;
    }
    // VRML 2.0 escapes \" and \\; any other backslash stands for itself
    // (file names written with backslashes).
    std::string value;
    for (;;) {
        if (!get(c)) {
            SoReadError::post(this, "Missing terminating quote-character (\")");
            return FALSE;
        }
        if (c == '"')
            break;
        if (c == '\\') {
            char next = 0;
            if (!get(next)) {
                SoReadError::post(this, "Missing terminating quote-character (\")");
                return FALSE;
            }
            if (next != '"' && next != '\\')
                value += c;
            value += next;
            continue;
        }
        value += c;
    }
    s = value.c_str();
    return TRUE;
}

SbBool MwInput::read(SbName &n, SbBool validIdent)
{
    // A quoted token becomes a name too: refuse one the library's name
    // table cannot hold (bare tokens that long never reach here).
    if (!validIdent && !ownText_ && !isBinary()) {
        char c = 0;
        if (!read(c))
            return FALSE;
        putBack(c);
        if (c == '"') {
            SbString s;
            if (!read(s))
                return FALSE;
            if (static_cast<size_t>(s.getLength()) >= MwReader::kMaxToken) {
                SoReadError::post(this, "A name of %d characters or more", static_cast<int>(MwReader::kMaxToken));
                return FALSE;
            }
            n = SbName(s.getString());
            return TRUE;
        }
    }
    if (validIdent && buffer_ && readIdentifier(n))
        return TRUE;
    if (!SoInput::read(n, validIdent))
        return FALSE;
    if (!validIdent && !isBinary()) {
        SbString s(n.getString());
        if (endTokenAtQuoteOrComment(s))
            n = SbName(s.getString());
    }
    return TRUE;
}

bool MwInput::endTokenAtQuoteOrComment(SbString &token)
{
    // The library runs a token without quotes on to the next blank, over
    // quotes and number signs; the rewrite took a string or a comment to
    // begin there and left what follows as it was. Read on as the rewrite
    // did: the rest of the token comes next (it holds no blank).
    const char *text = token.getString();
    const char *cut = std::strpbrk(text, "\"#");
    if (!cut || cut == text)
        return false;
    putBack(cut);
    token = SbString(text, 0, static_cast<int>(cut - text) - 1);
    return true;
}

const char *MwInput::textAfterBlanks(const char *&start, int &lineBreaks)
{
    if (window_)
        settleWindow();
    if (!buffer_)
        return nullptr;
    const size_t at = getNumBytesRead();
    if (at >= bufferSize_)
        return nullptr;
    start = buffer_ + at;
    lineBreaks = 0;
    return passBlanks(buffer_, start, buffer_ + bufferSize_, lineBreaks);
}

bool MwInput::readIdentifier(SbName &n)
{
    // The library reads an identifier by its own rules for text that is no
    // VRML (the buffer's header is the program's): the characters it takes,
    // from the same table.
    if (!plainNames_) {
        if (isBinary() || isFileVRML1() || isFileVRML2())
            return false;
        plainNames_ = true;
    }
    enum : uint8_t { kStart = 1, kRest = 2 };
    static const struct IdentClasses {
        uint8_t of[256];
        IdentClasses()
        {
            for (int c = 0; c < 256; c++)
                of[c] = static_cast<uint8_t>((SbName::isIdentStartChar(static_cast<char>(c)) ? kStart : 0) |
                                             (SbName::isIdentChar(static_cast<char>(c)) ? kRest : 0));
        }
    } ident;
    const char *start = nullptr;
    int lineBreaks = 0;
    const char *p = textAfterBlanks(start, lineBreaks);
    const char *end = buffer_ + bufferSize_;   // (the look may have moved the window)
    if (!p || p >= end || !(ident.of[static_cast<unsigned char>(*p)] & kStart))
        return false;
    const char *q = p + 1;
    while (q < end && (ident.of[static_cast<unsigned char>(*q)] & kRest))
        q++;
    // (Taking the run may move the window's text: the place is kept as an offset.)
    const size_t nameAt = static_cast<size_t>(p - buffer_);
    // The character after the name stays, and must be the buffer's.
    if (!takeShortRun(static_cast<size_t>(q - start), lineBreaks))
        return false;
    nameAt_ = nameAt;
    char name[kShortRun];
    std::memcpy(name, p, static_cast<size_t>(q - p));
    name[q - p] = 0;
    n = SbName(name);
    return true;
}

SbBool MwInput::read(float &f)
{
    // A number that ends at a blank or a bracket: the library reads the
    // same characters to the same value. The blanks after
    // it are taken too. Anything else is read by the library.
    const char *start = nullptr;
    int lineBreaks = 0;
    const char *p = textAfterBlanks(start, lineBreaks);
    const char *end = buffer_ + bufferSize_;   // (the look may have moved the window)
    float value = 0;
    if (p && mwScanFloat(p, end, value) &&
        (p == end || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == ']' || *p == '}')) {
        // Blanks taken after the number show where it ends; a bracket
        // right after it is looked at.
        const char *number = p;
        p = passBlanks(buffer_, p, end, lineBreaks);
        if (takeShortRun(static_cast<size_t>(p - start), lineBreaks, p == number)) {
            f = value;
            return TRUE;
        }
    }
    return SoInput::read(f);
}

SbBool MwInput::read(char &c)
{
    // Blanks and then a printable character other than a comment's.
    const char *start = nullptr;
    int lineBreaks = 0;
    const char *p = textAfterBlanks(start, lineBreaks);
    if (p && p < buffer_ + bufferSize_ && *p > 0x20 && *p < 0x7f && *p != '#' &&
        takeShortRun(static_cast<size_t>(p - start) + 1, lineBreaks, false)) {
        c = *p;
        return TRUE;
    }
    return SoInput::read(c);
}

void MwInput::getLocationString(SbString &string) const
{
    SoInput::getLocationString(string);
    std::string text = string.getString();
    if (skippedLines_ > 0) {
        const size_t at = text.find("line ");
        if (at != std::string::npos)
            MwReader::changeLineNumber(text, at + 5, [this](int line) { return line + skippedLines_; });
    }
    if (!path_.empty()) {
        const size_t at = text.find("<memory>");
        if (at != std::string::npos)
            text.replace(at, 8, MwRuntime::logText(path_));
        else if (window_ && text.size() >= 4 && text.compare(text.size() - 4, 4, " in ") == 0)
            text += MwRuntime::logText(path_);   // the window's stream has no name
    }
    string = text.c_str();
}

void MwInput::setBuffer(const void *buffer, size_t size)
{
    delete window_;
    window_ = nullptr;
    bufferStart_ = 0;
    nameAt_ = 0;
    buffer_ = static_cast<const char *>(buffer);
    bufferSize_ = size;
    skippedLines_ = 0;
    plainText_ = false;
    plainNames_ = false;
    SoInput::setBuffer(buffer, size);
}

bool MwInput::skipScanned(size_t count, int lineBreaks)
{
    const size_t at = getNumBytesRead();
    if (!buffer_ || count == 0 || at > bufferSize_ || count > bufferSize_ - at || isBinary())
        return false;
    // A character put back would come first: the input stands at `at` only
    // when the next character is the buffer's.
    char c = 0;
    if (!get(c))
        return false;
    putBack(c);
    if (c != buffer_[at])
        return false;
    // Taken in pieces, each compared with the buffer; a difference gives
    // everything taken back. The pieces go through the same few pages of
    // the stack: a fresh block for each list would be fresh memory each
    // time, as the allocator hands a freed block at the top of the heap
    // back to the system.
    constexpr size_t kPiece = 8 * 1024;
    char piece[kPiece];
    for (size_t done = 0; done < count;) {
        const size_t n = std::min(kPiece, count - done);
        if (!readBinaryArray(reinterpret_cast<unsigned char *>(piece), static_cast<int>(n)) ||
            std::memcmp(piece, buffer_ + at + done, n) != 0) {
            putBack((std::string(buffer_ + at, done) + std::string(piece, n)).c_str());
            return false;
        }
        done += n;
    }
    skippedLines_ += lineBreaks;
    return true;
}

bool MwInput::takeShortRun(size_t count, int lineBreaks, bool withNext)
{
    const size_t at = getNumBytesRead();
    if (!buffer_ || count == 0 || count >= kShortRun || at > bufferSize_ || count > bufferSize_ - at)
        return false;
    // The byte after the run is looked at too (put back, it must not be a
    // line break, which the library would count once more).
    const size_t checked = withNext && count < bufferSize_ - at ? count + 1 : count;
    if (checked > count && (buffer_[at + count] == '\n' || buffer_[at + count] == '\r'))
        return false;
    // Whether the text is binary is known once its header has been read.
    if (!plainText_) {
        if (isBinary())
            return false;
        plainText_ = true;
    }
    // Compared with the buffer: characters put back unlike the buffer's
    // would come first. A difference gives everything taken back.
    char got[kShortRun + 1];
    if (!readBinaryArray(reinterpret_cast<unsigned char *>(got), static_cast<int>(checked)))
        return false;
    // Runs are a few bytes long: compared in line.
    bool same = true;
    for (size_t i = 0; i < checked; i++)
        same &= got[i] == buffer_[at + i];
    if (!same) {
        if (std::memchr(got, 0, checked)) {
            for (size_t i = checked; i-- > 0;)
                putBack(got[i]);
        } else {
            got[checked] = 0;
            putBack(got);
        }
        return false;
    }
    if (checked > count)
        putBack(got[count]);
    skippedLines_ += lineBreaks;
    return true;
}

namespace {
thread_local std::vector<SoNode *> t_openBodies;
}  // namespace

void MwReader::changeLineNumber(std::string &text, size_t at, const std::function<int(int)> &change)
{
    size_t digits = at;
    while (digits < text.size() && text[digits] == ' ')
        digits++;
    size_t end = digits;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        end++;
    if (end == digits)
        return;
    char number[16];
    std::snprintf(number, sizeof number, "%3d", change(std::atoi(text.c_str() + digits)));
    text.replace(at, end - at, number);
}

size_t MwReader::nameLength(const char *text, size_t limit)
{
    size_t n = 0;
    while (n < limit && isIdRest(static_cast<unsigned char>(text[n])))
        n++;
    return n;
}

bool MwReader::stackNearlyFull()
{
    // The bounds of this thread's stack, taken once per thread.
    thread_local const char *low = nullptr;
    thread_local size_t size = 0;
    thread_local bool known = false;
    if (!known) {
        known = true;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void *addr = nullptr;
            if (pthread_attr_getstack(&attr, &addr, &size) == 0)
                low = static_cast<const char *>(addr);
            pthread_attr_destroy(&attr);
        }
    }
    if (!low)
        return false;
    // 256 KB (more on a big stack) stay free for one more level and for
    // what follows the read: traversals of the scene as deep as it is
    // (writing, drawing, releasing) take much less stack a level than
    // reading does.
    const size_t margin = std::max<size_t>(size / 32, 256 * 1024);
    const char *here = static_cast<const char *>(__builtin_frame_address(0));
    return here < low + margin;
}

MwReader::NodeBody::NodeBody(SoNode *node) { t_openBodies.push_back(node); }
MwReader::NodeBody::~NodeBody() { t_openBodies.pop_back(); }

bool MwReader::NodeBody::isOpen(const SoBase *node)
{
    return std::find(t_openBodies.begin(), t_openBodies.end(), node) != t_openBodies.end();
}

SoNode *MwReader::NodeBody::innermost() { return t_openBodies.empty() ? nullptr : t_openBodies.back(); }

MwInput::~MwInput()
{
    releaseHeld();
    delete window_;
}

void MwInput::setWindow(MwTextWindow *window)
{
    delete window_;
    window_ = window;
    nameAt_ = 0;
    skippedLines_ = 0;
    plainText_ = false;
    plainNames_ = false;
    // The text begins with its header before the library looks at it.
    window_->settle(0, 0);
    windowMoved();
    SoInput::setFilePointer(window_->file());
}

void MwInput::windowMoved()
{
    buffer_ = window_->base();
    bufferStart_ = window_->start();
    bufferSize_ = window_->end();
}

void MwInput::settleWindow()
{
    if (!window_)
        return;
    // The text from the last name read on stays: a message on the node it
    // names looks back for it (within reason).
    constexpr size_t kKeptName = 16 << 20;
    const size_t at = getNumBytesRead();
    window_->settle(at, nameAt_ <= at && at - nameAt_ < kKeptName ? nameAt_ : at);
    windowMoved();
}

void MwInput::statementEnded()
{
    if (!window_)
        return;
    // A name read by the library (after a comment, say) leaves nameAt_
    // behind: it would keep the text from there on.
    nameAt_ = getNumBytesRead();
    settleWindow();
}

bool MwInput::refused() const { return window_ && window_->refused(); }

bool MwInput::moreText() { return window_ && window_->grow(); }

void MwInput::releaseHeld()
{
    std::vector<SoBase *> held;
    held.swap(held_);
    for (SoBase *base : held)
        base->unref();
    std::vector<SoNode *> standIns;
    standIns.swap(standIns_);
    for (SoNode *node : standIns)
        node->unref();
}

SoNode *MwReader::takeStandIn(SoType type)
{
    if (!t_parseInput)
        return nullptr;
    std::vector<SoNode *> &kept = t_parseInput->standIns();
    for (size_t i = kept.size(); i-- > 0;)
        if (kept[i]->getTypeId() == type) {
            SoNode *node = kept[i];
            kept.erase(kept.begin() + static_cast<long>(i));
            return node;
        }
    return nullptr;
}

bool MwReader::keepStandIn(SoNode *node)
{
    // A few of each kind are enough: a node takes its stand-ins as it is
    // made and lets them go when its body has filled the slots.
    constexpr size_t kKept = 8;
    // One reference, the caller's: no group holds it as a child, no field
    // as its value.
    if (!t_parseInput || !node || node->getRefCount() != 1)
        return false;
    const SoType type = node->getTypeId();
    if (type == SoGroup::getClassTypeId()) {
        if (static_cast<SoGroup *>(node)->getNumChildren() != 0)
            return false;
    } else if (type == SoLightModel::getClassTypeId()) {
        if (static_cast<SoLightModel *>(node)->model.getValue() != SoLightModel::BASE_COLOR)
            return false;
    } else {
        return false;
    }
    std::vector<SoNode *> &kept = t_parseInput->standIns();
    if (kept.size() >= kKept)
        return false;
    kept.push_back(node);
    return true;
}

SoGroup *MwReader::standInGroup(SoGroup *&held)
{
    if (!held)
        held = static_cast<SoGroup *>(takeStandIn(SoGroup::getClassTypeId()));
    if (!held) {
        held = new SoGroup;
        held->ref();
    }
    return held;
}

void MwReader::releaseStandIn(SoNode *node)
{
    if (!keepStandIn(node))
        node->unref();
}

void MwInput::addReference(const SbName &name, SoBase *base, SbBool addToGlobalDict)
{
    SoInput::addReference(name, base, addToGlobalDict);
    if (base) {
        base->ref();
        held_.push_back(base);
    }
}

SoBase *MwInput::findReference(const SbName &name) const
{
    SoBase *base = SoInput::findReference(name);
    // A USE inside the node it names would make the node part of itself;
    // only a Script's own fields may name the nodes around it (VRML allows
    // that there).
    const SoNode *inner = MwReader::NodeBody::innermost();
    const char *innerName = inner ? MwRuntime::vrmlNameOf(inner->getTypeId()) : nullptr;
    const bool inScript = innerName && std::strcmp(innerName, "Script") == 0;
    if (base && MwReader::NodeBody::isOpen(base) && !inScript) {
        SoReadError::post(this, "USE %s names a node that is still being read", name.getString());
        return nullptr;
    }
    // A USE stands for the whole node it names, once more.
    if (base && uses_ && !MwReader::NodeBody::isOpen(base) && base->isOfType(SoNode::getClassTypeId()))
        uses_->add(static_cast<SoNode *>(base));
    return base;
}

// --- phases (b) and (c) -----------------------------------------------------------

MwWorldParse::MwWorldParse(std::string rewrittenText, std::string worldPath)
    : MwWorldParse(std::move(rewrittenText), std::move(worldPath), false)
{
}

namespace {
// Inputs of memory reads done with (PROTO body copies), kept for the next
// such read: a new input sets up a file of its own before it takes the
// text. Kept to the end of the program (deleting one needs the library).
struct SpareInputs {
    std::mutex mutex;
    std::vector<MwInput *> inputs;
};
constexpr size_t kSpareInputs = 8;

SpareInputs &spareInputs()
{
    static SpareInputs *spare = new SpareInputs;
    return *spare;
}

MwInput *takeSpareInput()
{
    SpareInputs &spare = spareInputs();
    std::lock_guard<std::mutex> lock(spare.mutex);
    if (spare.inputs.empty())
        return nullptr;
    MwInput *in = spare.inputs.back();
    spare.inputs.pop_back();
    return in;
}

// FALSE when there are spares enough (the caller deletes it).
bool keepSpareInput(MwInput *in)
{
    SpareInputs &spare = spareInputs();
    std::lock_guard<std::mutex> lock(spare.mutex);
    if (spare.inputs.size() >= kSpareInputs)
        return false;
    spare.inputs.push_back(in);
    return true;
}
}  // namespace

MwWorldParse::MwWorldParse(std::string rewrittenText, std::string worldPath, bool plainGroup)
    : text_(std::move(rewrittenText)), path_(std::move(worldPath)), plainGroup_(plainGroup)
{
    report_.path = path_;
    in_ = plainGroup_ && path_.empty() ? takeSpareInput() : nullptr;
    if (!in_)
        in_ = new MwInput(path_);
    in_->setOwnText(plainGroup_);
    in_->setBuffer(text_.data(), text_.size());
    root_ = plainGroup ? new SoGroup : new SoSeparator;
    root_->ref();
    // Every text from outside: a file, a paste. (The program's own PROTO
    // bodies come in plain groups.)
    if (!plainGroup_ || !path_.empty())
        uses_ = std::make_unique<MwUseCount>(kMwMaxNodeUses);
    in_->countUses(uses_.get());
}

MwWorldParse::MwWorldParse(MwWorldSourcePtr source, bool outermost) : path_(source->path())
{
    report_.path = path_;
    in_ = new MwInput(path_);
    in_->setWindow(new MwTextWindow(std::move(source), outermost, in_));
    root_ = new SoSeparator;
    root_->ref();
    uses_ = std::make_unique<MwUseCount>(kMwMaxNodeUses);
    in_->countUses(uses_.get());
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
    // What this slice sets for the reads under it, set back however the
    // slice ends (running out of memory ends it with an exception).
    struct Scope {
        MwWorldParse &parse;
        MwInput *outerInput = t_parseInput;
        // A file read collects its problems unless a read around it does.
        bool collect = !parse.path_.empty() && !t_report;
        explicit Scope(MwWorldParse &p) : parse(p)
        {
            if (!parse.path_.empty())
                MwPathResolver::pushBaseFolder(MwPathResolver::BaseFolderScope::folderOf(parse.path_));
            if (collect)
                t_report = &parse.report_;
            t_parseInput = parse.in_;
        }
        ~Scope()
        {
            t_parseInput = outerInput;
            if (collect)
                t_report = nullptr;
            if (!parse.path_.empty())
                MwPathResolver::popBaseFolder();
        }
    } scope(*this);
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
        // The nodes a text holds are bounded by its length; its USEs are not.
        if (uses_ && uses_->over()) {
            if (!path_.empty())
                refuseFile(path_, kTooManyUses);
            else
                MwReader::reportProblem(std::string("Reading: the text ") + kTooManyUses,
                                        std::string("The text ") + kTooManyUses + ".");
            state_ = Failed;
            break;
        }
        releaseParsedText();
        mwLargePagesOnceLarge(static_cast<size_t>(std::max(0, consumed)));
    } while (std::chrono::duration<double, std::milli>(Clock::now() - start).count() < budgetMs);
    // Text that stopped short of its end leaves no world, whatever was read.
    if (state_ != Running && in_->refused())
        state_ = Failed;
    return state_;
}

void MwWorldParse::releaseParsedText()
{
    // The parser only moves forward through the text, so what lies well
    // behind it is never read again: a big world does not hold its whole
    // text beside the nodes made from it. This runs between top-level
    // statements, so the statement being read (where a message looks back
    // for a type name) is never given back; the margin covers the few
    // characters the library puts back. Small steps keep little of the
    // text at the end of the parse, where the scene is at its largest.
    if (text_.empty()) {
        in_->statementEnded();
        return;
    }
    static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    constexpr size_t kMargin = 64 * 1024, kStep = 256 * 1024;
    const size_t parsed = static_cast<size_t>(std::max<long>(0, static_cast<long>(in_->getNumBytesRead())));
    if (parsed < released_ + kMargin + kStep)
        return;
    const uintptr_t base = reinterpret_cast<uintptr_t>(text_.data());
    const uintptr_t from = (base + released_ + page - 1) / page * page;
    const uintptr_t to = (base + parsed - kMargin) / page * page;
    if (to > from)
        ::madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
    released_ = parsed - kMargin;
}

SoNode *MwWorldParse::finish()
{
    // The input lets go of its DEF names while the root still holds the
    // scene.
    if (plainGroup_ && path_.empty()) {
        in_->releaseHeld();
        if (!keepSpareInput(in_))
            delete in_;
    } else {
        delete in_;
    }
    in_ = nullptr;
    report_.opened = state_ == Done;
    tellUser(report_);
    report_.first.clear();
    if (state_ != Done) {
        if (root_) {
            root_->unref();
            root_ = nullptr;
        }
        return nullptr;
    }
    SoNode *result = root_;
    root_ = nullptr;
    if (plainGroup_) {
        MwReader::resolveRoutes(result);
        result->unrefNoDelete();
        return result;
    }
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
    // A world file is no PROTO's body, also when an Inline in a body reads
    // it: its IS names and instances are its own.
    struct Depth {
        Depth()
        {
            ++t_fileReads;
            MwProto::protoStack.push_back(nullptr);
        }
        ~Depth()
        {
            MwProto::protoStack.pop_back();
            --t_fileReads;
        }
    } depth;
    ReportScope report(path ? path : "");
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
        result = MwReader::readWorldFile(path);
    }
    int one = 1;
    if (!result) {
        readState.compare_exchange_strong(one, 0);
        errorShown = 0;
        return nullptr;
    }
    result = wrapInSeparator(result);
    readState.compare_exchange_strong(one, 0);
    report.opened();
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
    std::string why;
    std::string rewritten = MwReader::rewriteText(text, static_cast<size_t>(length), &why);
    if (rewritten.empty()) {
        MwRuntime::appendToErrorLog("Parsing: read error: " + logText(why) + "\n\tOccurred in <memory>");
        return nullptr;
    }
    return readRewrittenBuffer(std::move(rewritten));
}

SoNode *MwRuntime::readRewrittenBuffer(std::string rewritten)
{
    const bool nested = readState.load() != 0;
    if (!nested)
        errorShown = 0;
    if (rewritten.empty())
        return nullptr;
    SoNode *result = MwReader::readRewritten(std::move(rewritten), std::string());
    if (!result) {
        if (!nested)
            errorShown = 0;
        return nullptr;
    }
    return wrapInSeparator(result);
}
