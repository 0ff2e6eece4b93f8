// One sensor on the global "MwTestMode" field serves every node of a kind
// that follows the test mode, in the order they joined. A sensor each would
// make the global field's list of auditors as long as the world has such
// nodes, and each one's detach from it would cost the whole list.
#pragma once

#include <Inventor/fields/SoSFBool.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

// `Follower::testModeChangedCB(void *follower, SoSensor *)` is called for
// each member when the test mode changes.
template <class Follower>
class MwTestModeFollowers {
public:
    // The one list of a kind; it lives to the end of the program.
    static MwTestModeFollowers &of()
    {
        static auto *f = new MwTestModeFollowers;
        return *f;
    }
    // Joins once; `testMode` is the global field.
    void join(Follower *follower, SoSFBool *testMode)
    {
        if (!testMode || keys.count(follower))
            return;
        if (!sensor) {
            sensor = new SoFieldSensor(&MwTestModeFollowers::changed, this);
            sensor->attach(testMode);
        }
        const uint64_t key = next++;
        keys.emplace(follower, key);
        members.emplace(key, follower);
    }
    void leave(const Follower *follower)
    {
        auto it = keys.find(follower);
        if (it == keys.end())
            return;
        members.erase(it->second);
        keys.erase(it);
    }

private:
    static void changed(void *data, SoSensor *)
    {
        auto *f = static_cast<MwTestModeFollowers *>(data);
        std::vector<uint64_t> order;
        order.reserve(f->members.size());
        for (const auto &m : f->members)
            order.push_back(m.first);
        // A member that an earlier one's change let go is no longer listed.
        for (uint64_t key : order) {
            auto it = f->members.find(key);
            if (it != f->members.end())
                Follower::testModeChangedCB(it->second, nullptr);
        }
    }

    std::map<uint64_t, Follower *> members;
    std::unordered_map<const Follower *, uint64_t> keys;
    uint64_t next = 0;
    SoFieldSensor *sensor = nullptr;
};
