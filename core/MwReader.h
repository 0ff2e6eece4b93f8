// The world reader: VRML 2.0 text (from a file, plain or gzip-compressed, or
// from memory) into a scene of the program's nodes.
//
// Reading runs in three phases so that the scene library stays on the main
// thread: (a) load, expand and rewrite the text — any thread, no library
// object touched; (b) parse it one top-level statement at a time — main
// thread; (c) finish: lights to the front, ROUTEs connected.
#pragma once

#include <Inventor/SbBasic.h>

#include <string>

class SbPList;
class SoInput;
class SoNode;
class SoSeparator;

// Phase (a): the rewritten text of a world file.
struct MwWorldText {
    std::string path;   // the file asked for
    std::string text;   // rewritten, headed by the private header
    bool ok = false;
};

class MwReader {
public:
    // Phase (a). Failures are logged to "error.log" where the user should
    // learn of them (corrupt compressed data).
    static MwWorldText loadWorldText(const std::string &path);

    // The rewrite the scene library needs, touching only syntax: the VRML
    // header gives way to the private one, commas between values become
    // blanks, VRML node names in node-type position become the private names
    // of the program's classes, PROTO, EXTERNPROTO and ROUTE statements take
    // the forms their classes read.
    static std::string rewriteText(const char *text, size_t length);

    // Phases (b) and (c) at once, on already rewritten text.
    static SoNode *readRewritten(std::string text, const std::string &worldPath);

    static void moveTopLightsFirst(SoNode *root);
    static void resolveRoutes(SoNode *root);

    // Installed by the ROUTE class: connects every route of `nodes` read from
    // text whose two ends are still unset, looking node names up in `nodes`.
    static void (*routeResolver)(SbPList &nodes);
    // Installed by the ROUTE class: FALSE when no named route waits for its
    // ends, so that nothing needs resolving.
    static bool (*routesUnconnected)();
};

// Phases (b) and (c) of one world.
class MwWorldParse {
public:
    enum State { Running, Done, Failed };

    MwWorldParse(std::string rewrittenText, std::string worldPath);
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
    std::string text_;
    std::string path_;
    SoInput *in_ = nullptr;
    SoSeparator *root_ = nullptr;
    State state_ = Running;
};
