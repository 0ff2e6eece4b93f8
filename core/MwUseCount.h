// How many nodes a world stands for once every USE is counted where it is
// used: a few nested USEs can make a small file stand for billions of
// shapes, which no drawing or search of the world would finish.
#pragma once

#include <cstdint>
#include <memory>

class SoNode;

// The most nodes a world file may stand for ("16,777,216" in the refusal).
constexpr uint64_t kMwMaxNodeUses = uint64_t(1) << 24;

class MwUseCount {
public:
    explicit MwUseCount(uint64_t limit);
    ~MwUseCount();
    MwUseCount(const MwUseCount &) = delete;
    MwUseCount &operator=(const MwUseCount &) = delete;

    // Adds the nodes under `node` (itself included), a shared node once for
    // every place it is used, and returns the total so far, up to limit + 1.
    // A shared node is counted through once: what it stands for is kept.
    // (The reader adds the node of every USE: the nodes of a text itself
    // are bounded by its length.)
    uint64_t add(SoNode *node);
    bool over() const;

private:
    struct Known;
    std::unique_ptr<Known> known_;
    uint64_t limit_;
    uint64_t total_ = 0;
};
