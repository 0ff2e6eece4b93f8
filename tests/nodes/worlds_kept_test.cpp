// A world read and saved without edits keeps what it said: a node read
// without a field holds VRML's default for it, and every value the world
// gave comes back from the saved file, for our reader and for the scene
// library's own VRML 2.0 reader.
#include "core/MwRuntime.h"
#include "nodes/MwElevationGrid.h"
#include "nodes/MwExtrusion.h"
#include "tests/nodes/CorpusWorlds.h"
#include "tests/nodes/OtherReader.h"
#include "tests/support/QbTest.h"

#include <Inventor/SbName.h>
#include <Inventor/SoType.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/fields/SoField.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/lists/SoFieldList.h>
#include <Inventor/lists/SoPathList.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Bare VRML names, used in three ways: as text for our reader, behind the prefix VRML to find the
// library's class (Box gives VRMLBox), and in DEF names. A name added here needs a library class
// that can be created, or the defaults test stops at it.
const char *const kNodes[] = {
    "Anchor", "Appearance", "AudioClip", "Background", "Billboard", "Box", "Collision", "Color",
    "ColorInterpolator", "Cone", "Coordinate", "CoordinateInterpolator", "Cylinder", "CylinderSensor",
    "DirectionalLight", "ElevationGrid", "Extrusion", "Fog", "FontStyle", "Group", "ImageTexture",
    "IndexedFaceSet", "IndexedLineSet", "Inline", "LOD", "Material", "MovieTexture", "NavigationInfo",
    "Normal", "NormalInterpolator", "OrientationInterpolator", "PixelTexture", "PlaneSensor", "PointLight",
    "PointSet", "PositionInterpolator", "ProximitySensor", "ScalarInterpolator", "Script", "Shape", "Sound",
    "Sphere", "SphereSensor", "SpotLight", "Switch", "Text", "TextureCoordinate", "TextureTransform",
    "TimeSensor", "TouchSensor", "Transform", "Viewpoint", "VisibilitySensor", "WorldInfo"};

// A field's value as words, numbers within a small tolerance compared.
std::vector<std::string> words(SoField *f)
{
    SbString text;
    f->get(text);
    std::string t = text.getString();
    // Separators become blanks, so just the values and their order count: [ 1 1, 2 2 ] and 1 1 2 2
    // both give the words 1, 1, 2, 2. An empty list gives no word at all.
    for (char &c : t)
        if (c == ',' || c == '[' || c == ']')
            c = ' ';
    std::istringstream in(t);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

bool sameValue(SoField *a, SoField *b)
{
    const std::vector<std::string> x = words(a), y = words(b);
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); i++) {
        if (x[i] == y[i])
            continue;
        // strtod() stops at the first character it cannot use, so TRUE against FALSE leaves ex at
        // the T and counts as a difference.
        char *ex = nullptr, *ey = nullptr;
        const double u = std::strtod(x[i].c_str(), &ex), v = std::strtod(y[i].c_str(), &ey);
        if (*ex || *ey || std::fabs(u - v) > 1e-5 * std::max(std::fabs(u), std::fabs(v)) + 1e-6)
            return false;
    }
    return true;
}

// The value of such a field is a nested node, which differences() leaves out; it is compared when
// its own type is searched for.
bool holdsNodes(const SoField *f)
{
    return f->isOfType(SoSFNode::getClassTypeId()) || f->isOfType(SoMFNode::getClassTypeId());
}

// "node.field" of every value field where two nodes of the same class differ.
std::vector<std::string> differences(SoNode *a, SoNode *b, const std::string &where)
{
    std::vector<std::string> out;
    SoFieldList fields;
    // The fields of a decide what is looked at. One that b lacks is passed over without a report,
    // and so are events, which hold no value to keep.
    a->getFields(fields);
    for (int i = 0; i < fields.getLength(); i++) {
        SbName name;
        a->getFieldName(fields[i], name);
        // Looked up by name, since a and b may come from different classes, ours and the
        // library's.
        SoField *other = b->getField(name);
        if (!other || holdsNodes(fields[i]) || other->getFieldType() == SoField::EVENTIN_FIELD ||
            other->getFieldType() == SoField::EVENTOUT_FIELD)
            continue;
        if (!sameValue(fields[i], other))
            out.push_back(where + "." + name.getString());
    }
    return out;
}

std::string writeFile(const std::string &folder, const std::string &name, const std::string &text)
{
    const std::string path = folder + "/" + name;
    // The unnamed stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Every node of our `type` in a world, in order.
std::vector<SoNode *> nodesOfType(SoNode *root, SoType type)
{
    SoSearchAction search;
    search.setType(type);
    search.setInterest(SoSearchAction::ALL);
    // Reaches nodes that a normal traversal skips, such as the unselected children of a Switch.
    search.setSearchingAll(TRUE);
    search.apply(root);
    std::vector<SoNode *> out;
    const SoPathList &paths = search.getPaths();
    // The pointers carry no reference of their own, so they last as long as the caller holds root.
    for (int i = 0; i < paths.getLength(); i++)
        out.push_back(paths[i]->getTail());
    return out;
}

}  // namespace

// A fresh instance of the library's class serves as the measure of VRML's defaults, and the
// differences found have to be exactly the keys of allowed.
TEST(WorldsKept, NodeReadWithoutFieldsHoldsVrmlsDefaults)
{
    // Fields whose value here is not the library class's default, and why.
    // An entry that no longer differs fails, so that it goes.
    const char *const libraryDiffers = "the library's class differs from VRML's default here";
    const char *const oneEmptyString = "one empty string: nothing to load or show, and not written";
    // VRML's default for these fields is an empty list. words() makes one word of a single 0 or -1
    // and none of an empty list, so the two differ in length.
    const char *const noIndex = "one 0 or -1: no face and no index of their own, not written, not sent";
    const char *const keyFramer = "left: the key framer builds on these start keys, though they are sent";
    // The keys have to match what differences() builds: node name, dot, field name. The texts
    // beside them are for the reader; no check uses them.
    const std::map<std::string, const char *> allowed = {
        {"Extrusion.crossSection", "the closed square is held without its repeated first point"},
        {"Background.skyColor", libraryDiffers},
        {"Billboard.axisOfRotation", libraryDiffers},
        {"Viewpoint.position", libraryDiffers},
        {"SphereSensor.offset", "no turn, about another axis"},
        {"SpotLight.beamWidth", "a beam wider than cutOffAngle plays no part"},
        {"Anchor.url", oneEmptyString},
        {"AudioClip.url", oneEmptyString},
        {"Background.backUrl", oneEmptyString},
        {"Background.bottomUrl", oneEmptyString},
        {"Background.frontUrl", oneEmptyString},
        {"Background.leftUrl", oneEmptyString},
        {"Background.rightUrl", oneEmptyString},
        {"Background.topUrl", oneEmptyString},
        {"ImageTexture.url", oneEmptyString},
        {"Inline.url", oneEmptyString},
        {"MovieTexture.url", oneEmptyString},
        {"Script.url", oneEmptyString},
        {"Text.string", oneEmptyString},
        {"WorldInfo.info", oneEmptyString},
        {"Text.length", "one 0: every string at its own length"},
        {"IndexedFaceSet.coordIndex", noIndex},
        {"IndexedFaceSet.colorIndex", noIndex},
        {"IndexedFaceSet.normalIndex", noIndex},
        {"IndexedFaceSet.texCoordIndex", noIndex},
        {"IndexedLineSet.coordIndex", noIndex},
        {"IndexedLineSet.colorIndex", noIndex},
        {"Color.color", "left: one grey colour, which the editors' new colour nodes build on"},
        {"ColorInterpolator.key", keyFramer}, {"ColorInterpolator.keyValue", keyFramer},
        {"CoordinateInterpolator.key", keyFramer}, {"CoordinateInterpolator.keyValue", keyFramer},
        {"NormalInterpolator.key", keyFramer}, {"NormalInterpolator.keyValue", keyFramer},
        {"OrientationInterpolator.key", keyFramer}, {"OrientationInterpolator.keyValue", keyFramer},
        {"PositionInterpolator.key", keyFramer}, {"PositionInterpolator.keyValue", keyFramer},
        {"ScalarInterpolator.key", keyFramer}, {"ScalarInterpolator.keyValue", keyFramer},
    };
    // Takes in the allowed differences too, because the loop at the end looks up each entry of
    // allowed here.
    std::set<std::string> found;
    for (const char *name : kNodes) {
        // unref() ends the loop without a ref() here, so parseOne() has to hand over a node that
        // is already referenced.
        SoNode *ours = qbtest::parseOne(std::string(name) + " { }");
        ASSERT_NE(ours, nullptr) << name;
        // An unknown name gives the bad type, for which canCreateInstance() is false, so the test
        // stops before it would use a null instance.
        const SoType libraryType = SoType::fromName(SbName((std::string("VRML") + name).c_str()));
        ASSERT_TRUE(libraryType.canCreateInstance()) << name;
        SoNode *library = static_cast<SoNode *>(libraryType.createInstance());
        library->ref();
        for (const std::string &field : differences(ours, library, name)) {
            found.insert(field);
            if (allowed.count(field))
                continue;
            SbString value, lib;
            // Gets crossSection back out of Extrusion.crossSection. Both nodes have the field, as
            // differences() reports no name that one of them lacks.
            const SbName fieldName(field.substr(field.find('.') + 1).c_str());
            ours->getField(fieldName)->get(value);
            library->getField(fieldName)->get(lib);
            ADD_FAILURE() << field << " holds " << value.getString() << " | the library's " << lib.getString();
        }
        library->unref();
        ours->unref();
    }
    for (const auto &entry : allowed)
        EXPECT_TRUE(found.count(entry.first)) << entry.first << " now holds VRML's default: take it off the list";
}

namespace {

// Saves each world without edits and checks that the saved file gives back
// the same values: our reader (every node of `kinds`, field by field, source
// against copy) and the library's reader (through the checker). Worlds are
// given as text or, starting with '/', as a file.
void expectKept(const std::vector<std::string> &worlds, const std::vector<SoType> &kinds)
{
    const std::string folder = qbtest::makeTempFolder();
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string &world : worlds) {
        // Files are numbered by pairs, not by worlds: a refused corpus world adds no pair, and its
        // number goes to the next one.
        const std::string n = std::to_string(pairs.size());
        const std::string source =
            world[0] == '/' ? world : writeFile(folder, "source" + n + ".wrl", "#VRML V2.0 utf8\n" + world + "\n");
        SoNode *read = MwRuntime::readFile(source.c_str(), TRUE);
        // A refusal is accepted for a corpus file alone; a world given as text has to be readable.
        if (!read && world[0] == '/')
            continue;   // a corpus world our reader refuses
        ASSERT_NE(read, nullptr) << world;
        read->ref();
        // Queued sensor work runs before the world is written, so a change it makes to the scene
        // gets into the copy and shows when the checker sets that against the source file.
        qbtest::drainSensors();
        const std::string copy = writeFile(folder, "copy" + n + ".wrl", "#VRML V2.0 utf8\n" + qbtest::writeChildren(read));
        SoNode *again = MwRuntime::readFile(copy.c_str(), TRUE);
        ASSERT_NE(again, nullptr) << world;
        again->ref();
        qbtest::drainSensors();
        // Nodes are paired by their place in search order, so the counts have to agree before
        // after[i] may be read.
        for (const SoType &kind : kinds) {
            const std::vector<SoNode *> before = nodesOfType(read, kind), after = nodesOfType(again, kind);
            ASSERT_EQ(before.size(), after.size()) << world;
            for (size_t i = 0; i < before.size(); i++)
                for (const std::string &field : differences(before[i], after[i], kind.getName().getString()))
                    ADD_FAILURE() << world << ": " << field << " changed";
        }
        again->unref();
        read->unref();
        pairs.emplace_back(source, copy);
    }
    qbtest::clearMessages();
    const std::vector<std::string> verdicts = otherreader::compareAll(folder, pairs);
    // Without this, pairs that got no verdict would slip past the loop below.
    ASSERT_EQ(verdicts.size(), pairs.size()) << "the checker " << QB_VRML_CHECK << " stopped early";
    // rfind() from position 0 can match at the very start alone, so a verdict with SAME further on
    // still fails.
    for (size_t i = 0; i < verdicts.size(); i++)
        EXPECT_EQ(verdicts[i].rfind("SAME ", 0), 0u) << verdicts[i];
}

}  // namespace

TEST(WorldsKept, NodeWithoutFieldsIsSavedAsRead)
{
    std::vector<std::string> worlds;
    // Named: the key framer names an unnamed TimeSensor.
    for (const char *name : kNodes)
        worlds.push_back(std::string("DEF N") + name + " " + name + " { }");
    // With no kinds given, the field by field comparison is left out, and each world, such as DEF
    // NBox Box { }, is judged by the library's reader.
    expectKept(worlds, {});
}

TEST(WorldsKept, ExtrusionsAndGridsAreSavedAsRead)
{
    // Several of these have lists whose lengths do not fit each other: two scales for a spine of
    // four points, three for a spine of two, three heights where the grid has 3 * 2 = 6 points.
    std::vector<std::string> worlds = {
        "Shape { geometry Extrusion { } }",
        "Shape { geometry ElevationGrid { } }",
        // A half-pipe: the open cross-section stays open.
        "Shape { geometry Extrusion { crossSection [ 1 0, 0 1, -1 0 ] spine [ 0 0 0, 0 1 0, 0 2 0 ] "
        "scale 0.5 0.5 orientation 0 1 0 0.3 } }",
        // Scale and orientation shorter than the spine, and longer.
        "Shape { geometry Extrusion { spine [ 0 0 0, 1 1 0, 2 1 0, 3 0 0 ] scale [ 1 1, 2 2 ] "
        "orientation [ 1 0 0 0.5, 0 0 1 0.25 ] } }",
        "Shape { geometry Extrusion { spine [ 0 0 0, 0 1 0 ] scale [ 1 1, 2 2, 3 3 ] } }",
        "Shape { geometry Extrusion { crossSection [ 0 0, 1 0, 1 1, 0 0 ] beginCap FALSE creaseAngle 0.7 } }",
        // A grid with fewer heights than points, and one without spacing.
        "Shape { geometry ElevationGrid { xDimension 3 zDimension 2 height [ 1 2 3 ] } }",
        "Shape { geometry ElevationGrid { xDimension 2 zDimension 2 height [ 0 1 1 0 ] } }",
    };
    // The worlds of the corpus that hold extrusions or grids.
    for (const std::string &file : qbtest::corpusWorlds()) {
        // QB_CORPUS has to be an absolute path, since expectKept() tells a file from text by the
        // leading '/'.
        const std::string path = std::string(QB_CORPUS) + "/" + file;
        const std::string text = qbtest::readFile(path);
        // This search may also hit a comment or a name; such a world has no node of the two kinds
        // to compare but still goes to the checker.
        if (text.find("Extrusion") != std::string::npos || text.find("ElevationGrid") != std::string::npos)
            worlds.push_back(path);
    }
    expectKept(worlds, {MwExtrusion::getClassTypeId(), MwElevationGrid::getClassTypeId()});
}

TEST(WorldsKept, InsertedExtrusionAndGridTakeTheEditorsStartValues)
{
    MwExtrusion *e = new MwExtrusion;
    // A new node starts without a reference; ref() holds it while it is written, and the closing
    // unref() deletes it.
    e->ref();
    // The text expected below closes the cross-section by repeating 1 1 at its end. Orientation
    // and scale get one entry for each of the two spine points, where VRML's defaults have a
    // single one.
    e->setStartValues();
    EXPECT_EQ(qbtest::flat(qbtest::write(e)),
              "Extrusion { beginCap TRUE endCap TRUE ccw TRUE convex TRUE creaseAngle 0 solid TRUE "
              "crossSection [ 1 1, 1 -1, -1 -1, -1 1, 1 1 ] orientation [ 0 0 1 0, 0 0 1 0 ] "
              "scale [ 1 1, 1 1 ] spine [ 0 0 0, 0 1 0 ] }");
    e->unref();
    MwElevationGrid *g = new MwElevationGrid;
    g->ref();
    g->setStartValues();
    EXPECT_EQ(g->xDimension.getValue(), 10);
    EXPECT_EQ(g->zDimension.getValue(), 10);
    // One height for each of the 10 * 10 grid points.
    EXPECT_EQ(g->height.getNum(), 100);
    const std::string text = qbtest::flat(qbtest::write(g));
    // The comparison ends at the opening bracket, so the heights themselves are not pinned here.
    EXPECT_NE(text.find("xDimension 10 xSpacing 1 zDimension 10 zSpacing 1 height ["), std::string::npos) << text;
    g->unref();
}
