// Every real-world world of the shared corpus: read without a crash; every
// world the reader accepts is written, read again and written again, and the
// two texts must agree (same nodes, DEF names, field values and ROUTEs).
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

// Worlds whose text is known not to come back unchanged, with the reason.
bool isKnownUnstable(const std::string &file)
{
    // A PROTO defined inside a node's body (not at the top level or in a
    // PROTO body) is dropped when the body is read, so its instance is
    // written as "[ ]" once and as "[]" after that.
    return file == "openvrml/tests/vrml97/good/proto-in-proto-default-value.wrl";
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

std::string firstLine(const std::string &text)
{
    return text.substr(0, text.find('\n'));
}

}  // namespace

TEST(Corpus, EveryWorldReadsAndAcceptedWorldsRoundTrip)
{
    const std::vector<std::string> worlds = corpusWorlds();
    if (worlds.empty())
        GTEST_SKIP() << "no corpus at " << QB_CORPUS;
    const std::string saved = MwCurrentFolder::get();
    int accepted = 0;
    std::ostringstream rejected;
    for (const std::string &file : worlds) {
        const std::string folder = qbtest::makeTempFolder();
        MwCurrentFolder::set(folder);
        const std::string path = std::string(QB_CORPUS) + "/" + file;
        if (std::getenv("QB_CORPUS_TRACE"))
            std::fprintf(stderr, "corpus: %s\n", file.c_str());
        SoNode *world = MwRuntime::readFile(path.c_str(), TRUE);
        if (!world) {
            rejected << "  " << file << ": " << firstLine(qbtest::readFile(folder + "/error.log")) << "\n";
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
        if (isKnownUnstable(file))
            continue;
        EXPECT_TRUE(sameWorldText(first, third)) << file << "\n--- first:\n" << first << "\n--- third:\n" << third;
    }
    MwCurrentFolder::set(saved);
    qbtest::clearMessages();
    std::printf("corpus: %d of %zu worlds read; rejected:\n%s", accepted, worlds.size(), rejected.str().c_str());
    EXPECT_GT(accepted, 0);
}
