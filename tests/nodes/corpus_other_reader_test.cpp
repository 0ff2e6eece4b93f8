// Every world of the shared corpus that reads is saved without edits, and
// the scene library's own VRML 2.0 reader (in a process of its own, with
// none of our classes) reads source and copy: both must hold the same
// nodes, DEF names, ROUTEs and field values. What another browser makes of
// the saved file is what it made of the world.
#include "tests/nodes/CorpusWorlds.h"
#include "tests/nodes/OtherReader.h"
#include "tests/support/QbTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Worlds whose saved copy is known to read differently, with the reason. A
// listed world that comes back the same fails the test, so that the entry goes.
const std::map<std::string, std::string> &knownToDiffer()
{
    static const std::map<std::string, std::string> worlds = {
        {"xj3d/parsetest/events/empty_timesensor.wrl",
         "the key framer names an unnamed TimeSensor after its animation group"},
    };
    return worlds;
}

}  // namespace

TEST(CorpusOtherReader, SavedWorldMeansWhatTheSourceMeant)
{
    const std::string folder = qbtest::makeTempFolder();
    std::vector<std::pair<std::string, std::string>> pairs;
    const bool haveCorpus = corpus::forEachWorld([&] { return folder; }, [&](const std::string &file, SoNode *world) {
        const std::string copy = folder + "/" + std::to_string(pairs.size()) + ".wrl";
        std::ofstream(copy, std::ios::binary) << "#VRML V2.0 utf8\n" << qbtest::writeChildren(world);
        pairs.emplace_back(qbtest::corpusFolder() + "/" + file, copy);
    });
    if (!haveCorpus)
        return;   // failed: no corpus

    const std::vector<std::string> verdicts = otherreader::compareAll(folder, pairs);
    ASSERT_EQ(verdicts.size(), pairs.size()) << "the checker " << QB_VRML_CHECK << " stopped early";
    int same = 0, skipped = 0;
    for (size_t i = 0; i < verdicts.size(); i++) {
        const std::string &v = verdicts[i];
        const std::string file = pairs[i].first.substr(qbtest::corpusFolder().size() + 1);
        const auto known = knownToDiffer().find(file);
        if (v.rfind("SKIP ", 0) == 0) {
            skipped++;
        } else if (known != knownToDiffer().end()) {
            EXPECT_NE(v.rfind("SAME ", 0), 0u) << file << " now reads the same: take it off the list ("
                                                << known->second << ")";
        } else if (v.rfind("SAME ", 0) == 0) {
            same++;
        } else {
            ADD_FAILURE() << v;
        }
    }
    std::printf("corpus: %d worlds mean the same after a save, %d not read by the other reader\n", same, skipped);
    EXPECT_GT(same, 0);
}
