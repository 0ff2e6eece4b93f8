#include "TestNodes.h"
#include "core/MwCurrentFolder.h"
#include "core/MwDataLink.h"
#include "core/MwGzip.h"
#include "core/MwReader.h"
#include "core/MwRuntime.h"
#include "core/MwProtoInstance.h"
#include "nodes/MwMaterial.h"
#include "nodes/MwWorldInfo.h"
#include "tests/support/HangWatch.h"
#include "tests/support/InTempFolder.h"
#include "tests/support/QbTest.h"

#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoMFInt32.h>
#include <Inventor/fields/SoMFVec2f.h>
#include <Inventor/fields/SoMFVec3f.h>
#include <Inventor/SoDB.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <pthread.h>
#include <thread>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

namespace {

std::string writeFile(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string gzipText(const std::string &folder, const std::string &text)
{
    const std::string plain = writeFile(folder + "/plain-for-gzip.txt", text);
    char out[1024];
    std::strcpy(out, (folder + "/packed.gz").c_str());
    EXPECT_EQ(gzip_file(plain.c_str(), out, 0), 0);
    std::string packed = qbtest::readFile(out);
    ::unlink(out);
    ::unlink(plain.c_str());
    return packed;
}

int countFiles(const std::string &folder)
{
    int n = 0;
    for (const char *name : {"world.wrl", "world.wrl.gz", "scene.WRZ", "scene", "bad.wrl.gz", "bad.wrl"}) {
        struct stat st;
        if (::stat((folder + "/" + name).c_str(), &st) == 0)
            n++;
    }
    return n;
}

const char kInfo[] = "#VRML V2.0 utf8\nWorldInfo { title \"t\" }\nWorldInfo { }\n";

class Reader : public qbtest::InTempFolder {
protected:
    SoNode *read(const std::string &path)
    {
        SoNode *n = MwRuntime::readFile(path.c_str(), TRUE);
        if (n)
            n->ref();
        return n;
    }
};

}  // namespace

TEST_F(Reader, FilesBecomeSeparators)
{
    SoNode *two = read(writeFile(folder + "/two.wrl", kInfo));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->getTypeId(), SoSeparator::getClassTypeId());
    EXPECT_EQ(static_cast<SoSeparator *>(two)->getNumChildren(), 2);
    two->unref();

    EXPECT_TRUE(qbtest::messages().empty());
    EXPECT_EQ(MwRuntime::readState.load(), 0);

    // No fixed path buffer: a long path reads like any other.
    std::string deep = folder;
    while (deep.size() < 600) {
        deep += "/a-rather-long-folder-name";
        ::mkdir(deep.c_str(), 0755);
    }
    SoNode *far = read(writeFile(deep + "/w.wrl", kInfo));
    ASSERT_NE(far, nullptr);
    far->unref();
}

TEST_F(Reader, CompressedWorldsReadInMemoryAndTouchNoOtherFile)
{
    const std::string packed = gzipText(folder, kInfo);
    writeFile(folder + "/world.wrl.gz", packed);
    writeFile(folder + "/world.wrl", "keep me");
    writeFile(folder + "/scene.WRZ", packed + packed);   // two members
    const int before = countFiles(folder);

    SoNode *a = read(folder + "/world.wrl.gz");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(static_cast<SoSeparator *>(a)->getNumChildren(), 2);
    a->unref();
    SoNode *b = read(folder + "/scene.WRZ");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(static_cast<SoSeparator *>(b)->getNumChildren(), 4);
    b->unref();
    EXPECT_EQ(qbtest::readFile(folder + "/world.wrl"), "keep me");
    EXPECT_EQ(countFiles(folder), before);

    writeFile(folder + "/bad.wrl.gz", packed.substr(0, packed.size() / 2));
    EXPECT_EQ(read(folder + "/bad.wrl.gz"), nullptr);
    EXPECT_NE(qbtest::readFile(folder + "/error.log").find("bad.wrl.gz"), std::string::npos);
}

TEST_F(Reader, GzipFileResults)
{
    const std::string input = writeFile(folder + "/tempgz.wrl", "line one\r\nline two\r\n");
    writeFile(folder + "/temp.gz", "old");
    char out[1024];
    std::strcpy(out, (folder + "/temp.gz").c_str());
    ASSERT_EQ(gzip_file(input.c_str(), out, 0), 0);
    EXPECT_EQ(qbtest::readFile(input), "line one\r\nline two\r\n");   // input kept
    const std::string packed = qbtest::readFile(folder + "/temp.gz");
    ASSERT_GT(packed.size(), 10u);
    EXPECT_NE(packed.find("tempgz.wrl"), std::string::npos);           // base name stored
    std::string text;
    ASSERT_TRUE(mwGunzip(packed.data(), packed.size(), text));
    EXPECT_EQ(text, "line one\nline two\n");                           // stored with LF only

    struct Case {
        std::string input;
        int result;
        bool renamed;
    };
    writeFile(folder + "/plain.wrl", "#VRML V2.0 utf8\n");
    writeFile(folder + "/z.txt", "x");
    const Case cases[] = {{folder + "/missing.wrl", 1, false},
                          {folder + "/z.txt", 0, false},
                          {folder + "/plain.wrl", 1, false},
                          {folder + "/temp.gz", 0, true}};
    for (const Case &c : cases) {
        char buf[1024];
        std::strcpy(buf, c.input.c_str());
        EXPECT_EQ(gzip_file(buf, buf, 1), c.result) << c.input;
        EXPECT_EQ(std::string(buf) != c.input, c.renamed) << c.input;
    }
    EXPECT_EQ(qbtest::readFile(folder + "/temp"), "line one\nline two\n");
    struct stat st;
    EXPECT_NE(::stat((folder + "/plain").c_str(), &st), 0);   // nothing created
}

// Compressed output that cannot be written whole (here it would pass the
// size the process may write, as on a full disk) fails and leaves no part
// of a file behind.
TEST_F(Reader, GzipFileThatCannotBeWrittenWholeLeavesNoFile)
{
    std::string noise(256 * 1024, '\0');
    uint32_t x = 12345;
    for (char &c : noise) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    const std::string input = writeFile(folder + "/noise.wrl", noise);
    char out[1024];
    std::strcpy(out, (folder + "/noise.wrl.gz").c_str());
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    const int result = gzip_file(input.c_str(), out, 0);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, 1);
    struct stat st;
    EXPECT_NE(::stat((folder + "/noise.wrl.gz").c_str(), &st), 0);
}

TEST(Rewrite, TouchesOnlySyntax)
{
    const char *source = "#VRML V2.0 utf8\n# a comment, with Group { and ROUTE a.b TO c.d\n"
                         "DEF MyGroup WorldInfo { info [ \"Hello, world\" \"x\" ], title \"PROTO\" }\n";
    const std::string text = MwReader::rewriteText(source, std::strlen(source));
    EXPECT_NE(text.find("# a comment, with Group { and ROUTE a.b TO c.d\n"), std::string::npos) << text;
    EXPECT_NE(text.find("DEF MyGroup MwWorldInfo"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Hello, world\""), std::string::npos);
    EXPECT_NE(text.find("\"x\" ] "), std::string::npos);
    EXPECT_NE(text.find("\"PROTO\""), std::string::npos);

    SoSeparator *root = qbtest::parse("#VRML V2.0 utf8\nDEF MyPROTOInfo WorldInfo { info [ \"a, b\" ] }");
    ASSERT_NE(root, nullptr);
    MwWorldInfo *w = static_cast<MwWorldInfo *>(root->getChild(0));
    EXPECT_EQ(w->getName(), SbName("MyPROTOInfo"));
    EXPECT_STREQ(w->info[0].getString(), "a, b");
    root->unref();
}

TEST(Rewrite, ExternalPrototypesGiveTheirNotice)
{
    qbtest::clearMessages();
    const std::string text = "#VRML V2.0 utf8\nEXTERNPROTO Foo [ field SFFloat x ] \"foo.wrl#Foo\"\n";
    SoNode *n = MwRuntime::readBuffer(text.data(), static_cast<int>(text.size()));
    EXPECT_EQ(n, nullptr);
    ASSERT_FALSE(qbtest::messages().empty());
    EXPECT_EQ(qbtest::messages()[0].text,
              "External Prototype found in file. \nline 2: External Prototypes are not currently supported.");
}

TEST(Rewrite, FailedTopLevelObjectFreesEverything)
{
    TestNode::registerOnce();
    const int before = TestNode::liveCount;
    const std::string text = "#VRML V2.0 utf8\nTestNode { } TestNode { children TestNode { } } NoSuchNode { }\n";
    EXPECT_EQ(MwRuntime::readBuffer(text.data(), static_cast<int>(text.size())), nullptr);
    EXPECT_EQ(TestNode::liveCount, before);   // the nodes read before the failure are gone
}

TEST(Phases, SlicedParseGivesTheSameSceneAsOneRead)
{
    std::string text = "#VRML V2.0 utf8\n";
    for (int i = 0; i < 200; i++)
        text += "DEF I" + std::to_string(i) + " WorldInfo { title \"" + std::to_string(i) + "\" }\n";
    const std::string folder = qbtest::makeTempFolder();
    const std::string path = folder + "/many.wrl";
    std::ofstream(path) << text;

    SoNode *whole = MwRuntime::readFile(path.c_str(), TRUE);
    ASSERT_NE(whole, nullptr);
    whole->ref();

    MwWorldText prepared;
    std::thread worker([&] { prepared = MwReader::loadWorldText(path); });
    worker.join();
    ASSERT_TRUE(prepared.ok);
    MwWorldParse parse(prepared.text, prepared.path);
    int slices = 0;
    while (parse.step(0.0) == MwWorldParse::Running)
        slices++;
    EXPECT_GT(slices, 10);
    SoNode *sliced = parse.finish();
    ASSERT_NE(sliced, nullptr);
    sliced->ref();
    EXPECT_EQ(qbtest::write(whole), qbtest::write(sliced));
    whole->unref();
    sliced->unref();
}

// --- files the reader refuses, and why ---------------------------------------------

TEST_F(Reader, RefusedFilesNameThemselvesAndTheReason)
{
    const std::string gz = gzipText(folder, kInfo);
    ::mkdir((folder + "/folder.wrl").c_str(), 0755);
    struct Case {
        std::string name;
        std::string content;   // not written for the folder and the missing file
        const char *why;
    };
    const Case cases[] = {
        {"empty.wrl", "", "the file is empty"},
        {"missing.wrl", "", "cannot be opened"},
        {"folder.wrl", "", "is a folder"},
        {"picture.wrl", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "is not a VRML 2.0 world"},
        {"cut.wrl.gz", gz.substr(0, gz.size() - 12), "compressed data is damaged"},
        {"huge.wrl.gz", gz.substr(0, gz.size() - 4) + "\xff\xff\xff\xff", "compressed data is damaged"},
        {"old.wrl", "#VRML V1.0 ascii\nSeparator { Cube { } }\n", "\"#VRML V1.0 ascii\" is not VRML 2.0"},
        {"long.wrl", "#VRML V2.0 utf8\nDEF " + std::string(70000, 'n') + " Group { }\n", "65000 characters"},
    };
    for (const Case &c : cases) {
        qbtest::clearMessages();
        ::unlink((folder + "/error.log").c_str());
        const std::string path = folder + "/" + c.name;
        if (c.name != "missing.wrl" && c.name != "folder.wrl")
            writeFile(path, c.content);
        EXPECT_EQ(read(path), nullptr) << c.name;
        const auto messages = qbtest::messages();
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_NE(messages[0].text.find(path), std::string::npos) << messages[0].text;
        EXPECT_NE(messages[0].text.find(c.why), std::string::npos) << messages[0].text;
        const std::string log = qbtest::readFile(folder + "/error.log");
        EXPECT_NE(log.find(path), std::string::npos) << log;
        EXPECT_EQ(log.find("<memory>"), std::string::npos) << log;
    }
}

TEST_F(Reader, ParseErrorsNameFileLineFieldAndNode)
{
    const std::string path = writeFile(folder + "/w.wrl", "#VRML V2.0 utf8\n"
                                                          "Transform {\n"
                                                          "  children [ Shape { } ]\n"
                                                          "  centerOfRotation 0 1 0\n"
                                                          "}\n");
    EXPECT_EQ(read(path), nullptr);
    ASSERT_EQ(qbtest::messages().size(), 1u);
    EXPECT_EQ(qbtest::messages()[0].text, "Error Parsing File. \n" + path +
                                              ", line 4: Unknown field \"centerOfRotation\" in Transform"
                                              "\nParsing errors were recorded in error.log file.");
    const std::string log = qbtest::readFile(folder + "/error.log");
    EXPECT_NE(log.find("Unknown field \"centerOfRotation\" in Transform\n\tOccurred at line   4 in " + path),
              std::string::npos)
        << log;

    // An unknown node type is named as written, never by a private name.
    qbtest::clearMessages();
    EXPECT_EQ(read(writeFile(folder + "/n.wrl", "#VRML V2.0 utf8\nShape { geometry Cube { } }\n")), nullptr);
    ASSERT_EQ(qbtest::messages().size(), 1u);
    EXPECT_NE(qbtest::messages()[0].text.find("line 2: Node type ``Cube'' not recognized. (in field \"geometry\" of Shape)"),
              std::string::npos)
        << qbtest::messages()[0].text;
    // The folder's random name may hold any letters: only the rest counts.
    std::string named = qbtest::readFile(folder + "/error.log");
    for (size_t at; (at = named.find(folder)) != std::string::npos;)
        named.erase(at, folder.size());
    EXPECT_EQ(named.find("Mw"), std::string::npos) << named;
}

TEST_F(Reader, AWorldWithAFailedInlineReadsAndSaysSoOnce)
{
    writeFile(folder + "/broken.wrl", "#VRML V2.0 utf8\nShape { geometry Box { size } }\n");
    writeFile(folder + "/old.wrl", "#VRML V1.0 ascii\nSwitch { DEF A Cube { } }\nUSE A\n");
    const std::string path = writeFile(folder + "/w.wrl", "#VRML V2.0 utf8\n"
                                                          "Inline { url \"gone.wrl\" }\n"
                                                          "Inline { url \"broken.wrl\" }\n"
                                                          "Inline { url \"old.wrl\" }\n"
                                                          "WorldInfo { }\n");
    SoNode *world = read(path);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(static_cast<SoSeparator *>(world)->getNumChildren(), 4);
    world->unref();
    ASSERT_EQ(qbtest::messages().size(), 1u);
    const std::string box = qbtest::messages()[0].text;
    EXPECT_NE(box.find("gone.wrl: cannot be opened"), std::string::npos) << box;
    EXPECT_EQ(box.substr(box.rfind('\n') + 1), path + " was opened without it.");
    const std::string log = qbtest::readFile(folder + "/error.log");
    EXPECT_NE(log.find("Occurred at line   2 in " + folder + "/broken.wrl"), std::string::npos) << log;
    EXPECT_NE(log.find(folder + "/old.wrl: the header \"#VRML V1.0 ascii\" is not VRML 2.0"), std::string::npos) << log;
}

// --- VRML 2.0 text that must read, and text that must be refused --------------------

namespace {
SoNode *childOf(SoNode *group, int i) { return static_cast<SoGroup *>(group)->getChild(i); }
const char *vrmlName(SoNode *node) { return MwRuntime::vrmlNameOf(node->getTypeId()); }
}  // namespace

TEST(Syntax, ValidVrmlReads)
{
    SoSeparator *root = qbtest::parse("#VRML V2.0 utf8\n"
                                      "DEF A Group {}\n"
                                      "Group { children [USE A]}\n"
                                      "Transform # a note\n"
                                      "{ }\n"
                                      "WorldInfo { title \"ends with \\\\\" info [\"x\\\"\n y\" \"C:\\dir\" ] }\n"
                                      "Group { children[USE A] }\n");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getNumChildren(), 5);
    SoNode *a = root->getChild(0);
    EXPECT_EQ(childOf(root->getChild(1), 0), a);
    EXPECT_EQ(childOf(root->getChild(4), 0), a);   // a field name with its bracket glued on
    EXPECT_STREQ(vrmlName(root->getChild(2)), "Transform");
    MwWorldInfo *w = static_cast<MwWorldInfo *>(root->getChild(3));
    EXPECT_STREQ(w->title.getValue().getString(), "ends with \\");
    ASSERT_EQ(w->info.getNum(), 2);
    EXPECT_STREQ(w->info[0].getString(), "x\"\n y");
    EXPECT_STREQ(w->info[1].getString(), "C:\\dir");   // a lone backslash stands for itself

    // Written back, every string reads as the same value.
    SoNode *again = qbtest::parseOne("#VRML V2.0 utf8\n" + qbtest::write(w));
    ASSERT_NE(again, nullptr) << qbtest::write(w);
    MwWorldInfo *v = static_cast<MwWorldInfo *>(again);
    EXPECT_EQ(v->title.getValue(), w->title.getValue());
    EXPECT_TRUE(v->info == w->info);
    again->unref();
    root->unref();
}

TEST(Syntax, ADefNameOutlivesTheValueItWasGiven)
{
    // The first geometry is replaced before the USE: the name still holds it.
    SoSeparator *root = qbtest::parse("#VRML V2.0 utf8\n"
                                      "Shape { geometry DEF A Box { } geometry Sphere { } }\n"
                                      "Shape { geometry USE A }\n");
    ASSERT_NE(root, nullptr);
    MwDataLink *second = MwRuntime::getDataLink(root->getChild(1));
    SoNode *box = static_cast<SoSFNode *>(second->findLinkByName("geometry")->field)->getValue();
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(vrmlName(box), "Box");
    root->unref();
}

TEST(Syntax, ScriptFieldsMayNameTheNodesAroundThem)
{
    for (const char *text : {"DEF S Script { field SFNode me USE S }",
                             "DEF G Transform { children [ Script { field MFNode g [ USE G ] } ] }"}) {
        SoSeparator *root = qbtest::parse(std::string("#VRML V2.0 utf8\n") + text);
        EXPECT_NE(root, nullptr) << text;
        if (root)
            root->unref();
    }
}

TEST(Syntax, ProtoDeclaredInANodeBody)
{
    const std::string text = "#VRML V2.0 utf8\n"
                             "Group {\n"
                             "  PROTO Tint [ field SFColor c 1 0 0 ] {\n"
                             "    Shape { appearance Appearance { material Material { diffuseColor IS c} } }\n"
                             "  }\n"
                             "  children [ Tint { c 0 0 1 } ]\n"
                             "}\n";
    SoSeparator *root = qbtest::parse(text);
    ASSERT_NE(root, nullptr);
    const std::string written = qbtest::write(root->getChild(0));
    // The instance draws its own copy of the body, its value bound through IS.
    SoNode *group = root->getChild(0);
    SoNode *instance = nullptr;
    MwDataLink *link = MwRuntime::getDataLink(group);
    ASSERT_NE(link, nullptr);
    MwFieldLink *children = link->findLinkByName("children");
    ASSERT_NE(children, nullptr);
    const SoMFNode *list = static_cast<const SoMFNode *>(children->field);
    for (int i = 0; i < list->getNum(); i++)
        if (MwRuntime::getDataLink((*list)[i]) && MwRuntime::getDataLink((*list)[i])->isProtoInstance())
            instance = (*list)[i];
    ASSERT_NE(instance, nullptr);
    SoNode *shape = childOf(instance, 0);
    MwDataLink *shapeLink = MwRuntime::getDataLink(shape);
    SoNode *app = static_cast<SoSFNode *>(shapeLink->findLinkByName("appearance")->field)->getValue();
    SoNode *mat = static_cast<SoSFNode *>(MwRuntime::getDataLink(app)->findLinkByName("material")->field)->getValue();
    EXPECT_EQ(static_cast<MwMaterial *>(mat)->diffuseColor[0], SbColor(0, 0, 1));
    root->unref();

    // Written back before the instance that uses it, and stable from then
    // on; in a grouping node's body and in any other node's.
    const std::string inShape = "#VRML V2.0 utf8\n"
                                "Shape {\n"
                                "  PROTO Tint [ field SFColor c 1 0 0 ] { Material { diffuseColor IS c } }\n"
                                "  appearance Appearance { material Tint { c 0 1 0 } }\n"
                                "}\n";
    SoNode *inShapeRoot = qbtest::parseOne(inShape);
    ASSERT_NE(inShapeRoot, nullptr);
    const std::string shapeWritten = qbtest::write(inShapeRoot);
    inShapeRoot->unref();
    for (const std::string &once : {written, shapeWritten}) {
        const size_t proto = once.find("PROTO Tint");
        ASSERT_NE(proto, std::string::npos) << once;
        EXPECT_LT(proto, once.find("Tint {")) << once;
        // In the body, before the fields, as it was read.
        EXPECT_LT(proto, std::min(once.find("children"), once.find("appearance"))) << once;
        SoSeparator *again = qbtest::parse("#VRML V2.0 utf8\n" + once);
        ASSERT_NE(again, nullptr) << once;
        EXPECT_EQ(qbtest::write(again->getChild(0)), once);
        again->unref();
    }
}

namespace {
std::string repeatText(const std::string &piece, int times)
{
    std::string out;
    for (int i = 0; i < times; i++)
        out += piece;
    return out;
}
}  // namespace

TEST(Syntax, HostileTextIsRefusedCleanly)
{
    struct Case {
        std::string text;
        const char *logged;
    };
    const Case cases[] = {
        {"DEF A Group { children [ Group { children USE A } ] }", "USE A names a node that is still being read"},
        {"DEF A Group { children [ Group { children USE A", "USE A names a node that is still being read"},
        {"DEF S Shape{Box{USE S", "without a field name in Shape"},
        {"DEF T Transform{USE T", "without a field name in Transform"},
        {"Switch { DEF A Shape { geometry Box {} } }\nUSE A", "without a field name in Switch"},
        {"DEF " + std::string(MwReader::kMaxToken, 'n') + " Group { }", "65000 characters"},
        {"WorldInfo { \"" + std::string(MwReader::kMaxToken, 'q') + "\" 1 }", "65000 characters"},
        {"#VRML V1.0 ascii\nSeparator { }", "\"#VRML V1.0 ascii\" is not VRML 2.0"},
        {"Group { children Cube { } }", "Cube"},
        {repeatText("Group { children [ ", 10000) + repeatText("] } ", 10000), "nested more than 4096 deep"},
        // Numbers past the library's number buffer, wherever a number stands.
        {"Transform { translation 1" + std::string(2100, '0') + " 0 0 }", "a number of 1024 characters"},
        {"Switch { whichChoice " + std::string(2100, '7') + " }", "a number of 1024 characters"},
        {"Transform { scale 0." + std::string(2100, '5') + " 1 1 }", "a number of 1024 characters"},
        {"Transform { scale 1e" + std::string(2100, '0') + " 1 1 }", "a number of 1024 characters"},
        {"Switch { whichChoice 0x" + std::string(2100, 'f') + " }", "a number of 1024 characters"},
        {"PROTO P [ field SFFloat f 1" + std::string(2100, '0') + " ] { Group { } }", "a number of 1024 characters"},
        {"Script { field SFInt32 n " + std::string(32000, '9') + " }", "a number of 1024 characters"},
        {"ScalarInterpolator { key [" + std::string(2100, '1') + "] }", "a number of 1024 characters"},
        // A name the saved text could not give back.
        {"PROTO T [ eventOut SFBool out' ] { Script { } }", "Invalid name \"out'\""},
        // A PROTO's name ends at the first character no name may hold.
        {"PROTO Mo{{ver [ ] { Group { } }", "PROTO Mo: \"[\" expected after the name"},
        // "=" and "~" are characters of names in VRML, not the marks of a
        // field connection or an ignored field; the node after "=" must not
        // be kept by anything.
        {"NavigationInfo { type \"EXAMINE\" = WorldInfo { title \"x\" } }", "Unknown field \"=\" in NavigationInfo"},
        {"Transform { translation 1 2 3 ~ }", "Unknown field \"~\" in Transform"},
        {"Switch { whichChoice = WorldInfo { }.title }", "Couldn't read value for field \"whichChoice\""},
    };
    const std::string folder = qbtest::makeTempFolder();
    const std::string saved = MwCurrentFolder::get();
    MwCurrentFolder::set(folder);
    for (const Case &c : cases) {
        ::unlink((folder + "/error.log").c_str());
        const std::string text = c.text[0] == '#' ? c.text : "#VRML V2.0 utf8\n" + c.text;
        SoNode *n = MwRuntime::readBuffer(text.data(), static_cast<int>(text.size()));
        EXPECT_EQ(n, nullptr) << c.text.substr(0, 60);
        if (n) {
            n->ref();
            n->unref();
        }
        EXPECT_NE(qbtest::readFile(folder + "/error.log").find(c.logged), std::string::npos)
            << c.text.substr(0, 60) << "\n" << qbtest::readFile(folder + "/error.log").substr(0, 400);
    }
    MwCurrentFolder::set(saved);
}

// A token without quotes ends where a quote or a comment begins, as the
// rewrite that mapped the node types takes it: what it took for a string or
// a comment is read as one too, and what it took for a node type is read as
// one (a field type's name read as a node's was made as a node).
TEST(Syntax, StringsAndCommentsBeginInsideATokenAsTheRewriteFoundThem)
{
    struct Case {
        const char *text;
        std::vector<std::string> info;   // empty: refused
    };
    const Case cases[] = {
        {"WorldInfo { info [ a\" ] } SFImage { } \" ] }", {"a", " ] } SFImage { } "}},
        {"WorldInfo { info [ 1\" ] } SFImage { } \" ] }", {"1", " ] } SFImage { } "}},
        {"WorldInfo { info [ a#\" ] } SFImage { } \" ] }\n] }", {"a"}},
        {"NavigationInfo { type [ \"EX \"WALK\" \"FLY\" ]\n}SFImage { }\n", {}},
        {"WorldInfo { title a\" } SFImage { } \" }", {}},
        {"DEF A Group { } Group { children [ USE A\" ] } SFImage { } \" ] }", {}},
    };
    for (const Case &c : cases) {
        SoSeparator *root = qbtest::parse(std::string("#VRML V2.0 utf8\n") + c.text);
        if (c.info.empty()) {
            EXPECT_EQ(root, nullptr) << c.text;
        } else if (root) {
            ASSERT_EQ(root->getNumChildren(), 1) << c.text;
            MwWorldInfo *w = static_cast<MwWorldInfo *>(root->getChild(0));
            std::vector<std::string> info;
            for (int i = 0; i < w->info.getNum(); i++)
                info.push_back(w->info[i].getString());
            EXPECT_EQ(info, c.info) << c.text;
        } else {
            ADD_FAILURE() << "not read: " << c.text;
        }
        if (root)
            root->unref();
    }
}

// A file is rewritten piece by piece (so that its text is not held twice);
// the pieces must give what the whole text gives, whatever an item a piece
// boundary cuts through.
TEST_F(Reader, WorldFilesRewriteInPiecesAsAWhole)
{
    std::string text = "#VRML V2.0 utf8\nPROTO Late [ field SFFloat f 0 ] { Group { } }\n";
    // Long strings and comments end pieces; escapes in them are cut
    // between one piece and the next.
    std::string longString(300 * 1024, 's'), escapes, longNote(300 * 1024, 'n');
    while (escapes.size() < 300 * 1024)
        escapes += "a\\\"b\\\\c\\";
    int n = 0;
    while (text.size() < 3 * 1024 * 1024) {
        const std::string id = std::to_string(n++);
        text += "DEF T" + id + " Transform # a note, with \"quotes\"" + (n % 40 == 20 ? longNote : "") + "\n";
        text += "{ children [USE T0]}\n";
        if (n % 40 == 10)
            text += "WorldInfo { title \"" + escapes + "x\" }\n";
        text += "WorldInfo { info [ \"a, \\\"b\\\" \\\\\", \"" + (n % 40 == 0 ? longString : id) + "\" ] }\n";
        text += "ROUTE T" + id + ".translation_changed TO T0.set_translation\nLate { f " + id + " }\n";
    }
    const std::string path = writeFile(folder + "/big.wrl", text);
    const std::string whole = MwReader::rewriteText(text.data(), text.size());
    ASSERT_FALSE(whole.empty());
    const MwWorldText plain = MwReader::loadWorldText(path);
    ASSERT_TRUE(plain.ok);
    EXPECT_TRUE(plain.text == whole);
    writeFile(folder + "/big.wrl.gz", gzipText(folder, text));
    const MwWorldText packed = MwReader::loadWorldText(folder + "/big.wrl.gz");
    ASSERT_TRUE(packed.ok);
    EXPECT_TRUE(packed.text == whole);
    EXPECT_TRUE(qbtest::messages().empty());
}

// The parser gives back the text it has passed while it reads: a world of
// many megabytes still reads whole and exact, whatever its top-level nodes'
// sizes.
TEST_F(Reader, BigWorldsReadExactlyWhileTheirTextIsGivenBack)
{
    std::string text = "#VRML V2.0 utf8\n";
    int n = 0;
    while (text.size() < 12 * 1024 * 1024) {
        const std::string id = std::to_string(n++);
        // Now and then a node of about a megabyte.
        const std::string info = n % 500 == 0 ? std::string(1024 * 1024, 'i') : id;
        text += "WorldInfo { title \"" + id + "\" info [ \"" + info + "\" ] }\n";
    }
    SoNode *root = MwRuntime::readFile(writeFile(folder + "/big.wrl", text).c_str(), TRUE);
    ASSERT_TRUE(root);
    root->ref();
    SoGroup *group = static_cast<SoGroup *>(root);
    ASSERT_EQ(group->getNumChildren(), n);
    for (int i = 0; i < n; i++) {
        MwWorldInfo *w = static_cast<MwWorldInfo *>(group->getChild(i));
        ASSERT_STREQ(w->title.getValue().getString(), std::to_string(i).c_str()) << i;
        ASSERT_EQ(w->info[0].getLength(), i % 500 == 499 ? 1024 * 1024 : int(std::to_string(i).size())) << i;
    }
    root->unref();
    EXPECT_TRUE(qbtest::messages().empty());
}

namespace {

// The numbers a numeric list field holds, in order.
std::vector<double> numbersOf(SoNode *node, const char *fieldName)
{
    std::vector<double> out;
    MwDataLink *link = node ? MwRuntime::getDataLink(node) : nullptr;
    MwFieldLink *e = link ? link->findLinkByName(fieldName) : nullptr;
    if (!e)
        return out;
    const SoField *f = e->field;
    if (f->isOfType(SoMFInt32::getClassTypeId())) {
        const SoMFInt32 *m = static_cast<const SoMFInt32 *>(f);
        for (int i = 0; i < m->getNum(); i++)
            out.push_back((*m)[i]);
    } else if (f->isOfType(SoMFFloat::getClassTypeId())) {
        const SoMFFloat *m = static_cast<const SoMFFloat *>(f);
        for (int i = 0; i < m->getNum(); i++)
            out.push_back((*m)[i]);
    } else if (f->isOfType(SoMFVec2f::getClassTypeId())) {
        const SoMFVec2f *m = static_cast<const SoMFVec2f *>(f);
        for (int i = 0; i < m->getNum(); i++)
            out.insert(out.end(), (*m)[i].getValue(), (*m)[i].getValue() + 2);
    } else if (f->isOfType(SoMFVec3f::getClassTypeId())) {
        const SoMFVec3f *m = static_cast<const SoMFVec3f *>(f);
        for (int i = 0; i < m->getNum(); i++)
            out.insert(out.end(), (*m)[i].getValue(), (*m)[i].getValue() + 3);
    } else if (f->isOfType(SoMFColor::getClassTypeId())) {
        const SoMFColor *m = static_cast<const SoMFColor *>(f);
        for (int i = 0; i < m->getNum(); i++)
            out.insert(out.end(), (*m)[i].getValue(), (*m)[i].getValue() + 3);
    }
    return out;
}

}  // namespace

// A world file is parsed as its text is rewritten, a window at a time:
// nodes, lists longer than the window ahead, the lines that messages name
// and the refusal of text the library must not see hold as for a small
// world, plain or compressed, wherever in the file they stand.
TEST_F(Reader, BigWorldsReadAsTheirTextIsRewritten)
{
    std::string head = "#VRML V2.0 utf8\nPROTO P [ field SFInt32 n 0 ] { WorldInfo { } }\n";
    int lines = 2;
    const std::string info(2000, 'i');
    for (int n = 0; head.size() < 4 * 1024 * 1024; n++) {
        const std::string id = std::to_string(n);
        head += "DEF T" + id + " Transform { translation " + id + ", 0, 0 }\nP { n " + id + " }\n";
        head += "ROUTE T" + id + ".translation_changed\nTO T0.set_translation\n";
        head += "WorldInfo { info [ \"" + info + "\" ] }\n";
        lines += 5;
    }
    // A coordinate list of two megabytes, then an unknown node type whose
    // body is longer than what the window keeps behind the parser.
    std::string list = "Coordinate { point [\n";
    for (int i = 0; list.size() < 2 * 1024 * 1024; i++)
        list += std::to_string(i) + " 0.5 -1,\n";
    list += "] }\n";
    const int listLines = static_cast<int>(std::count(list.begin(), list.end(), '\n'));
    const std::string good = head + list;
    const std::string unknown = "Group { children Bogus { children [ Group { }\n" +
                                std::string(512 * 1024, ' ') + "\nWorldInfo { } ] } }\n";
    const std::string hostile = "WorldInfo { title " + std::string(MwReader::kMaxToken, 'q') + " }\n";
    const int end = lines + listLines + 1;   // the line after the list
    SoSeparator *whole = qbtest::parse(good);
    ASSERT_NE(whole, nullptr);
    const std::string expected = qbtest::writeChildren(whole);
    whole->unref();
    struct Case {
        std::string text;
        std::string message;   // empty: the world reads
    };
    const Case cases[] = {
        {good, ""},
        {good + unknown, ", line " + std::to_string(end) + ": Node type ``Bogus'' not recognized."},
        {good + "WorldInfo {\n  bogus 1 }\n", ", line " + std::to_string(end + 1) + ": Unknown field \"bogus\""},
        {good + hostile,
         ": line " + std::to_string(end) + ": a name or value of 65000 characters or more."},
    };
    for (const Case &c : cases) {
        for (bool packed : {false, true}) {
            SCOPED_TRACE(c.message + (packed ? " (gzip)" : ""));
            const std::string path = folder + (packed ? "/big.wrl.gz" : "/big.wrl");
            writeFile(path, packed ? gzipText(folder, c.text) : c.text);
            ::unlink((folder + "/error.log").c_str());
            qbtest::clearMessages();
            MwRuntime::errorShown = 0;
            SoNode *root = read(path);
            if (!c.message.empty()) {
                EXPECT_EQ(root, nullptr);
                ASSERT_EQ(qbtest::messages().size(), 1u);
                EXPECT_NE(qbtest::messages()[0].text.find(path + c.message), std::string::npos)
                    << qbtest::messages()[0].text;
                // A refused text tells of nothing after its refusal.
                const std::string log = qbtest::readFile(folder + "/error.log");
                if (c.message[0] == ':') {
                    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log.substr(0, 400);
                }
                continue;
            }
            ASSERT_NE(root, nullptr);
            EXPECT_TRUE(qbtest::messages().empty());
            // As the same text read from memory, whole.
            EXPECT_TRUE(qbtest::writeChildren(root) == expected);
            SoGroup *group = static_cast<SoGroup *>(root);
            const std::vector<double> points = numbersOf(group->getChild(group->getNumChildren() - 1), "point");
            ASSERT_EQ(points.size(), size_t(3 * (listLines - 2)));
            EXPECT_EQ(points[points.size() - 3], listLines - 3);
            EXPECT_EQ(points[points.size() - 2], 0.5);
            root->unref();
        }
    }
}


// Long lists of plain numbers are taken straight from the text; they must
// hold exactly what the value-by-value reading of short lists gives, and a
// list in any other form must still read as before.
TEST(Syntax, LongNumberListsReadAsValueByValue)
{
    const std::vector<std::string> floats = {"1",      "-0.5",  "1e-3",  "+2.5",         ".25",   "3.",
                                             "-1.2E+2", "0.1234567890123", "123456789", "-0", "0.30000001",
                                             "1e38",   "-7.006e-3", "2.5e+0", "16777217", "-.75", "1E5", "0.1"};
    struct Case {
        const char *node, *field;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"Coordinate", "point", floats},
        {"Color", "color", floats},
        {"TextureCoordinate", "point", floats},
        {"ScalarInterpolator", "key", floats},
        {"IndexedFaceSet", "coordIndex", {"0", "-1", "2147483647", "-2147483648", "17", "100000", "-0", "3"}},
        // Forms left to the value-by-value reading: octal and hexadecimal
        // integers, a comment, a value too large, a float in an integer list.
        {"IndexedFaceSet", "coordIndex", {"017", "0x1F", "5", "-1"}},
        {"IndexedFaceSet", "coordIndex", {"1", "2", "# note\n", "3", "-1"}},
        {"IndexedFaceSet", "coordIndex", {"1", "99999999999", "-1"}},
        {"Coordinate", "point", {"1", "2", "3", "# note\n", "4", "5", "6"}},
        {"Coordinate", "point", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "1e", "2", "3"}},
        {"ScalarInterpolator", "key", {"1", "inf", "2"}},
        {"IndexedFaceSet", "coordIndex", {"1", "2.5", "-1"}},
    };
    const char *breaks[] = {" ", "\n", "\r\n", ", ", "\t", "\r"};
    int read = 0;
    for (const Case &c : cases) {
        std::string shortList, longList;
        for (const std::string &t : c.tokens)
            shortList += t + " ";
        const int copies = 40;
        for (int k = 0; k < copies; k++)
            for (size_t i = 0; i < c.tokens.size(); i++)
                longList += c.tokens[i] + breaks[(k + i) % 6];
        // The list apart from its field name, and glued to it.
        for (const char *open : {" [ ", "["}) {
            const std::string head = std::string("#VRML V2.0 utf8\n") + c.node + " { " + c.field + open;
            SoNode *one = qbtest::parseOne(head + shortList + "] }");
            SoNode *many = qbtest::parseOne(head + longList + "] }");
            ASSERT_EQ(one == nullptr, many == nullptr) << c.node << " " << shortList;
            if (!one)
                continue;
            const std::vector<double> a = numbersOf(one, c.field), b = numbersOf(many, c.field);
            ASSERT_EQ(b.size(), a.size() * copies) << shortList;
            read += !a.empty();
            for (size_t i = 0; i < b.size(); i++)
                ASSERT_EQ(b[i], a[i % a.size()]) << shortList << " value " << i;
            // The field owns the values it was given as any of its own: it
            // grows past them, shrinks back, is copied and goes with its node.
            auto *field = static_cast<SoMField *>(many->getField(c.field));
            const int num = field->getNum();
            field->setNum(2 * num + 1);
            field->deleteValues(num);
            SoNode *copy = many->copy();
            copy->ref();
            many->unref();
            EXPECT_EQ(numbersOf(copy, c.field), b) << shortList;
            copy->unref();
            one->unref();
        }
    }
    EXPECT_GE(read, 12);   // the lists the reader takes
}

namespace {
// The rewritten text read by the body reader's character-by-character path:
// the input is the parse's, but over a file, with no buffer to look at.
SoSeparator *parseWithoutBuffer(const std::string &vrml)
{
    const std::string folder = qbtest::makeTempFolder();
    const std::string path = writeFile(folder + "/rewritten.txt", MwReader::rewriteText(vrml.data(), vrml.size()));
    MwInput in("");
    if (!in.openFile(path.c_str()))
        return nullptr;
    MwReader::CopyScope scope(&in);
    SoSeparator *root = new SoSeparator;
    root->ref();
    for (;;) {
        SoNode *node = nullptr;
        if (!SoDB::read(&in, node)) {
            root->unref();
            return nullptr;
        }
        if (!node)
            break;
        root->addChild(node);
    }
    return root;
}
}  // namespace

// Names and field names are taken straight from the text of a memory read
// where the text is plain; whatever surrounds them, a body reads as it does
// through the input character by character.
TEST(Syntax, NamesReadAlikeFromTheTextAndThroughTheInput)
{
    const char *reads[] = {
        "Transform {\n\ttranslation 1 2 3\r\n  children [ Shape { appearance Appearance { material Material "
        "{ diffuseColor 1 0 0 } } geometry Box { } } ]\n}\n",
        "Transform { # note\n translation # another\n 1 2 3 children\r[ ] }\n",
        "Group { children[Group{children[]}]}",
        "Transform { \"translation\" 1 2 3 \"children\" [ ] }\n",
        "TextureCoordinate { point # note\n IS pts }\n",
        "TextureCoordinate { point\tIS\tpts }",
        "Shape { appearance NULL geometry\n\n NULL }\n",
        "Shape { geometry IndexedFaceSet { coordIndex [ 0 1 2 -1 ] } appearance NULL }\n",
        "Transform { translation\t1 2 3}Transform { scale 2 2 2 children [ Transform { } ] }   ",
        "Transform { translation 1 2 3 }",
        // Node type and DEF names, glued, at line ends, with digits and '_'.
        "Transform{translation 1 2 3}DEF A_1 Transform\n{ } USE A_1\nGroup { children [ DEF B2 Group { } USE B2\n] }",
        "DEF\nC Group { }\nUSE\r\nC",
        // A comment right after a name.
        "Transform { children# note\n[ ] }",
    };
    for (const char *body : reads) {
        const std::string text = std::string("#VRML V2.0 utf8\n") + body;
        SoSeparator *fromText = qbtest::parse(text);
        SoSeparator *throughInput = parseWithoutBuffer(text);
        ASSERT_NE(fromText, nullptr) << body;
        ASSERT_NE(throughInput, nullptr) << body;
        EXPECT_EQ(qbtest::writeChildren(fromText), qbtest::writeChildren(throughInput)) << body;
        EXPECT_NE(qbtest::writeChildren(fromText), "") << body;
        fromText->unref();
        throughInput->unref();
    }
    const char *failures[] = {
        "Transform { translation", "Transform { translation ", "TextureCoordinate { point IS",
        "Transform { bogus 1 }", "Transform { [ ] }",
    };
    for (const char *body : failures) {
        const std::string text = std::string("#VRML V2.0 utf8\n") + body;
        EXPECT_EQ(qbtest::parse(text), nullptr) << body;
        EXPECT_EQ(parseWithoutBuffer(text), nullptr) << body;
    }
}

// Numbers are taken straight from the text of a memory read where they are
// plain: each gives the very value the library's own reading gives, alone,
// in a short list, in a long one and in a vector.
TEST(Syntax, NumbersReadAlikeFromTheTextAndThroughTheInput)
{
    TestNode::registerOnce();
    const char *numbers[] = {"1", "-0.5", "1e-3", "+2.5", ".25", "3.", "-1.2E+2", "0.1234567890123", "123456789",
                             "-0", "0.30000001", "1e38", "-7.006e-3", "2.5e+0", "16777217", "-.75", "1E5", "0.1",
                             "007", "1e-45", "1e-50", "3.4028235e38", "1e39", "-1e39", "+-5", "1e", "1.5.3", "0x1F",
                             "inf", "nan", "-", "+", "1e+", "4#note\n"};
    auto bits = [](float f) {
        uint32_t b;
        std::memcpy(&b, &f, sizeof b);
        return b;
    };
    int read = 0;
    for (const char *number : numbers) {
        const std::string n = number;
        std::string list;
        for (int i = 0; i < 70; i++)
            list += n + (i % 3 ? " " : "\n");
        const std::string text = "#VRML V2.0 utf8\nTestNode { bind " + n + " floats [ " + n + " " + n + " ] vec3s " +
                                 n + " " + n + " 2\n}\nTestNode { floats [ " + list + "] bind " + n + "}";
        SoSeparator *fromText = qbtest::parse(text);
        SoSeparator *throughInput = parseWithoutBuffer(text);
        ASSERT_EQ(fromText == nullptr, throughInput == nullptr) << number;
        if (!fromText)
            continue;
        read++;
        ASSERT_EQ(fromText->getNumChildren(), 2) << number;
        ASSERT_EQ(throughInput->getNumChildren(), 2) << number;
        for (int k = 0; k < 2; k++) {
            const TestNode *a = static_cast<const TestNode *>(fromText->getChild(k));
            const TestNode *b = static_cast<const TestNode *>(throughInput->getChild(k));
            EXPECT_EQ(bits(a->bind.getValue()), bits(b->bind.getValue())) << number;
            ASSERT_EQ(a->floats.getNum(), b->floats.getNum()) << number;
            for (int i = 0; i < a->floats.getNum(); i++)
                EXPECT_EQ(bits(a->floats[i]), bits(b->floats[i])) << number << " value " << i;
            ASSERT_EQ(a->vec3s.getNum(), b->vec3s.getNum()) << number;
            for (int i = 0; i < a->vec3s.getNum(); i++)
                for (int c = 0; c < 3; c++)
                    EXPECT_EQ(bits(a->vec3s[i][c]), bits(b->vec3s[i][c])) << number;
        }
        fromText->unref();
        throughInput->unref();
    }
    EXPECT_GE(read, 24);
}

// The library's input takes the text in blocks: wherever a block ends in a
// body, the body reads the same and a message after it names its line.
TEST_F(Reader, BodiesReadAlikeWhereverTheInputsBlocksEnd)
{
    const std::string body = "Transform {\r\n  translation 1 2 3\r\n\tchildren[Shape{appearance NULL geometry "
                             "Box { }}]\r\n  scale\n2 2 2}\nTextureCoordinate {\r point IS pts }\n";
    const std::string bad = "WorldInfo {\n title\r\n\"x\"\n bogus 1 }\n";
    const std::string head = "#VRML V2.0 utf8\n#";
    SoSeparator *plain = qbtest::parse(head + "\n" + body);
    ASSERT_NE(plain, nullptr);
    const std::string expected = qbtest::writeChildren(plain);
    plain->unref();
    // Where the body starts in the rewritten text without padding.
    const std::string unpadded = head + "\n" + body;
    const size_t bodyAt = MwReader::rewriteText(unpadded.data(), unpadded.size()).size() - body.size();
    for (size_t block : {size_t(65536), size_t(131072)}) {
        for (size_t into = 0; into <= body.size(); into++) {
            const std::string text = head + std::string(block - bodyAt - into, 'x') + "\n" + body;
            SoNode *n = read(writeFile(folder + "/w.wrl", text));
            ASSERT_NE(n, nullptr) << block << " " << into;
            EXPECT_EQ(qbtest::writeChildren(n), expected) << block << " " << into;
            n->unref();
            qbtest::clearMessages();
            EXPECT_EQ(read(writeFile(folder + "/w.wrl", text + bad)), nullptr);
            ASSERT_EQ(qbtest::messages().size(), 1u);
            EXPECT_NE(qbtest::messages()[0].text.find(", line 13: Unknown field \"bogus\""), std::string::npos)
                << block << " " << into << ": " << qbtest::messages()[0].text;
        }
    }
}

TEST_F(Reader, ErrorsAfterALongNumberListNameTheirLine)
{
    std::string list;
    for (int i = 0; i < 300; i++)
        list += std::to_string(i) + " 0 " + (i % 2 ? "1\r\n" : "1\n");
    const std::string path = writeFile(folder + "/long.wrl", "#VRML V2.0 utf8\n"
                                                             "Coordinate { point [\n" +
                                                                 list + "]\n"
                                                                        "  bogus 1\n"
                                                                        "}\n");
    EXPECT_EQ(read(path), nullptr);
    ASSERT_EQ(qbtest::messages().size(), 1u);
    EXPECT_NE(qbtest::messages()[0].text.find(path + ", line 304: Unknown field \"bogus\""), std::string::npos)
        << qbtest::messages()[0].text;
}

// Nesting is refused by the room left on the stack, not by a count that
// holds only for some build's frame sizes: a thread with a small stack
// refuses a depth that the main thread reads.
TEST(Syntax, DeepNestingStopsBeforeTheStackRunsOut)
{
    const std::string text = "#VRML V2.0 utf8\n" + repeatText("Group { children [ ", 4000) + repeatText("] } ", 4000);
    struct Run {
        const std::string *text;
        bool read = false;
    } run{&text};
    auto body = [](void *arg) -> void * {
        Run *r = static_cast<Run *>(arg);
        SoNode *n = MwRuntime::readBuffer(r->text->data(), static_cast<int>(r->text->size()));
        r->read = n != nullptr;
        if (n) {
            n->ref();
            n->unref();
        }
        return nullptr;
    };
    const std::string folder = qbtest::makeTempFolder();
    const std::string saved = MwCurrentFolder::get();
    MwCurrentFolder::set(folder);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 1024 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, body, &run), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_FALSE(run.read);
    EXPECT_NE(qbtest::readFile(folder + "/error.log").find("Nodes nested too deep to read"), std::string::npos);

    // Nesting well within the stack reads.
    const std::string shallow = "#VRML V2.0 utf8\n" + repeatText("Group { children [ ", 200) + repeatText("] } ", 200);
    run.text = &shallow;
    body(&run);
    EXPECT_TRUE(run.read);
    MwCurrentFolder::set(saved);
}

// What the user is told names the file, the line where the trouble stands
// and the names as written.
TEST_F(Reader, MessagesNameTheLineOfTheTrouble)
{
    struct Case {
        const char *text;
        const char *box;
    };
    const Case cases[] = {
        {"#VRML V2.0 utf8\nGroup { }\n\nEXTERNPROTO Foo [ field SFFloat x ] \"foo.wrl#Foo\"\nFoo { }\n",
         "External Prototype found in file. \n@, line 4: External Prototypes are not currently supported."},
        {"#VRML V2.0 utf8\nPROTO C [ ] {\n Group {\n  children C { }\n }\n}\n",
         "Error Parsing File. \n@, line 4: PROTO C is used inside its own body\n"},
        {"#VRML V2.0 utf8\nShape {\n  geometry Cube\n  {\n\n    size 1 1 1\n  }\n}\n",
         "Error Parsing File. \n@, line 3: Node type ``Cube'' not recognized. (in field \"geometry\" of Shape)\n"},
        {"#VRML V2.0 utf8\nGroup { }\nFooBar\n{\n  size 1 1 1\n}\n",
         "Error Parsing File. \n@, line 3: Node type ``FooBar'' not recognized.\n"},
        {"#VRML V2.0 utf8\nDEF A Transform { }\nROUTE A.translation_changed\r\n TO\n A.set_translation\n"
         "ROUTE A.translation_changed TO A.set_translation\nFooBar\n{\n}\n",
         "Error Parsing File. \n@, line 7: Node type ``FooBar'' not recognized.\n"},
    };
    for (const Case &c : cases) {
        qbtest::clearMessages();
        const std::string path = writeFile(folder + "/w.wrl", c.text);
        EXPECT_EQ(read(path), nullptr) << c.text;
        ASSERT_EQ(qbtest::messages().size(), 1u) << c.text;
        std::string box = c.box;
        box.replace(box.find('@'), 1, path);
        EXPECT_EQ(qbtest::messages()[0].text.substr(0, box.size()), box);
    }
}

// Far into a big world, after the text before it has been given back, a
// message still finds the type name of the statement being read, also when
// the name stands far behind where the library gave up.
TEST_F(Reader, MessagesFarIntoABigWorldNameTheLineOfTheTrouble)
{
    std::string text = "#VRML V2.0 utf8\n";
    int line = 1;
    while (text.size() < 2 * 1024 * 1024) {
        text += "WorldInfo { title \"" + std::to_string(line) + "\" }\n";
        line++;
    }
    text += "Shape {\n  geometry Cube" + std::string(300 * 1024, ' ') + "\n  {\n    size 1 1 1\n  }\n}\n";
    const std::string path = writeFile(folder + "/far.wrl", text);
    EXPECT_EQ(read(path), nullptr);
    ASSERT_EQ(qbtest::messages().size(), 1u);
    const std::string box = "Error Parsing File. \n" + path + ", line " + std::to_string(line + 2) +
                            ": Node type ``Cube'' not recognized.";
    EXPECT_EQ(qbtest::messages()[0].text.substr(0, box.size()), box);
}

// A file read makes the lasting records of its DEF names before its nodes;
// DEF in strings, comments and at the very end must change nothing.
TEST_F(Reader, DefNamesAnywhereInTheTextReadAsBefore)
{
    struct Case {
        const char *body;
        std::vector<std::string> names;   // of the top nodes, in order
    } cases[] = {
        {"DEF A WorldInfo { }\nDEF\tB WorldInfo { title \"DEF C\" }\n", {"A", "B"}},
        {"WorldInfo { title \"x\" } # DEF D WorldInfo { }\nDEF E WorldInfo{}", {"", "E"}},
        {"DEF F WorldInfo { info [ \"DEF\" ] } DEF DEFG WorldInfo { } USE F\n#DEF", {"F", "DEFG", "F"}},
    };
    for (const Case &c : cases) {
        SoNode *n = read(writeFile(folder + "/defs.wrl", std::string("#VRML V2.0 utf8\n") + c.body));
        ASSERT_NE(n, nullptr) << c.body;
        SoGroup *g = static_cast<SoGroup *>(n);
        std::vector<std::string> names;
        for (int i = 0; i < g->getNumChildren() && i < static_cast<int>(c.names.size()); i++)
            names.push_back(g->getChild(i)->getName().getString());
        EXPECT_EQ(names, c.names) << c.body;
        n->unref();
    }
    // The scan stays inside the text it is given.
    for (const char *text : {"DEF", "DEF ", "DEF  A", "x DEF\t", "DEF A{"}) {
        std::vector<char> exact(text, text + std::strlen(text));
        MwRuntime::prepareNames(exact.data(), exact.size());
    }
}

// Names of any length VRML allows read, write and read back, whatever mix of
// letters and digits they hold (the guard against long numbers leaves them).
TEST(Syntax, LongNamesReadWriteAndReadBack)
{
    const std::string names[] = {
        "N" + repeatText("0123456789", 110),
        repeatText("fade0123", 140),
        "x" + std::string(1100, '7'),
        "Long_" + repeatText("e9", 600),
    };
    for (const std::string &name : names) {
        SCOPED_TRACE(name.substr(0, 20));
        SoSeparator *root =
            qbtest::parse("DEF " + name + " Transform { translation 1 2 3 }\nGroup { children USE " + name + " }");
        ASSERT_NE(root, nullptr);
        const std::string text = qbtest::writeChildren(root);
        EXPECT_NE(text.find("DEF " + name + " "), std::string::npos);
        EXPECT_NE(text.find("USE " + name), std::string::npos);
        SoSeparator *again = qbtest::parse(text);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(qbtest::writeChildren(again), text);
        again->unref();
        root->unref();
    }
}

namespace {
// One gzip member of `text`.
std::string gzipMember(const std::string &text)
{
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&zs, text.size()), '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    zs.avail_in = static_cast<uInt>(text.size());
    zs.next_out = reinterpret_cast<Bytef *>(&out[0]);
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(out.size() - zs.avail_out);
    deflateEnd(&zs);
    return out;
}
}  // namespace

// Text past the limit is refused with a message naming the limit: a small
// compressed file that expands far (read as it expands, never held whole)
// and a plain file alike.
TEST_F(Reader, TextPastTheLimitIsRefusedNamingIt)
{
    constexpr size_t kLimit = 4 << 20;
    std::string bomb = gzipMember("#VRML V2.0 utf8\nWorldInfo { }\n");
    const std::string blanks = gzipMember(std::string(1 << 20, ' '));
    for (int i = 0; i < 16; i++)
        bomb += blanks;
    ASSERT_LT(bomb.size(), 64u << 10);
    writeFile(folder + "/bomb.wrl.gz", bomb);
    writeFile(folder + "/big.wrl", "#VRML V2.0 utf8\n" + std::string(kLimit, ' '));
    for (const char *name : {"bomb.wrl.gz", "big.wrl"}) {
        SCOPED_TRACE(name);
        qbtest::clearMessages();
        MwRuntime::errorShown = 0;   // as a new open does
        const MwWorldText refused = MwReader::loadWorldText(folder + "/" + name, kLimit);
        EXPECT_FALSE(refused.ok);
        EXPECT_TRUE(refused.text.empty());
        EXPECT_EQ(boxes(("Error Reading File. \n" + folder + "/" + name + ": holds more than 4 MiB of text").c_str()), 1);
        EXPECT_TRUE(MwReader::loadWorldText(folder + "/" + name, 8 * kLimit).ok);
    }
    std::string out, why;
    EXPECT_FALSE(mwGunzip(bomb.data(), bomb.size(), out, &why, kLimit));
    EXPECT_NE(why.find("more than 4 MiB"), std::string::npos) << why;
    EXPECT_EQ(mwSizeText(kMwMaxWorldText), "1 GiB");
}

TEST_F(Reader, AFifoIsRefusedWithoutWaiting)
{
    const std::string fifo = folder + "/pipe.wrl";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    qbtest::HangWatch watch("reading a FIFO as a world");
    EXPECT_EQ(read(fifo), nullptr);
    EXPECT_EQ(boxes(("Error Reading File. \n" + fifo + ": is not a regular file").c_str()), 1);
}
