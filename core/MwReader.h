// The world reader: VRML 2.0 text (from a file, plain or gzip-compressed, or
// from memory) into a scene of the program's nodes.
//
// Reading runs in three phases so that the scene library stays on the main
// thread: (a) load, expand and rewrite the text — any thread, no library
// object touched; (b) parse it one top-level statement at a time — main
// thread; (c) finish: lights to the front, ROUTEs connected. A world file
// (readWorldFile, or the editor's open through openWorldFile) runs (a) as
// (b) reads: the text is rewritten a window at a time, never held whole.
#pragma once

#include "core/MwGzip.h"

#include <cstdint>
#include <functional>
#include <memory>

#include <Inventor/SbBasic.h>
#include <Inventor/SoInput.h>

#include <string>
#include <vector>

class MwUseCount;
class SbPList;
class SoGroup;
class SoInput;
class SoNode;
class SoSeparator;
class MwInput;
class MwTextWindow;
class MwWorldSource;

// A world file opened for a read in slices (MwReader::openWorldFile).
struct MwWorldSourceDelete {
    void operator()(MwWorldSource *source) const;
};
using MwWorldSourcePtr = std::unique_ptr<MwWorldSource, MwWorldSourceDelete>;

// Phase (a): the rewritten text of a world file.
struct MwWorldText {
    std::string path;   // the file asked for
    std::string text;   // rewritten, headed by the private header
    bool ok = false;
};

class MwReader {
public:
    // Phase (a). Failures are logged to "error.log" where the user should
    // learn of them (corrupt compressed data). Only a regular file is read,
    // and no more than `textLimit` bytes of text, plain or expanded.
    static MwWorldText loadWorldText(const std::string &path, size_t textLimit = kMwMaxWorldText);
    // The start of phase (a) alone, on any thread: the file opened and its
    // first piece rewritten (its header checked), for a parse that rewrites
    // the rest as it reads it (MwWorldParse). nullptr when the file is
    // refused (told as by loadWorldText).
    static MwWorldSourcePtr openWorldFile(const std::string &path);

    // The rewrite the scene library needs, touching only syntax: the VRML
    // header gives way to the private one, commas between values become
    // blanks, VRML node names in node-type position become the private names
    // of the program's classes, PROTO, EXTERNPROTO and ROUTE statements take
    // the forms their classes read.
    // Text the library must not see (a token of kMaxToken characters or
    // more, which overflows its name table) gives an empty result and the
    // reason in `error`.
    static std::string rewriteText(const char *text, size_t length, std::string *error = nullptr);
    static constexpr size_t kMaxToken = 65000;
    // Bodies nested deeper than this are refused in the same way (the
    // library's recursive read would run out of stack).
    static constexpr size_t kMaxDepth = 4096;
    // Numbers of this many characters or more are refused in the same way
    // (the library's number reader has a fixed buffer).
    static constexpr size_t kMaxNumber = 1024;
    // TRUE when the stack of this thread is too full to read one more
    // nested node: whatever a build's frames take, the parse stops there
    // and fails with a read error (node bodies check it as they begin).
    static bool stackNearlyFull();
    // Rewrites the line number that a library message gives at `at` (blanks,
    // then digits) as `change` of it, written the library's way ("%3d");
    // leaves the text alone when no number stands there.
    static void changeLineNumber(std::string &text, size_t at, const std::function<int(int)> &change);
    // How many characters at the start of `text` (of at most `limit`) can
    // stand in a VRML name after its first ("Mo" of "Mo{").
    static size_t nameLength(const char *text, size_t limit = static_cast<size_t>(-1));
    // The library knows types of its own under names no VRML node has
    // ("Separator", "Cube"): a type name that is neither a VRML node nor a
    // PROTO gets this prefix, so that the library refuses it as unknown.
    static constexpr const char *kUnknownTypePrefix = "QbUnknown_";

    // A problem that leaves the world read incompletely or not at all:
    // `logLine` goes to "error.log"; the first problem of a file read is
    // told to the user once, when that read ends (`boxLine` names the file
    // and says what went wrong). Outside a file read it is told at once.
    static void reportProblem(const std::string &logLine, const std::string &boxLine);
    // Completes the first problem of the current file read with where it was
    // met, when that problem asked for it (an unknown node type is followed
    // by the library's word on the field that held it).
    static void reportProblem(const std::string &logLine, const std::string &boxLine, size_t contextAt);
    static void addProblemContext(const std::string &context);
    // The library tells of an unknown node type where it gave up on the
    // node's body: the line, in the text being parsed on this thread, of the
    // last `typeName` before that point (`reportedLine` when not found).
    static int lineOfTypeName(const std::string &typeName, int reportedLine);
    // TRUE while a file read is collecting problems on this thread.
    static bool collectingProblems();
    // TRUE while a parse runs on this thread (the nodes made now are the
    // reader's: each gets its DEF name, if any, before its body is read).
    static bool parsing();
    // The input of the innermost parse on this thread (nullptr outside one).
    static MwInput *parseInput();
    // Stand-in nodes (empty groups, light models) that a node read on this
    // thread has let go of, for the next node of the same parse to take
    // instead of making its own. take: a node of exactly `type` holding one
    // reference for the caller, or nullptr. keep: TRUE when the parse took
    // the caller's reference of a stand-in in its first state (no children,
    // no other holder); FALSE outside a parse or for any other node.
    static SoNode *takeStandIn(SoType type);
    static bool keepStandIn(SoNode *node);
    // The stand-in group a node holds in `held`: the one it has, else one
    // taken from the parse, else a new one; `held` keeps one reference.
    static SoGroup *standInGroup(SoGroup *&held);
    // Lets go of the caller's reference to a stand-in: the parse keeps it
    // for the next node, or it is unreferenced.
    static void releaseStandIn(SoNode *node);

    // Nodes made as copies of read nodes (PROTO body copies) are made as
    // the parse of `in` would make them: parsing() holds while this lives.
    class CopyScope {
    public:
        explicit CopyScope(MwInput *in);
        ~CopyScope();
        CopyScope(const CopyScope &) = delete;
        CopyScope &operator=(const CopyScope &) = delete;

    private:
        MwInput *outer_;
    };

    // A node body holds fields and, between them, ROUTE and PROTO
    // statements. TRUE when `token` (read where a field name may stand)
    // starts one of those statements.
    static bool isBodyStatement(const char *token);
    // Posts the read error for a token in `node`'s body that is neither a
    // field of it nor a statement: an unknown field, or a node without a
    // field name (VRML 1.0 style).
    static void refuseBodyToken(SoInput *in, const char *token, const SoNode *node);

    // Marks a node's body as being read (on this thread) for as long as it
    // lives: a USE of such a node inside it would make the node part of
    // itself.
    class NodeBody {
    public:
        explicit NodeBody(SoNode *node);
        ~NodeBody();
        NodeBody(const NodeBody &) = delete;
        NodeBody &operator=(const NodeBody &) = delete;
        static bool isOpen(const SoBase *node);
        static SoNode *innermost();
    };

    // Phases (b) and (c) at once, on already rewritten text.
    static SoNode *readRewritten(std::string text, const std::string &worldPath);
    // All three phases at once on a world file, the parse reading the text
    // as it is rewritten; nullptr when the file is refused (told as by
    // loadWorldText) or its parse fails.
    static SoNode *readWorldFile(const std::string &path);
    // Text the program wrote itself, read into a plain group of its
    // top-level nodes (routes connected, nothing reordered), referenced;
    // nullptr when it fails. PROTO instances copy their bodies this way.
    static SoGroup *readRewrittenNodes(std::string text);

    static void moveTopLightsFirst(SoNode *root);
    static void resolveRoutes(SoNode *root);

    // Installed by the ROUTE class: connects every route of `nodes` read from
    // text whose two ends are still unset, looking node names up in `nodes`.
    static void (*routeResolver)(SbPList &nodes);
    // Installed by the ROUTE class: FALSE when no named route waits for its
    // ends, so that nothing needs resolving.
    static bool (*routesUnconnected)();
};

// The library's input over rewritten VRML 2.0 text: strings with VRML's
// escapes, locations that name the world file, and no USE of a node whose
// body is still being read.
class MwInput : public SoInput {
public:
    explicit MwInput(std::string worldPath) : path_(std::move(worldPath)) {}
    ~MwInput() override;
    MwInput(const MwInput &) = delete;
    MwInput &operator=(const MwInput &) = delete;
    SbBool read(SbString &s) override;
    SbBool read(SbName &n, SbBool validIdent = FALSE) override;
    // A plain number in the buffer is taken at once.
    SbBool read(float &f) override;
    // So is a plain character after blanks.
    SbBool read(char &c) override;
    using SoInput::read;
    void getLocationString(SbString &string) const override;
    void setBuffer(const void *buffer, size_t size) override;
    // Reads the text of a world file as it comes (the input owns `window`).
    void setWindow(MwTextWindow *window);
    // The text given to setBuffer or the window's (nullptr for any other
    // file), for readers that scan ahead in it from getNumBytesRead(): the
    // characters from bufferStart() (0 for a buffer) up to bufferSize()
    // stand at their offsets from bufferText(). Each call is a new look:
    // what an earlier call gave may no longer be there.
    const char *bufferText()
    {
        if (window_)
            settleWindow();
        return buffer_;
    }
    // The same without a new look (what the last one gave).
    const char *heldText() const { return buffer_; }
    size_t bufferStart() const { return bufferStart_; }
    size_t bufferSize() const { return bufferSize_; }
    // The window's text has grown or moved.
    void windowMoved();
    // Takes more of the window's text ahead of what bufferSize() gives,
    // letting go of none (what heldText() gave stays as it was): FALSE when
    // no more comes.
    bool moreText();
    // The window lets go of what lies behind (within a statement, not of
    // the last name read).
    void settleWindow();
    // Between top-level statements: no name read before is looked back for.
    void statementEnded();
    // The window's file was refused part of the way in (told as a refusal).
    bool refused() const;
    // Takes the next `count` bytes of the buffer, which hold `lineBreaks`
    // line breaks: the caller has read them from bufferText() at
    // getNumBytesRead(). FALSE, with nothing taken, when the input does not
    // stand there.
    bool skipScanned(size_t count, int lineBreaks);
    // The same for a short run (fewer than kShortRun bytes: a name or a
    // number and the blanks around it). With `withNext`, the run is taken
    // only when the byte after it, if any, is the buffer's as well, so that
    // the caller may judge what follows from the buffer's text; that byte
    // must be no line break.
    bool takeShortRun(size_t count, int lineBreaks, bool withNext = true);
    static constexpr size_t kShortRun = 256;
    // Passes the blanks (space, tab, line breaks) at `p` in a buffer that
    // begins at `text`, counting line breaks as the library does ("\r\n" is
    // one).
    static const char *passBlanks(const char *text, const char *p, const char *end, int &lineBreaks)
    {
        for (; p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'); p++)
            if (*p == '\r' || (*p == '\n' && (p == text || p[-1] != '\r')))
                lineBreaks++;
        return p;
    }
    // A DEF name keeps its node alive for the whole read, also when the
    // field that held the node is given another value before a USE of it.
    void addReference(const SbName &name, SoBase *base, SbBool addToGlobalDict = TRUE) override;
    SoBase *findReference(const SbName &name) const override;
    // Adds what every node a USE names stands for to `uses` (none: not counted).
    void countUses(MwUseCount *uses) { uses_ = uses; }
    // Lets go of the DEF names' nodes and of the stand-ins kept for reuse
    // (as deleting the input does).
    void releaseHeld();
    std::vector<SoNode *> &standIns() { return standIns_; }
    // The text was written by the program (a PROTO body for its instances):
    // its names need no check for length.
    void setOwnText(bool own) { ownText_ = own; }

private:
    // An identifier taken from the buffer as the library reads one.
    bool readIdentifier(SbName &n);
    // Where the buffer's text stands past the blanks ahead of the input
    // (counted in `lineBreaks`), with `start` where the input stands;
    // nullptr when the input reads no buffer or has read all of it.
    const char *textAfterBlanks(const char *&start, int &lineBreaks);
    // Ends a token read without quotes where a quote or a number sign
    // stands in it, putting the rest back; false when it has none.
    bool endTokenAtQuoteOrComment(SbString &token);

    std::string path_;
    std::vector<SoBase *> held_;
    MwUseCount *uses_ = nullptr;
    std::vector<SoNode *> standIns_;   // see MwReader::keepStandIn
    const char *buffer_ = nullptr;
    size_t bufferStart_ = 0;
    size_t bufferSize_ = 0;
    MwTextWindow *window_ = nullptr;
    size_t nameAt_ = 0;   // where the last name read by readIdentifier stands
    int skippedLines_ = 0;   // line breaks taken by skipScanned, which the library does not count
    bool ownText_ = false;
    bool plainText_ = false;   // the buffer's header has been read and is not a binary one
    bool plainNames_ = false;  // nor a VRML one: names are read by the library's own rules
};

// What went wrong in one read of a world file (the first problem is what the
// user is told).
struct MwReadReport {
    std::string path;
    std::string first;
    size_t contextAt = std::string::npos;   // where `first` awaits its context
    bool opened = false;                     // the world was read all the same
};

// Phases (b) and (c) of one world.
class MwWorldParse {
public:
    enum State { Running, Done, Failed };

    MwWorldParse(std::string rewrittenText, std::string worldPath);
    // `plainGroup`: the nodes go into a plain group that finish() hands back
    // as it is (no separator around them, no lights moved).
    MwWorldParse(std::string rewrittenText, std::string worldPath, bool plainGroup);
    // A world file opened for reading: its text is rewritten as the parse
    // reads it. `outermost`: no file read is around this one.
    MwWorldParse(MwWorldSourcePtr source, bool outermost);
    ~MwWorldParse();
    MwWorldParse(const MwWorldParse &) = delete;
    MwWorldParse &operator=(const MwWorldParse &) = delete;

    // Parses top-level statements for about `budgetMs` milliseconds (at least
    // one statement).
    State step(double budgetMs);
    State state() const { return state_; }

    // After Done: the scene (lights first, routes connected), not referenced;
    // a lone separator child stands for the whole. nullptr after Failed.
    SoNode *finish();

private:
    // Gives the pages of text the parser has passed back to the system.
    void releaseParsedText();

    std::string text_;
    size_t released_ = 0;   // text_[0, released_) is no longer needed
    std::string path_;
    MwInput *in_ = nullptr;
    SoGroup *root_ = nullptr;
    // What a text from outside stands for (see MwUseCount).
    std::unique_ptr<MwUseCount> uses_;
    bool plainGroup_ = false;
    State state_ = Running;
    MwReadReport report_;
};
