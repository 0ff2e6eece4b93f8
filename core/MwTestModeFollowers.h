// One sensor on the global "MwTestMode" field serves every node of a kind
// that follows the test mode, in the order they joined. A sensor each would
// make the global field's list of auditors as long as the world has such
// nodes, and each one's detach from it would cost the whole list.
#pragma once

#include <Inventor/fields/SoSFBool.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <cstddef>
#include <vector>

// A follower's place in its kind's list: each follower holds one, so that
// joining and leaving take neither a search nor an allocation of their own.
struct MwTestModeSlot {
    static constexpr size_t kNone = static_cast<size_t>(-1);
    size_t at = kNone;
};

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
    void join(Follower *follower, MwTestModeSlot &slot, SoSFBool *testMode)
    {
        if (!testMode || slot.at != MwTestModeSlot::kNone)
            return;
        if (!sensor) {
            sensor = new SoFieldSensor(&MwTestModeFollowers::changed, this);
            sensor->attach(testMode);
        }
        slot.at = members.size();
        members.push_back({follower, &slot});
    }
    void leave(MwTestModeSlot &slot)
    {
        if (slot.at == MwTestModeSlot::kNone || slot.at >= members.size() || members[slot.at].slot != &slot)
            return;
        members[slot.at] = Member();
        slot.at = MwTestModeSlot::kNone;
        ++gaps;
        compactIfSparse();
    }
    size_t size() const { return members.size() - gaps; }

private:
    struct Member {
        Follower *follower = nullptr;
        MwTestModeSlot *slot = nullptr;
    };

    // Closes the gaps the leavers left once they are most of the list (not
    // while the members are being called: their places must hold).
    void compactIfSparse()
    {
        if (calling || gaps < 64 || gaps * 2 < members.size())
            return;
        size_t kept = 0;
        for (const Member &m : members)
            if (m.follower) {
                m.slot->at = kept;
                members[kept++] = m;
            }
        members.resize(kept);
        gaps = 0;
    }

    static void changed(void *data, SoSensor *)
    {
        auto *f = static_cast<MwTestModeFollowers *>(data);
        // Those who join now are not called; one that an earlier one's
        // change let go is no longer listed.
        const size_t count = f->members.size();
        f->calling++;
        for (size_t i = 0; i < count; i++)
            if (Follower *follower = f->members[i].follower)
                Follower::testModeChangedCB(follower, nullptr);
        f->calling--;
        f->compactIfSparse();
    }

    std::vector<Member> members;
    size_t gaps = 0;
    int calling = 0;
    SoFieldSensor *sensor = nullptr;
};
