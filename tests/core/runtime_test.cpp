/*
 * Checks what runtime set-up leaves behind, which node types VRML and library text produce, and
 * where read errors end up. The error tests work in a temporary folder and provoke messages by
 * reading bad text or by appending to the log directly. They then compare the error.log there, or
 * the one in a fallback folder, with the message boxes recorded by the test support. Static
 * members of MwRuntime steer this: readState has to be set before the read for a parsing error to
 * show a box, and errorShown is cleared before each test.
 */
#include "TestNodes.h"
#include "core/MwCurrentFolder.h"
#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "nodes/MwColor.h"
#include "nodes/MwCoordinate.h"
#include "nodes/MwNormal.h"
#include "nodes/MwTextureCoordinate.h"
#include "nodes/MwWorldInfo.h"
#include "tests/support/InTempFolder.h"
#include "tests/support/QbTest.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/draggers/SoRotateCylindricalDragger.h>
#include <Inventor/draggers/SoRotateSphericalDragger.h>
#include <Inventor/draggers/SoTranslate2Dragger.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/manips/SoCenterballManip.h>
#include <Inventor/nodekits/SoBaseKit.h>
#include <Inventor/manips/SoDirectionalLightManip.h>
#include <Inventor/manips/SoPointLightManip.h>
#include <Inventor/manips/SoSpotLightManip.h>
#include <Inventor/manips/SoTransformerManip.h>
#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShape.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Searches normally stay out of the children of node kits, so the global flag is raised for this
// search and then put back. The caller must hold a reference on the node.
int shapesBelow(SoNode *node)
{
    const SbBool searching = SoBaseKit::isSearchingChildren();
    SoBaseKit::setSearchingChildren(TRUE);
    SoSearchAction sa;
    sa.setType(SoShape::getClassTypeId());
    sa.setInterest(SoSearchAction::ALL);
    // Also visits children that a switch currently hides, such as the inactive look of a dragger.
    sa.setSearchingAll(TRUE);
    sa.apply(node);
    SoBaseKit::setSearchingChildren(searching);
    return sa.getPaths().getLength();
}

}  // namespace

TEST(Runtime, SetUpCreatesGlobalsOnceAndLeavesLibraryNamesAlone)
{
    for (const char *name : {"MwTestMode", "showLightDragger"}) {
        SoField *f = SoDB::getGlobalField(SbName(name));
        ASSERT_NE(f, nullptr) << name;
        ASSERT_TRUE(f->isOfType(SoSFBool::getClassTypeId()));
        EXPECT_FALSE(static_cast<SoSFBool *>(f)->getValue());
    }
    const SoType colorType = MwColor::getClassTypeId();
    // A second init must not register the types again; a new type id would no longer match nodes
    // already made.
    MwRegistration::init();
    EXPECT_EQ(MwColor::getClassTypeId(), colorType);
    EXPECT_NE(MwRuntime::realTimeField, nullptr);
    // The library's own "Cone" must still lead to SoCone after the program's nodes are registered.
    EXPECT_EQ(SoType::fromName("Cone"), SoCone::getClassTypeId());
}

TEST(Runtime, LibraryDraggersAndManipulatorsBuildTheirGeometry)
{
    // Messages left by earlier tests would spoil the check for an empty list at the end.
    qbtest::clearMessages();
    SoNode *kits[] = {new SoTransformerManip,          new SoCenterballManip,
                      new SoDirectionalLightManip,     new SoPointLightManip,
                      new SoSpotLightManip,            new SoRotateCylindricalDragger,
                      new SoTranslate2Dragger,         new SoRotateSphericalDragger};
    for (SoNode *kit : kits) {
        kit->ref();
        // A kit whose geometry failed to load could still be constructed, so its shapes are
        // counted.
        EXPECT_GT(shapesBelow(kit), 0) << kit->getTypeId().getName().getString();
        kit->unref();
    }
    EXPECT_TRUE(qbtest::messages().empty());
}

TEST(Runtime, VrmlTextMakesProgramNodesLibraryTextMakesLibraryNodes)
{
    SoSeparator *root = qbtest::parse("#VRML V2.0 utf8\n"
                                      "Color { } Coordinate { } Normal { } TextureCoordinate { }\n"
                                      "WorldInfo { }\n");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getNumChildren(), 5);
    EXPECT_EQ(root->getChild(0)->getTypeId(), MwColor::getClassTypeId());
    EXPECT_EQ(root->getChild(1)->getTypeId(), MwCoordinate::getClassTypeId());
    EXPECT_EQ(root->getChild(2)->getTypeId(), MwNormal::getClassTypeId());
    EXPECT_EQ(root->getChild(3)->getTypeId(), MwTextureCoordinate::getClassTypeId());
    EXPECT_EQ(root->getChild(4)->getTypeId(), MwWorldInfo::getClassTypeId());
    root->unref();

    // The header decides: the same database that makes program nodes from VRML text has to make a
    // library node here.
    const char lib[] = "#Inventor V2.1 ascii\nCone { }\n";
    SoInput in;
    // The length leaves out the terminating zero, which is not part of the text.
    in.setBuffer(lib, sizeof lib - 1);
    SoSeparator *libRoot = SoDB::readAll(&in);
    ASSERT_NE(libRoot, nullptr);
    libRoot->ref();
    EXPECT_EQ(libRoot->getChild(0)->getTypeId(), SoCone::getClassTypeId());
    libRoot->unref();
}

// --- error log and messages ----------------------------------------------------

class ErrorLog : public qbtest::InTempFolder {
protected:
    void SetUp() override
    {
        InTempFolder::SetUp();
        // This static would otherwise carry over from an earlier test and make the box count
        // depend on test order.
        MwRuntime::errorShown = 0;
    }
};

// Each WorldInfo has a malformed title, so one read gives more than one error. The first is on the
// second line of the text, the line number the box must name.
static const char kTwoErrors[] = "#VRML V2.0 utf8\n"
                                 "WorldInfo { title 1 2 }\n"
                                 "WorldInfo { title }\n";

TEST_F(ErrorLog, FileReadLogsEveryMessageAndShowsOneBox)
{
    // Marks the read as one that shows boxes; the memory test below reads the same text without
    // setting it.
    MwRuntime::readState = 1;
    SoSeparator *root = qbtest::parse(kTwoErrors);
    if (root)
        root->unref();
    const std::string text = log();
    // rfind with position 0 can only match at the start, so this is a test for a prefix.
    EXPECT_EQ(text.rfind("Parsing: read error: ", 0), 0u) << text;
    EXPECT_EQ(text.find("Coin"), std::string::npos);
    EXPECT_NE(text.find("Occurred at line"), std::string::npos);
    EXPECT_EQ(boxes("Error Parsing File. \nline 2: "), 1);
    ASSERT_EQ(qbtest::messages().size(), 1u);
    const std::string box = qbtest::messages()[0].text;
    // Everything from the last line break on is compared, so the hint must be the box's final line
    // with nothing after it.
    EXPECT_EQ(box.substr(box.rfind('\n')), "\nParsing errors were recorded in error.log file.");
}

TEST_F(ErrorLog, MemoryReadLogsWithoutBox)
{
    SoSeparator *root = qbtest::parse(kTwoErrors);
    if (root)
        root->unref();
    EXPECT_FALSE(log().empty());
    EXPECT_TRUE(qbtest::messages().empty());
}

TEST_F(ErrorLog, ExternalPrototypeMessageIsShownEveryTimeAndNotLogged)
{
    MwRuntime::readState = 1;
    // errorShown is not cleared between the two reads, so a message bound by the one-box rule
    // would appear only once.
    for (int i = 0; i < 2; i++) {
        SoSeparator *root = qbtest::parse("#VRML V2.0 utf8\nEXTERNPROT { }\n");
        if (root)
            root->unref();
    }
    EXPECT_EQ(boxes("External Prototype found in file. \nline 2: External Prototypes are not currently supported."), 2);
    EXPECT_EQ(boxes("Error Parsing File."), 0);
    EXPECT_TRUE(log().empty());
}

// Binary mode keeps the bytes as given. The temporary stream closes at the end of the statement,
// so the file is complete for the next step.
static void putFile(const std::string &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

// A world's folder may hold an "error.log" that leads elsewhere: the message
// goes to the fallback log and the other file is left as it was.
TEST_F(ErrorLog, NeverWritesThroughALinkOrIntoAFileThatIsNotAPlainLogOfItsOwn)
{
    const std::string other = qbtest::makeTempFolder();
    const std::string victim = other + "/.profile";
    const std::string fallback = qbtest::makeTempFolder();
    MwRuntime::setFallbackLogFolder(fallback);
    const std::string logPath = folder + "/error.log";
    struct Case {
        const char *what;
        // Puts the special file where the log would go. The hard link is a regular file by type
        // and differs only in having a second name.
        std::function<void()> make;
    } cases[] = {
        {"symbolic link", [&] { ASSERT_EQ(::symlink(victim.c_str(), logPath.c_str()), 0); }},
        {"dangling link", [&] { ASSERT_EQ(::symlink((other + "/new").c_str(), logPath.c_str()), 0); }},
        {"hard link", [&] { ASSERT_EQ(::link(victim.c_str(), logPath.c_str()), 0); }},
        {"pipe", [&] { ASSERT_EQ(::mkfifo(logPath.c_str(), 0600), 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Written afresh for each case, so damage done in one cannot show up in the next.
        putFile(victim, "untouched\n");
        ::unlink(logPath.c_str());
        ::unlink((fallback + "/error.log").c_str());
        // The old log name is gone by now, since creating a link or pipe fails when the name
        // exists. The fallback log was removed too, so it can hold only this case's message.
        c.make();
        // A blocking open of a pipe for writing waits for a reader, so the pipe case also shows
        // that the call returns.
        MwRuntime::appendToErrorLog("Parsing: read error: x");
        EXPECT_EQ(qbtest::readFile(victim), "untouched\n");
        // Opening the dangling link for writing could have created its target.
        EXPECT_NE(::access((other + "/new").c_str(), F_OK), 0);
        EXPECT_EQ(qbtest::readFile(fallback + "/error.log"), "Parsing: read error: x\n");
    }
    ::unlink(logPath.c_str());
    // The fallback folder is static and would otherwise stay set for later tests.
    MwRuntime::setFallbackLogFolder(std::string());
}

// A world's url or file name with line breaks stays on its message's lines.
TEST_F(ErrorLog, TextFromTheWorldCannotStartLinesOfItsOwn)
{
    const std::string evil = "w\necho owned\r\t\x1b.wrl";
    putFile(folder + "/" + evil, "#VRML V2.0 utf8\nWorldInfo { title 1 2 }\n");
    // The first file exists and has a parsing error, the second does not exist, so both ways of
    // naming a file in a message are covered.
    for (const std::string &name : {evil, "gone" + evil}) {
        SCOPED_TRACE(name);
        ::unlink((folder + "/error.log").c_str());
        MwRuntime::readState = 1;
        SoNode *root = MwRuntime::readFile((folder + "/" + name).c_str(), TRUE);
        if (root) {
            // Unlike parse, readFile gives no reference to the caller; taking and dropping one
            // destroys the root.
            root->ref();
            root->unref();
        }
        const std::string text = log();
        // Control characters appear as visible escapes: the line break as a backslash and n, the
        // escape character as \x1B.
        EXPECT_NE(text.find("w\\necho owned\\r\\t\\x1B.wrl"), std::string::npos) << text;
        size_t start = 0;
        // Takes the log apart at its line breaks. A raw break in the name would leave a line
        // starting with "echo owned", which has none of the allowed beginnings.
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = text.substr(start, end - start);
            EXPECT_TRUE(line.rfind("Parsing:", 0) == 0 || line.rfind("Reading:", 0) == 0 ||
                        line.rfind("\tOccurred at line", 0) == 0)
                << line;
        }
    }
}

TEST_F(ErrorLog, UnwritableFolderFallsBackAndKeepsTheBoxRule)
{
    if (geteuid() == 0) {
        // Root writes anywhere: point the current folder at a path that cannot exist.
        MwCurrentFolder::set(folder + "/missing/deeper");
    } else {
        // Read and search but no write permission, so error.log cannot be created in the folder.
        chmod(folder.c_str(), 0500);
    }
    const std::string fallback = qbtest::makeTempFolder();
    MwRuntime::setFallbackLogFolder(fallback);
    MwRuntime::readState = 1;
    SoSeparator *root = qbtest::parse(kTwoErrors);
    if (root)
        root->unref();
    // Write permission comes back before the checks, so a failed check cannot leave the folder
    // locked.
    chmod(folder.c_str(), 0700);
    MwRuntime::setFallbackLogFolder(std::string());
    EXPECT_NE(qbtest::readFile(fallback + "/error.log").find("Parsing:"), std::string::npos);
    // Logging to the fallback folder must not change the rule of one box for several errors.
    EXPECT_EQ(boxes("Error Parsing File."), 1);
}
