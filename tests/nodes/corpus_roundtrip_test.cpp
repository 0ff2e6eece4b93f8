// Every world of the shared corpus that reads: after one save, a second open
// and save gives the same bytes, and the world read back has the same nodes,
// DEF names and ROUTEs as the world first read. Worlds the reader refuses
// are skipped here (the reading test lists them).
#include "core/MwDataLink.h"
#include "core/MwRoute.h"
#include "core/MwRuntime.h"
#include "core/MwVrmlText.h"
#include "tests/nodes/CorpusWorlds.h"
#include "tests/support/QbTest.h"

#include <Inventor/lists/SbPList.h>
#include <Inventor/nodes/SoGroup.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace {

// Worlds known not to come back unchanged yet, with the reason. A listed
// world that round-trips fails the test, so that the entry goes.
const std::map<std::string, std::string> &knownToChange()
{
    static const std::map<std::string, std::string> worlds = {};
    return worlds;
}

// What a world holds, independent of how it is written: every distinct node
// with its VRML type and DEF name, and every ROUTE by its four names.
struct Contents {
    std::multiset<std::string> nodes;
    std::multiset<std::string> routes;
};

Contents contentsOf(SoNode *world)
{
    SbPList all;
    SoGroup *root = static_cast<SoGroup *>(world);
    for (int i = 0; i < root->getNumChildren(); i++)
        if (MwDataLink *link = MwRuntime::getDataLink(root->getChild(i)))
            link->collectNodes(all);
    Contents c;
    std::set<const SoNode *> seen;
    for (int i = 0; i < all.getLength(); i++) {
        const SoNode *n = static_cast<const SoNode *>(all[i]);
        if (!seen.insert(n).second)
            continue;
        if (MwRuntime::isRoute(n)) {
            const MwRoute *r = static_cast<const MwRoute *>(n);
            c.routes.insert(std::string(r->getFromNodeName().getString()) + "." + r->getFromFieldName().getString() +
                            " TO " + r->getToNodeName().getString() + "." + r->getToFieldName().getString());
            continue;
        }
        const char *type = MwRuntime::vrmlNameOf(n->getTypeId());
        c.nodes.insert(std::string(type ? type : n->getTypeId().getName().getString()) + " " +
                       n->getName().getString());
    }
    return c;
}

// The first line where two texts differ, with its number, for the message.
std::string firstDifference(const std::string &a, const std::string &b)
{
    std::istringstream sa(a), sb(b);
    std::string la, lb;
    for (int line = 1;; line++) {
        const bool moreA = static_cast<bool>(std::getline(sa, la));
        const bool moreB = static_cast<bool>(std::getline(sb, lb));
        if (!moreA && !moreB)
            return "the same";
        if (la != lb || moreA != moreB)
            return "line " + std::to_string(line) + ":\n  " + (moreA ? la : "<end>") + "\n  " + (moreB ? lb : "<end>");
    }
}

std::string listed(const std::multiset<std::string> &items)
{
    std::string text;
    for (const std::string &s : items)
        text += "  " + s + "\n";
    return text;
}

}  // namespace

TEST(CorpusRoundTrip, OneSaveIsWhatEveryLaterSaveWrites)
{
    std::string folder;
    int roundTrips = 0;
    const bool haveCorpus = corpus::forEachWorld(
        [&] { return folder = qbtest::makeTempFolder(); },
        [&](const std::string &file, SoNode *world) {
            const std::string first = qbtest::writeChildren(world);
            const Contents read = contentsOf(world);

            // The saved world is opened from its own folder, as the user would.
            const std::string copy = folder + "/saved.wrl";
            std::ofstream(copy, std::ios::binary) << "#VRML V2.0 utf8\n" << first;
            SoNode *again = MwRuntime::readFile(copy.c_str(), TRUE);
            EXPECT_NE(again, nullptr) << file << ": the saved world does not read back";
            if (!again)
                return;
            again->ref();
            qbtest::drainSensors();
            const std::string second = qbtest::writeChildren(again);
            const Contents reread = contentsOf(again);
            const auto known = knownToChange().find(file);
            if (known != knownToChange().end()) {
                EXPECT_NE(first, second) << file << " now round-trips: take it off the list (" << known->second << ")";
            } else {
                EXPECT_TRUE(first == second) << file << ": the second save differs at " << firstDifference(first, second);
                EXPECT_TRUE(read.nodes == reread.nodes)
                    << file << ": nodes differ\n" << firstDifference(listed(read.nodes), listed(reread.nodes));
                EXPECT_TRUE(read.routes == reread.routes)
                    << file << ": ROUTEs differ\n" << firstDifference(listed(read.routes), listed(reread.routes));
                roundTrips++;
            }
            again->unref();
        });
    if (!haveCorpus)
        return;   // failed: no corpus
    std::printf("corpus: %d worlds round-trip after one save\n", roundTrips);
    EXPECT_GT(roundTrips, 0);
}
