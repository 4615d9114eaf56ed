#pragma once
// Numbers from 0 to 1 for one piece of a burst or of confetti, from a small integer hash of the
// piece's number: the same every frame, so pieces need no state and equal runs draw equal frames.
#include <cstdint>

namespace barrage {

class PieceRandom {
public:
    explicit PieceRandom(int piece) : h_(static_cast<std::uint32_t>(piece + 1) * 2654435761u) {}

    float next() {
        h_ ^= h_ >> 15;
        h_ *= 2246822519u;
        h_ ^= h_ >> 13;
        return static_cast<float>(h_ & 0xFFFF) / 65535.0f;
    }

private:
    std::uint32_t h_;
};

}  // namespace barrage
