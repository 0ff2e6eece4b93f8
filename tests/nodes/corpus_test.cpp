// Every real-world world of the shared corpus: read without a crash; the
// worlds refused are exactly those listed below, each with the first thing
// the user is told; every world the reader accepts is written, read again and
// written again, and the two texts must agree (same nodes, DEF names, field
// values and ROUTEs).
#include "core/MwCurrentFolder.h"
#include "core/MwRuntime.h"
#include "core/MwVrmlText.h"
#include "tests/support/QbTest.h"

#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

std::vector<std::string> corpusWorlds()
{
    std::vector<std::string> files;
    std::ifstream index(std::string(QB_CORPUS) + "/INDEX.tsv");
    std::string line;
    std::getline(index, line);   // column names
    while (std::getline(index, line)) {
        const std::string file = line.substr(0, line.find('\t'));
        const size_t dot = file.rfind('.');
        const std::string ext = dot == std::string::npos ? "" : file.substr(dot);
        if (ext == ".wrl" || ext == ".wrz" || ext == ".gz")
            files.push_back(file);
    }
    return files;
}

std::string writeChildren(SoNode *root)
{
    SoSeparator *sep = static_cast<SoSeparator *>(root);
    std::vector<SoNode *> nodes;
    for (int i = 0; i < sep->getNumChildren(); i++)
        nodes.push_back(sep->getChild(i));
    return "#VRML V2.0 utf8\n" + mwWriteVrml(nodes.data(), static_cast<int>(nodes.size()));
}

// Two written worlds agree token by token; numbers may differ in their last
// written digit (rotations pass through a quaternion on every read).
bool sameWorldText(const std::string &a, const std::string &b)
{
    std::istringstream sa(a), sb(b);
    std::string ta, tb;
    while (true) {
        const bool moreA = static_cast<bool>(sa >> ta);
        const bool moreB = static_cast<bool>(sb >> tb);
        if (moreA != moreB)
            return false;
        if (!moreA)
            return true;
        if (ta == tb)
            continue;
        // Trailing commas are part of the token in lists.
        const bool commaA = !ta.empty() && ta.back() == ',';
        const bool commaB = !tb.empty() && tb.back() == ',';
        if (commaA != commaB)
            return false;
        char *endA = nullptr, *endB = nullptr;
        const double x = std::strtod(ta.c_str(), &endA);
        const double y = std::strtod(tb.c_str(), &endB);
        if (endA == ta.c_str() || endB == tb.c_str() || (*endA && *endA != ',') || (*endB && *endB != ','))
            return false;
        const double scale = std::max(1.0, std::max(std::fabs(x), std::fabs(y)));
        if (std::fabs(x - y) > 2e-5 * scale)
            return false;
    }
}

// Reads a written world back and writes it again.
std::string roundTrip(const std::string &text, const std::string &file)
{
    SoNode *again = MwRuntime::readBuffer(text.data(), static_cast<int>(text.size()));
    EXPECT_NE(again, nullptr) << file << " does not read back:\n" << text;
    if (!again)
        return std::string();
    again->ref();
    SoSeparator *root = static_cast<SoSeparator *>(again);
    if (again->getTypeId() != SoSeparator::getClassTypeId()) {
        root = new SoSeparator;
        root->ref();
        root->addChild(again);
        again->unref();
    }
    const std::string written = writeChildren(root);
    root->unref();
    return written;
}

// The line of the first message that says what went wrong, without the
// path of the world.
std::string firstMessage(const std::string &path)
{
    const std::vector<MwMessage> messages = qbtest::messages();
    if (messages.empty())
        return "(no message)";
    std::string text = messages[0].text;
    if (text.rfind("Error Parsing File", 0) == 0 || text.rfind("Error Reading File", 0) == 0)
        text.erase(0, text.find('\n') + 1);
    text = text.substr(0, text.find('\n'));
    if (text.rfind(path, 0) == 0)
        text.erase(0, path.size());
    if (text.rfind(", ", 0) == 0 || text.rfind(": ", 0) == 0)
        text.erase(0, 2);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The worlds refused, with what the user is told. Meant to fail: the "bad"
// and "error_handling" tests, EXTERNPROTO (not supported), fields and nodes
// of later standards or of other toolkits, and Script fields with surplus
// values.
const char *const kRefused[] = {
    "openvrml/models/ExternPROTO.wrl: External Prototype found in file.",
    "openvrml/tests/vrml97/bad/unrecognized-field.wrl: External Prototype found in file.",
    "openvrml/tests/vrml97/bad/unrecognized-node.wrl: line 2: Node type ``UnrecognizedNode'' not recognized.",
    "openvrml/tests/vrml97/good/unimplemented-externproto.wrl: External Prototype found in file.",
    "openvrml/tests/vrml97/good/unrecognized-externproto.wrl: External Prototype found in file.",
    "xj3d/parsetest/error_handling/bad_field_name.wrl: line 9: Unknown field \"apperance\" in Shape",
    "xj3d/parsetest/error_handling/bad_field_name2.wrl: line 11: Unknown field \"diffColor\" in Material",
    "xj3d/parsetest/error_handling/bad_field_value.wrl: line 5: Couldn't read value for field \"translation\" of Transform",
    "xj3d/parsetest/error_handling/import.wrl: line 8: Expected '{'; got 'I'",
    "xj3d/parsetest/error_handling/non_child_root.wrl: line 7: Unknown field \"diffColor\" in Material",
    "xj3d/parsetest/exporter/ep_use.wrl: External Prototype found in file.",
    "xj3d/parsetest/exporter/externproto.wrl: External Prototype found in file.",
    "xj3d/parsetest/exporter/node_allfieldtypes.wrl: line 10: Unknown field \"children\" in Switch",
    "xj3d/parsetest/exporter/script_use.wrl: line 5: Unknown field \"children\" in Switch",
    "xj3d/parsetest/external/externproto.wrl: External Prototype found in file.",
    "xj3d/parsetest/proto/ep-viewp.wrl: External Prototype found in file.",
    "xj3d/parsetest/proto/externproto_inline.wrl: External Prototype found in file.",
    "xj3d/parsetest/proto/externproto_inline_routes.wrl: External Prototype found in file.",
    "xj3d/parsetest/proto/externproto_inline_sensor.wrl: External Prototype found in file.",
    "xj3d/parsetest/vrml97/combo1.wrl: line 11: Node type ``TransformGroup'' not recognized.",
    "xj3d/parsetest/vrml97/combo2.wrl: line 8: Node type ``TransformGroup'' not recognized. (in field \"children\" of Group)",
    "xj3d/parsetest/vrml97/combo3.wrl: line 8: Node type ``TransformGroup'' not recognized. (in field \"children\" of Group)",
    "xj3d/parsetest/vrml97/externproto1.wrl: External Prototype found in file.",
    "xj3d/parsetest/vrml97/externproto2.wrl: External Prototype found in file.",
    "xj3d/parsetest/vrml97/externproto3.wrl: External Prototype found in file.",
    "xj3d/parsetest/vrml97/field1.wrl: line 4: Node type ``TransformGroup'' not recognized.",
    "xj3d/parsetest/vrml97/field2.wrl: line 4: Node type ``TransformGroup'' not recognized.",
    "xj3d/parsetest/vrml97/field3.wrl: line 4: Node type ``TransformGroup'' not recognized.",
    "xj3d/parsetest/vrml97/script2.wrl: line 5: Unknown field \"0\" in Script",
    "xj3d/parsetest/vrml97/script3.wrl: line 5: Unknown field \"0\" in Script",
    "xj3d/parsetest/vrml97/script4.wrl: line 5: Unknown field \"0\" in Script",
    "xj3d/parsetest/vrml97/script5.wrl: line 11: Unknown field \"0\" in Script",
};

std::string asCString(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

TEST(Corpus, EveryWorldReadsAndAcceptedWorldsRoundTrip)
{
    const std::vector<std::string> worlds = corpusWorlds();
    if (worlds.empty())
        GTEST_SKIP() << "no corpus at " << QB_CORPUS;
    const std::string saved = MwCurrentFolder::get();
    int accepted = 0;
    std::string refused, table;
    for (const std::string &file : worlds) {
        const std::string folder = qbtest::makeTempFolder();
        MwCurrentFolder::set(folder);
        const std::string path = std::string(QB_CORPUS) + "/" + file;
        if (std::getenv("QB_CORPUS_TRACE"))
            std::fprintf(stderr, "corpus: %s\n", file.c_str());
        qbtest::clearMessages();
        SoNode *world = MwRuntime::readFile(path.c_str(), TRUE);
        if (!world) {
            const std::string line = file + ": " + firstMessage(path);
            refused += line + "\n";
            table += "    " + asCString(line) + ",\n";
            continue;
        }
        accepted++;
        world->ref();
        const std::string first = writeChildren(world);
        world->unref();

        // Reading moves the lights of a group to its front in reverse order,
        // so their order alternates from one round trip to the next: the
        // text comes back after two.
        const std::string second = roundTrip(first, file);
        const std::string third = roundTrip(second, file);
        EXPECT_TRUE(sameWorldText(first, third)) << file << "\n--- first:\n" << first << "\n--- third:\n" << third;
    }
    MwCurrentFolder::set(saved);
    qbtest::clearMessages();
    std::string expected;
    for (const char *line : kRefused)
        expected += std::string(line) + "\n";
    EXPECT_EQ(refused, expected) << "the refused worlds changed; the table is now:\n" << table;
    std::printf("corpus: %d of %zu worlds read\n", accepted, worlds.size());
    EXPECT_GT(accepted, 0);
}
