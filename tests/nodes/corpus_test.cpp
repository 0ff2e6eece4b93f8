// Every real-world world of the shared corpus: read without a crash; the
// worlds refused are exactly those listed below, each with the first thing
// the user is told. (What the accepted worlds write back is checked by the
// corpus round trip.)
#include "core/MwCurrentFolder.h"
#include "core/MwRuntime.h"
#include "tests/support/QbTest.h"

#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

std::string firstMessage(const std::string &path)
{
    const std::vector<MwMessage> messages = qbtest::messages();
    if (messages.empty())
        return "(no message)";
    // A heading that starts with one of these two phrases takes up a line of its own, and the
    // reason follows below it. If there is no line break, find gives npos, npos + 1 wraps to 0,
    // and nothing is erased.
    std::string text = messages[0].text;
    if (text.rfind("Error Parsing File", 0) == 0 || text.rfind("Error Reading File", 0) == 0)
        text.erase(0, text.find('\n') + 1);
    // Keeps the first remaining line only. Without a line break, npos as the length keeps the
    // whole text.
    text = text.substr(0, text.find('\n'));
    // The path includes the corpus folder, which differs between machines; left in, it would make
    // the table fail elsewhere.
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
    "xj3d/parsetest/vrml97/combo1.wrl: line 10: Node type ``TransformGroup'' not recognized.",
    "xj3d/parsetest/vrml97/combo2.wrl: line 7: Node type ``TransformGroup'' not recognized. (in field \"children\" of Group)",
    "xj3d/parsetest/vrml97/combo3.wrl: line 7: Node type ``TransformGroup'' not recognized. (in field \"children\" of Group)",
    "xj3d/parsetest/vrml97/externproto1.wrl: External Prototype found in file.",
    "xj3d/parsetest/vrml97/externproto2.wrl: External Prototype found in file.",
    "xj3d/parsetest/vrml97/externproto3.wrl: External Prototype found in file.",
    "xj3d/parsetest/vrml97/field1.wrl: line 3: Node type ``TransformGroup'' not recognized.",
    "xj3d/parsetest/vrml97/field2.wrl: line 3: Node type ``TransformGroup'' not recognized.",
    "xj3d/parsetest/vrml97/field3.wrl: line 3: Node type ``TransformGroup'' not recognized.",
    "xj3d/parsetest/vrml97/script2.wrl: line 5: Unknown field \"0\" in Script",
    "xj3d/parsetest/vrml97/script3.wrl: line 5: Unknown field \"0\" in Script",
    "xj3d/parsetest/vrml97/script4.wrl: line 5: Unknown field \"0\" in Script",
    "xj3d/parsetest/vrml97/script5.wrl: line 11: Unknown field \"0\" in Script",
};

// Quotes one result line as a C++ literal, so that the table printed on failure can be pasted into
// kRefused. For example, field "0" comes out as field \"0\". Line breaks are not escaped, which is
// enough because firstMessage returns a single line.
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

// Reads the worlds one after another and joins the refusals into one text, which must equal the
// joined kRefused. The order counts as well: entries of kRefused must stand in the order in which
// corpusWorlds returns the files.
TEST(Corpus, EveryWorldReadsOrIsRefusedAsListed)
{
    const std::vector<std::string> worlds = qbtest::corpusWorlds();
    if (worlds.empty())
        return;   // failed: no corpus
    // The current folder is shared by the whole process, so it is put back after the loop for the
    // tests that follow.
    const std::string saved = MwCurrentFolder::get();
    int accepted = 0;
    std::string refused, table;
    for (const std::string &file : worlds) {
        const std::string folder = qbtest::makeTempFolder();
        MwCurrentFolder::set(folder);
        const std::string path = qbtest::corpusFolder() + "/" + file;
        // Printed before the read, so that after a crash the last name on stderr is the world that
        // caused it.
        if (std::getenv("QB_CORPUS_TRACE"))
            std::fprintf(stderr, "corpus: %s\n", file.c_str());
        // Without this, firstMessage could report a message left over from an earlier world.
        qbtest::clearMessages();
        SoNode *world = MwRuntime::readFile(path.c_str(), TRUE);
        if (!world) {
            const std::string line = file + ": " + firstMessage(path);
            refused += line + "\n";
            // Built alongside the plain text, in the source form of kRefused, and shown only if
            // the comparison fails.
            table += "    " + asCString(line) + ",\n";
            continue;
        }
        accepted++;
        // Taking and dropping a reference frees a world that nobody else holds, so taking the
        // world down is exercised too and memory does not pile up over the corpus.
        world->ref();
        world->unref();
    }
    MwCurrentFolder::set(saved);
    qbtest::clearMessages();
    std::string expected;
    for (const char *line : kRefused)
        expected += std::string(line) + "\n";
    // A single comparison catches a newly refused world, a newly accepted one and a changed
    // message alike.
    EXPECT_EQ(refused, expected) << "the refused worlds changed; the table is now:\n" << table;
    std::printf("corpus: %d of %zu worlds read\n", accepted, worlds.size());
    EXPECT_GT(accepted, 0);
}
