/*
 * Tells began from ended contacts by merging the sorted pairs of two steps; each step runs
 * beginStep(), the add() calls, then finishStep(), whose sorted result is the next step's
 * previous_.
 */
#include "engine/physics/contact_pairs.h"

#include <algorithm>

namespace barrage {

void ContactPairs::beginStep(const std::vector<std::uint8_t>* removed) {
    previous_.swap(current_);
    current_.clear();
    if (removed) {
        auto gone = [&](std::uint64_t p) { return (*removed)[first(p)] || (*removed)[second(p)]; };
        // remove_if keeps the order of what stays, which the merge in finishStep() needs.
        previous_.erase(std::remove_if(previous_.begin(), previous_.end(), gone), previous_.end());
    }
}

void ContactPairs::finishStep() {
    std::sort(current_.begin(), current_.end());
    // Compound shapes give one manifold per child, so a pair can come more than once.
    current_.erase(std::unique(current_.begin(), current_.end()), current_.end());

    began_.clear();
    ended_.clear();
    auto p = previous_.begin(), c = current_.begin();
    // Previous {1, 2} and current {2, 3}: 1 ended, 2 is skipped, 3 began.
    while (p != previous_.end() || c != current_.end()) {
        if (c == current_.end() || (p != previous_.end() && *p < *c)) {
            ended_.push_back(*p++);
        } else if (p == previous_.end() || *c < *p) {
            began_.push_back(*c++);
        } else {
            ++p;
            ++c;
        }
    }
}

}  // namespace barrage
