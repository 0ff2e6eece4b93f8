// Saving worlds: what was read is written back as it was read, in one
// layout, and writing leaves the scene as it was.
#include "core/MwCurrentFolder.h"
#include "core/MwRuntime.h"
#include "core/MwVrmlText.h"
#include "nodes/MwExtrusion.h"
#include "nodes/MwShape.h"
#include "tests/support/QbTest.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFVec3f.h>
#include <Inventor/nodes/SoLabel.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/sensors/SoNodeSensor.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

namespace {

// Opens VRML text (routes connected, sensors run) and saves it again;
// "<refused>" when it does not read.
std::string resave(const std::string &text)
{
    SoSeparator *root = qbtest::parse("#VRML V2.0 utf8\n" + text);
    if (!root)
        return "<refused>";
    qbtest::drainSensors();
    std::string out = qbtest::writeChildren(root);
    root->unref();
    return out;
}

std::string repeated(const std::string &text, int times)
{
    std::string all;
    for (int i = 0; i < times; i++)
        all += text;
    return all;
}

size_t count(const std::string &text, const std::string &word)
{
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        n++;
    return n;
}

}  // namespace

TEST(Writer, UneditedValuesAreWrittenAsRead)
{
    // Each line is a world and a piece of text its first save must hold.
    struct Case {
        const char *world;
        const char *written;
    };
    const Case cases[] = {
        {"Transform { translation 0.1 0.2 0.3 }", "translation 0.1 0.2 0.3\n"},
        {"Transform { scale 1234.567 0.000123457 1e-07 }", "scale 1234.567 0.000123457 1e-07\n"},
        {"Transform { rotation 0 0.5 0.5 1 }", "rotation 0 0.5 0.5  1\n"},
        {"Transform { rotation 0.577 0.577 0.577 -2.0944 }", "rotation 0.577 0.577 0.577  -2.0944\n"},
        {"Transform { rotation 0 1 0 6.2 }", "rotation 0 1 0  6.2\n"},
        {"Viewpoint { orientation 0.3 0.4 0.5 1.1 position 1 2 3 }", "orientation 0.3 0.4 0.5  1.1\n"},
        {"Shape { appearance Appearance { material Material { diffuseColor 0.3 0.7 0.9 shininess 0.123456 } } }",
         "diffuseColor 0.3 0.7 0.9\n"},
        {"OrientationInterpolator { key [ 0 1 ] keyValue [ 0 1 0 0.5, 1 1 0 6.2 ] }",
         "keyValue [ 0 1 0  0.5,\n\t      1 1 0  6.2 ]\n"},
        {"Extrusion { orientation [ 0 0.5 0.5 1, 1 0 0 0.1 ] spine [ 0 0 0, 0 1 0 ] }", "0 0.5 0.5  1,"},
        // Values equal to the scene library's start values, which are not
        // VRML's (one point, index 0 or -1): written as they were given.
        {"Coordinate { point 0 0 0 }", "point 0 0 0\n"},
        {"Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0 ] } coordIndex [ 0 ] } }",
         "coordIndex 0\n"},
        {"Shape { geometry IndexedFaceSet { coordIndex 0 colorIndex -1 normalIndex [ -1 ] } }",
         "colorIndex -1\n\t\tnormalIndex -1\n"},
        {"Shape { geometry IndexedLineSet { coordIndex [ 0 ] } }", "coordIndex 0\n"},
        // Declared defaults of PROTOs and Scripts, rotations among them.
        {"PROTO P [ field SFRotation r 0 1 0 1.5708 exposedField SFRotation q 0.577 0.577 0.577 2.1 "
         "field SFFloat f 0.3 field MFRotation m [ 0 0.5 0.5 1, 1 0 0 0.1 ] ] { Group {} }",
         "field  SFRotation r 0 1 0  1.5708\n"},
        {"PROTO P [ exposedField SFRotation q 0.577 0.577 0.577 2.1 ] { Group {} }",
         "exposedField  SFRotation q 0.577 0.577 0.577  2.1\n"},
        {"PROTO P [ field SFFloat f 0.3 ] { Group {} }", "field  SFFloat f 0.3\n"},
        {"PROTO P [ field MFRotation m [ 0 0.5 0.5 1, 1 0 0 0.1 ] ] { Group {} }", "m [ 0 0.5 0.5  1,"},
        {"DEF S Script { field SFRotation r 1 0 0 3.14159 field SFVec3f v 0.1 0.2 0.3 }",
         "field  SFRotation r 1 0 0  3.14159\n"},
        {"DEF S Script { field SFVec3f v 0.1 0.2 0.3 }", "field  SFVec3f v 0.1 0.2 0.3\n"},
        {"PROTO P [ field SFRotation r 0 0 1 0.25 ] { Transform { rotation IS r } } P { r 0.6 0.8 0 0.7 }",
         "P {\n\tr 0.6 0.8 0  0.7\n"},
    };
    for (const Case &c : cases) {
        const std::string first = resave(c.world);
        EXPECT_NE(first.find(c.written), std::string::npos) << c.world << "\n---\n" << first;
        // The first save is what every later save writes.
        EXPECT_EQ(resave(first), first) << c.world;
    }
}

TEST(Writer, EditedRotationsAreWrittenFromTheirValue)
{
    SoSeparator *root = qbtest::parse("#VRML V2.0 utf8\nTransform { rotation 0 0.5 0.5 1 }");
    ASSERT_NE(root, nullptr);
    SoSFRotation *rotation = static_cast<SoSFRotation *>(root->getChild(0)->getField("rotation"));
    ASSERT_NE(rotation, nullptr);
    rotation->setValue(SbVec3f(0, 0, 2), 0.5f);
    const std::string text = qbtest::writeChildren(root);
    EXPECT_NE(text.find("rotation 0 0 1  0.5\n"), std::string::npos) << text;
    EXPECT_EQ(resave(text), text);
    root->unref();
}

TEST(Writer, ViewpointWithoutPositionStaysAtTheVrmlDefault)
{
    const std::string text = resave("Viewpoint { }");
    EXPECT_EQ(text.find("position"), std::string::npos) << text;
    SoSeparator *root = qbtest::parse("#VRML V2.0 utf8\n" + text);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(static_cast<SoSFVec3f *>(root->getChild(0)->getField("position"))->getValue(), SbVec3f(0, 0, 10));
    root->unref();
}

TEST(Writer, ShapeKeepsItsGeometryBesideAProtoAppearance)
{
    const std::string world = "PROTO RedApp [] { Appearance { material Material { diffuseColor 1 0 0 } } }\n"
                              "Shape { appearance RedApp {} geometry Box { size 1 2 3 } }\n";
    SoSeparator *root = qbtest::parse("#VRML V2.0 utf8\n" + world);
    ASSERT_NE(root, nullptr);
    MwShape *shape = static_cast<MwShape *>(root->getChild(1));
    ASSERT_EQ(shape->getTypeId(), MwShape::getClassTypeId());
    ASSERT_NE(shape->geometry.getValue(), nullptr);
    EXPECT_STREQ(MwRuntime::vrmlNameOf(shape->geometry.getValue()->getTypeId()), "Box");
    // The instance draws in the appearance slot, the box in the geometry slot.
    ASSERT_EQ(shape->getNumChildren(), 2);
    EXPECT_EQ(shape->getChild(0), shape->appearance.getValue());
    EXPECT_EQ(shape->getChild(1), shape->geometry.getValue());
    const std::string text = qbtest::writeChildren(root);
    EXPECT_NE(text.find("appearance RedApp {"), std::string::npos) << text;
    EXPECT_NE(text.find("geometry Box {\n\t\tsize 1 2 3\n"), std::string::npos) << text;
    EXPECT_EQ(resave(text), text);
    root->unref();
}

TEST(Writer, RoutedExtrusionDrawsAndSavesItsOwnSpine)
{
    const std::string world =
        "DEF Tick TimeSensor { cycleInterval 15 loop TRUE enabled FALSE }\n"
        "DEF Lift CoordinateInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 0 1 0, 0 2 1, 0 0 0, 0 1 0, 0 3 0 ] }\n"
        "Shape { geometry DEF Tipper Extrusion { spine [ -0.6 0.35 0, -1.5 0.2 0, -2 0 0.5 ] } }\n"
        "ROUTE Tick.fraction_changed TO Lift.set_fraction\n"
        "ROUTE Lift.value_changed TO Tipper.set_spine\n";
    SoSeparator *root = qbtest::parse("#VRML V2.0 utf8\n" + world);
    ASSERT_NE(root, nullptr);
    qbtest::drainSensors();
    // The editor switches test mode off when a world opens, and on and off
    // again when the user tries it without events reaching the Extrusion.
    SoSFBool *testMode = static_cast<SoSFBool *>(SoDB::getGlobalField("MwTestMode"));
    ASSERT_NE(testMode, nullptr);
    for (SbBool on : {FALSE, TRUE, FALSE}) {
        testMode->setValue(on);
        qbtest::drainSensors();
    }
    MwExtrusion *tipper = static_cast<MwExtrusion *>(SoNode::getByName("Tipper"));
    ASSERT_NE(tipper, nullptr);
    ASSERT_EQ(tipper->spine.getNum(), 3);
    EXPECT_EQ(tipper->spine[1], SbVec3f(-1.5f, 0.2f, 0));
    SoGetBoundingBoxAction box{SbViewportRegion(100, 100)};
    box.apply(tipper);
    EXPECT_FALSE(box.getBoundingBox().isEmpty());
    EXPECT_GT(box.getBoundingBox().getMax()[0] - box.getBoundingBox().getMin()[0], 1.0f);
    const std::string text = qbtest::writeChildren(root);
    EXPECT_NE(text.find("spine [ -0.6 0.35 0,"), std::string::npos) << text;
    EXPECT_EQ(resave(text), text);

    // A test run moves the spine; leaving test mode gives it back.
    testMode->setValue(TRUE);
    qbtest::drainSensors();
    static_cast<SoSFFloat *>(SoNode::getByName("Lift")->getField("set_fraction"))->setValue(1.0f);
    for (int i = 0; i < 3; i++)
        qbtest::drainSensors();
    ASSERT_EQ(tipper->spine.getNum(), 3);
    EXPECT_EQ(tipper->spine[2], SbVec3f(0, 3, 0));
    testMode->setValue(FALSE);
    for (int i = 0; i < 3; i++)
        qbtest::drainSensors();
    EXPECT_EQ(qbtest::writeChildren(root), text);
    root->unref();
}

TEST(Writer, SavedWorldsAreIndentedATabForEveryTwoLevels)
{
    const std::string text =
        resave("PROTO P [ field SFColor c 1 0 0 ] { Shape { appearance Appearance { material Material { "
               "diffuseColor IS c } } } }\n"
               "DEF T Transform { children [ Group { children [ P { } Shape { geometry IndexedFaceSet { "
               "coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex [ 0 1 2 -1 ] } } ] } ] }\n"
               "DEF S Script { eventIn SFFloat go field SFNode n USE T }\n");
    ASSERT_NE(text, "<refused>");
    // Eight blanks are always a tab; an odd level adds four blanks after
    // the tabs.
    EXPECT_EQ(text.find("        "), std::string::npos) << text;
    EXPECT_EQ(text.find(" \t"), std::string::npos) << text;
    EXPECT_NE(text.find("\n\t\t\t"), std::string::npos) << text;
    EXPECT_NE(text.find("\n\t    "), std::string::npos) << text;
}

TEST(Writer, WritingLeavesTheSceneUntouched)
{
    const std::string world =
        "PROTO Box2 [ field SFVec3f s 1 1 1 ] { Box { size IS s } }\n"
        "DEF G Group { children [ Shape { appearance Appearance { material Material { } } geometry Box2 { } } ] }\n"
        "Transform { translation 1 0 0 children [ USE G\n"
        "  Switch { whichChoice 0 choice [ Shape { geometry Sphere { } } ] }\n"
        "  LOD { range [ 10 ] level [ USE G, Group { } ] }\n"
        "  Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex [ 0 1 2 ] } }\n"
        "  Shape { geometry ElevationGrid { xDimension 2 zDimension 2 height [ 0 1 0 1 ] } }\n"
        "  Shape { geometry Extrusion { spine [ 0 0 0, 0 1 0 ] } }\n"
        "  DirectionalLight { direction 0 -1 0 }\n"
        "] }\n";
    SoSeparator *root = qbtest::parse("#VRML V2.0 utf8\n" + world);
    ASSERT_NE(root, nullptr);
    qbtest::drainSensors();
    // Any change below the root would reach this sensor at once.
    int changes = 0;
    SoNodeSensor sensor([](void *data, SoSensor *) { ++*static_cast<int *>(data); }, &changes);
    sensor.setPriority(0);
    sensor.attach(root);
    const std::string first = qbtest::writeChildren(root);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(qbtest::writeChildren(root), first);
    EXPECT_EQ(changes, 0);
    sensor.detach();
    root->unref();
}

TEST(Writer, ManyUsesAndDeepNestingSave)
{
    // A group used 4,095 times and groups nested 4,000 deep are written
    // once each in full, every other use as USE.
    const std::string usesText = resave("DEF G Group { children [ Shape { geometry Box {} } ] }\nGroup { children [\n" +
                                        repeated("Transform { translation 1 0 0 children USE G }\n", 4095) + "] }\n");
    EXPECT_EQ(count(usesText, "USE G\n"), 4095u);
    EXPECT_EQ(count(usesText, "Box {"), 1u);

    const std::string nestedText =
        resave(repeated("Group { children [ ", 4000) + "Shape { geometry Box {} }" + repeated(" ] }", 4000));
    EXPECT_EQ(count(nestedText, "Group {"), 4000u);
    // Deep lines keep the deepest indentation: the text grows with the depth.
    EXPECT_LT(nestedText.size(), 5000000u);
}

TEST(Writer, WorldFileIsHeaderAndNodesStreamedToTheFile)
{
    SoSeparator *root = qbtest::parse("#VRML V2.0 utf8\nDEF A WorldInfo { title \"t\" }\nGroup { children USE A }\n");
    ASSERT_NE(root, nullptr);
    const std::string folder = qbtest::makeTempFolder();
    const std::string path = folder + "/saved.wrl";
    std::vector<SoNode *> nodes{root->getChild(0), root->getChild(1)};
    const char *header = "#VRML V2.0 utf8\r\n\r\n# saved\r\n";
    ASSERT_TRUE(MwRuntime::writeFile(path.c_str(), header, nodes.data(), 2));
    EXPECT_EQ(qbtest::readFile(path), header + qbtest::writeChildren(root));
    // Saved twice, the same DEF and USE.
    ASSERT_TRUE(MwRuntime::writeFile(path.c_str(), header, nodes.data(), 2));
    EXPECT_EQ(qbtest::readFile(path), header + qbtest::writeChildren(root));
    EXPECT_FALSE(MwRuntime::writeFile((folder + "/missing/saved.wrl").c_str(), header, nodes.data(), 2));
    root->unref();
}

TEST(Writer, AFailedSaveLeavesTheOldFileWhole)
{
    SoSeparator *root = qbtest::parse("#VRML V2.0 utf8\nGroup { children [\n" +
                                      repeated("Transform { translation 1 2 3 children Shape { geometry Box {} } }\n", 2000) +
                                      "] }\n");
    ASSERT_NE(root, nullptr);
    SoNode *world = root->getChild(0);
    const std::string folder = qbtest::makeTempFolder();
    const std::string path = folder + "/world.wrl";
    std::ofstream(path) << "#VRML V2.0 utf8\nWorldInfo { }\n";
    ::chmod(path.c_str(), 0640);

    // Files may not grow past 4 KB: the save runs out of room half-way.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    const SbBool ok = MwRuntime::writeFile(path.c_str(), "#VRML V2.0 utf8\n", &world, 1);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(qbtest::readFile(path), "#VRML V2.0 utf8\nWorldInfo { }\n");

    // Saved in full, the file keeps its permissions and no other file stays.
    ASSERT_TRUE(MwRuntime::writeFile(path.c_str(), "#VRML V2.0 utf8\n", &world, 1));
    EXPECT_EQ(qbtest::readFile(path), "#VRML V2.0 utf8\n" + qbtest::write(world));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    root->unref();
}

// Where no new file can be made beside the old one, the save fails and says
// why: the old file is never written over in place. A link that another user
// left in a shared folder is not followed to the file of the user's it names.
TEST(Writer, ASaveNeverWritesOverTheOldFileInPlaceNorThroughAStrangersLink)
{
    SoSeparator *root = qbtest::parse("#VRML V2.0 utf8\nWorldInfo { title \"new\" }\n");
    ASSERT_NE(root, nullptr);
    SoNode *world = root->getChild(0);
    const std::string old = "#VRML V2.0 utf8\nWorldInfo { title \"old\" }\n";

    // A folder the saving user may not write to, holding a file anyone may
    // write. Saved by a user other than root, in a process of its own.
    const std::string locked = qbtest::makeTempFolder();
    const std::string path = locked + "/world.wrl";
    std::ofstream(path) << old;
    ::chmod(path.c_str(), 0666);
    ::chmod(locked.c_str(), 0755);
    const uid_t nobody = 65534;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(3);
        if (::geteuid() != 0)
            ::chmod(locked.c_str(), 0555);
        const SbBool ok = MwRuntime::writeFile(path.c_str(), "#VRML V2.0 utf8\n", &world, 1);
        ::_exit(ok ? 1 : errno == EACCES ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(locked.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved in place; 2: failed for another reason; 3: could not drop rights";
    EXPECT_EQ(qbtest::readFile(path), old);

    // A stranger's link in a folder that is not theirs (as in /tmp).
    const std::string shared = qbtest::makeTempFolder();
    const std::string mine = qbtest::makeTempFolder() + "/mine.wrl";
    std::ofstream(mine) << old;
    const std::string link = shared + "/trap.wrl";
    ASSERT_EQ(::symlink(mine.c_str(), link.c_str()), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::lchown(link.c_str(), nobody, nobody), 0);
        EXPECT_FALSE(MwRuntime::writeFile(link.c_str(), "#VRML V2.0 utf8\n", &world, 1));
        EXPECT_EQ(errno, ELOOP);
        EXPECT_EQ(qbtest::readFile(mine), old);
        ASSERT_EQ(::lchown(link.c_str(), ::geteuid(), ::getegid()), 0);
    }
    // The user's own link is followed: the file it names is saved.
    EXPECT_TRUE(MwRuntime::writeFile(link.c_str(), "#VRML V2.0 utf8\n", &world, 1));
    EXPECT_NE(qbtest::readFile(mine).find("new"), std::string::npos);
    struct stat st {};
    EXPECT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    root->unref();
}

// Label nodes stand where a USE has no target yet: VRML 2.0 has no such
// node, so they are written as nothing, in a list, in a single-node field
// (as NULL) and at the top level, and the saved world reads again.
TEST(Writer, LabelNodesAreWrittenAsNothing)
{
    SoSeparator *root = qbtest::parse("#VRML V2.0 utf8\nGroup { children [ WorldInfo { } ] }\nShape { }\n");
    ASSERT_NE(root, nullptr);
    auto *children = static_cast<SoMFNode *>(root->getChild(0)->getField("children"));
    auto *geometry = static_cast<SoSFNode *>(root->getChild(1)->getField("geometry"));
    ASSERT_TRUE(children && geometry);
    children->set1Value(1, new SoLabel);
    geometry->setValue(new SoLabel);
    const std::string path = qbtest::makeTempFolder() + "/saved.wrl";
    std::vector<SoNode *> nodes{new SoLabel, root->getChild(0), root->getChild(1)};
    nodes[0]->ref();
    ASSERT_TRUE(MwRuntime::writeFile(path.c_str(), "#VRML V2.0 utf8\n", nodes.data(), 3));
    const std::string text = qbtest::readFile(path);
    EXPECT_EQ(text.find("Label"), std::string::npos) << text;
    EXPECT_NE(text.find("WorldInfo"), std::string::npos) << text;
    SoSeparator *again = qbtest::parse(text);
    ASSERT_NE(again, nullptr) << text;
    EXPECT_EQ(again->getNumChildren(), 2);
    again->unref();
    nodes[0]->unref();
    root->unref();
}
