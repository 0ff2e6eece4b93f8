// The process-wide home of the VRML 2.0 scene core: load-progress values,
// the written-node list used for DEF/USE, and the per-class dispatch of node
// operations. Its start-up and the class registration live with the node
// classes (nodes/MwRegistration.h).
#pragma once

#include <Inventor/SbBasic.h>
#include <Inventor/SoType.h>

#include <atomic>
#include <string>

class MwWritePause;
class SoNode;
class SoField;
class SoInput;
class SoError;
class SoMFNode;
class SoSFTime;
class SbName;
class MwDataLink;
class MwFieldLink;

class MwRuntime {
public:
    // Load progress of the world being read: written by the reader, read by
    // the editor's tick on another thread.
    static std::atomic<int> readState;
    static std::atomic<int> bytesRead;
    static std::atomic<int> fileLength;
    static std::atomic<int> errorShown;
    static SoSFTime *realTimeField;

    // Installed as the library's read-error handler.
    static void readErrorCB(const SoError *error, void *data);

    // Appends one line to "error.log" (as the read-error handler does).
    static void appendToErrorLog(const std::string &line);
    // Text that comes from a world (urls, names, file names) as the log shows
    // it: control characters escaped ("\n", "\r", "\t", others "\xNN"), so
    // that a world cannot add lines of its own to the log.
    static std::string logText(const std::string &text);
    // "error.log" goes to the current folder; when that cannot be written, to
    // this folder (empty: the per-user data folder).
    static void setFallbackLogFolder(const std::string &folder);

    // The type name a PROTO's instances are registered under ("Door" gives
    // "QbProto_Door"), so that a PROTO may share its name with a library type.
    static std::string protoTypeName(const char *protoName);

    // --- reading worlds ---------------------------------------------------
    // Reads a world file (plain or gzip-compressed, or through the import
    // filter); returns a separator holding the world, not referenced, or
    // nullptr.
    static SoNode *readFile(const char *path, SbBool convertImported);
    // Reads VRML 2.0 text from memory (paste, PROTO copies); not referenced.
    static SoNode *readBuffer(const char *text, int length);
    // The same for text the reader has rewritten already (see
    // MwReader::rewriteText); a text read many times is rewritten once.
    static SoNode *readRewrittenBuffer(std::string rewritten);
    // Makes the lasting records of every DEF name in `text` (the library's
    // name, its list of named nodes, our name cache) in one go before the
    // nodes are read (see MwRuntime.cpp).
    static void prepareNames(const char *text, size_t length);
    // The import filter: takes a file name, returns a library scene or
    // nullptr; and the converter that makes VRML 2.0 nodes of that scene.
    // Both are empty until the importer exists.
    static SoNode *(*importFilter)(const char *path);
    static SoNode *(*importConverter)(SoNode *imported);

    // --- writing worlds ---------------------------------------------------
    // Writes a world file: `header` as it stands, then the nodes in order,
    // streamed to the file as they are written. The text goes to a new file
    // beside it that replaces the file once complete. FALSE when the file
    // cannot be made or written, errno saying why; the old file is then left
    // as it was. `pause`, when given, is stepped as the text is written
    // and waits for the file's replacement (see MwWritePause).
    static SbBool writeFile(const char *path, const char *header, SoNode *const *nodes, int count,
                            MwWritePause *pause = nullptr);

    // --- node dispatch ---------------------------------------------------
    static MwDataLink *getDataLink(const SoNode *node);
    static SoNode *copyNode(SoNode *node);
    static void addChild(SoNode *parent, SoNode *child);
    static void syncChildren(SoNode *node);
    static void enableNotify(SoNode *node, SbBool on);
    static void moveLightsFirst(SoMFNode *field);
    static void clearNodeReferences(SoNode *node);

    // Per-class entries of the dispatch, filled by each class's initClass.
    // Lookups compare exact types.
    using DataLinkFn = MwDataLink *(*)(SoNode *);
    using CopyFn = SoNode *(*)(SoNode *);
    using AddChildFn = void (*)(SoNode *, SoNode *);
    using NodeFn = void (*)(SoNode *);
    static void registerDataLink(SoType type, DataLinkFn fn);
    static void registerCopy(SoType type, CopyFn fn);
    static void registerAddChild(SoType type, AddChildFn fn);
    static void registerSyncChildren(SoType type, NodeFn fn);
    static void registerClearReferences(SoType type, NodeFn fn);
    // Runs after syncChildren of the type (face sets rebuild their geometry).
    static void registerAfterSync(SoType type, NodeFn fn);
    // Light classes: values of these types (or derived) move to the front.
    static void registerLightType(SoType type);
    static SbBool isLight(const SoNode *node);
    // Light nodes alive in the process (made or let go by the light classes,
    // on any thread): none means no world holds a light.
    static void countLight(int delta);
    static int lightsAlive();
    // Drag sensors: a grouping node hands itself to every drag sensor among
    // its children as the geometry the user drags.
    using DragSensorFn = void (*)(SoNode *sensor, SoNode *group);
    static void registerDragSensor(SoType type, DragSensorFn fn);
    static void attachDragSensors(SoNode *group, const SoMFNode &children);
    // TRUE for a ROUTE statement node.
    static SbBool isRoute(const SoNode *node);

    // --- VRML names -------------------------------------------------------
    // The program's classes are registered under private names so that the
    // library's own types keep theirs; reading maps VRML names to the private
    // ones and writing puts the VRML names back.
    static void registerVrmlName(SoType type, const char *vrmlName);
    static void unregisterVrmlName(SoType type);
    static const char *vrmlNameOf(SoType type);          // nullptr if none
    static SoType typeFromVrmlName(const char *vrmlName); // badType if none
    // The private name the parser meets for a VRML node name (empty if none);
    // safe on any thread (it touches no library object).
    static std::string privateNameOf(const char *vrmlName);
    // Changes whenever a VRML name gets or loses its private name: text
    // rewritten before reads the same now only while this stays the same.
    static unsigned vrmlNamesGeneration();
    // Field classes by VRML field type name ("MFFloat", "SFVec3f", ...).
    static void registerVrmlFieldType(const char *vrmlName, SoType type);
    static SoType fieldTypeFromVrmlName(const char *vrmlName);
    // The VRML name of a field type ("MFFloat" for the program's class).
    static std::string vrmlFieldTypeName(SoType type);

    // --- node bodies ------------------------------------------------------
    static void clearWrittenNodes();
    static SbBool markWritten(SoNode *node);
    static int readVrmlMField(SoInput *in, SoField *field, SoType type, const SbName &name);
    // Reads an SFRotation value into `field` (an SoSFRotation), keeping the
    // axis and angle as written for the writer; 1 read, 2 read error.
    static int readRotation(SoInput *in, SoField *field, const SbName &name);
    // Reads the value of `field` (named `name` in messages) as SoField::read
    // does, but without the library's own marks after a value: in VRML "~"
    // and "=" are characters of names, and a field connection read from
    // there would keep a node that nothing holds. What follows the value
    // is left for the body's next name.
    static SbBool readFieldValue(SoInput *in, SoField *field, const SbName &name);
};
