#pragma once
// Which pairs of bodies touch after each step, and which began or stopped touching since the step
// before. Pairs are two body ids packed in 64 bits; the sorted lists of two steps are merged, so a
// step costs a sort of its touching pairs and no allocation once the lists have grown.
#include <cstdint>
#include <vector>

namespace barrage {

class ContactPairs {
public:
    static std::uint64_t pack(std::uint32_t a, std::uint32_t b) {
        return a < b ? (std::uint64_t{a} << 32 | b) : (std::uint64_t{b} << 32 | a);
    }
    static std::uint32_t first(std::uint64_t pair) { return static_cast<std::uint32_t>(pair >> 32); }
    static std::uint32_t second(std::uint64_t pair) { return static_cast<std::uint32_t>(pair); }

    // The current pairs become the previous ones; pairs of bodies flagged in `removed` (indexed by
    // id) are forgotten, so a removed body never ends a contact and a reused id starts afresh.
    void beginStep(const std::vector<std::uint8_t>* removed);
    void add(std::uint32_t a, std::uint32_t b) {
        if (a != b) current_.push_back(pack(a, b));
    }
    // Sorts the current pairs and fills began() and ended().
    void finishStep();

    const std::vector<std::uint64_t>& began() const { return began_; }
    const std::vector<std::uint64_t>& ended() const { return ended_; }

private:
    std::vector<std::uint64_t> previous_, current_, began_, ended_;
};

}  // namespace barrage
