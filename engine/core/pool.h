#pragma once
// A generational slot pool. Freed slots are reused last-freed-first, so the same sequence of
// creations and removals always gives the same handles. Its handles carry its world's serial, and
// a handle of another world finds nothing here.
#include <cassert>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/handle.h"

namespace barrage {

template <class T>
class Pool {
public:
    void setWorld(std::uint32_t serial) { world_ = serial; }

    RawHandle add(std::unique_ptr<T> item) {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back({});
        }
        Slot& s = slots_[index];
        assert(!s.item && s.generation != 0);
        s.item = std::move(item);
        ++live_;
        checkCounts();
        return {index, s.generation, world_};
    }

    T* get(RawHandle h) const {
        if (h.generation == 0 || h.world != world_ || h.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[h.index];
        return s.generation == h.generation ? s.item.get() : nullptr;
    }

    void remove(RawHandle h) {
        if (!get(h)) return;
        Slot& s = slots_[h.index];
        s.item.reset();
        if (++s.generation == 0) s.generation = 1;  // never hand out the "none" generation
        free_.push_back(h.index);
        --live_;
        checkCounts();
    }

    void clear() {
        for (std::uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].item) remove({i, slots_[i].generation, world_});
    }

    std::size_t size() const { return live_; }

    // Every live item, in slot order.
    template <class F>
    void forEach(F&& f) const {
        for (const Slot& s : slots_)
            if (s.item) f(*s.item);
    }

    // Debug builds: every slot is live or free, never both, and no slot has generation 0 ("none").
    void checkInvariants() const {
#ifndef NDEBUG
        checkCounts();
        std::size_t filled = 0;
        for (const Slot& s : slots_) {
            assert(s.generation != 0);
            if (s.item) ++filled;
        }
        assert(filled == live_);
        for (std::uint32_t i : free_) assert(i < slots_.size() && !slots_[i].item);
#endif
    }

private:
    // Cheap enough for every add and remove.
    void checkCounts() const { assert(live_ + free_.size() == slots_.size()); }

    struct Slot {
        std::unique_ptr<T> item;
        std::uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
    std::uint32_t world_ = 0;
};

}  // namespace barrage
