#pragma once
// A generational slot pool. Freed slots are reused last-freed-first, so the same sequence of
// creations and removals always gives the same handles.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/handle.h"

namespace barrage {

template <class T>
class Pool {
public:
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
        s.item = std::move(item);
        ++live_;
        return {index, s.generation};
    }

    T* get(RawHandle h) const {
        if (h.generation == 0 || h.index >= slots_.size()) return nullptr;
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
    }

    void clear() {
        for (std::uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].item) remove({i, slots_[i].generation});
    }

    std::size_t size() const { return live_; }

private:
    struct Slot {
        std::unique_ptr<T> item;
        std::uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
};

}  // namespace barrage
