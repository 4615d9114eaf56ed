#pragma once
// One write of several the preference store takes as one: they all land, or none does.
#include <cstdint>
#include <string>

namespace barrage {

struct PrefsChange {
    enum class Kind : std::uint8_t {
        Set,
        Raise,  // written only when higher than the stored value
        // Written only when lower than the stored value, or when that is 0 or less (none yet):
        // for a value that only ever gets better by going down, such as a best time.
        Lower,
    };
    Kind kind = Kind::Set;
    std::string key;
    std::int32_t value = 0;
};

// What `change` makes of the value `stored` (`present`: the key is there at all).
inline std::int32_t changedValue(const PrefsChange& change, bool present, std::int32_t stored) {
    switch (change.kind) {
        case PrefsChange::Kind::Set: return change.value;
        case PrefsChange::Kind::Raise: return !present || stored < change.value ? change.value : stored;
        case PrefsChange::Kind::Lower:
            return !present || stored <= 0 || change.value < stored ? change.value : stored;
    }
    return change.value;
}

}  // namespace barrage
