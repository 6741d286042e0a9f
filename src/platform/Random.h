#pragma once
// The shared random generator of the game (one stream for everything, seedable for tests).

#include <cstdint>

namespace tov {

struct Random {
    /// Restarts the stream from `seed` (the game seeds it from the clock at start-up).
    static void initState(std::uint64_t seed);
    /// Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int range(int minInclusive, int maxExclusive);
    /// Uniform float in [minInclusive, maxInclusive].
    static float range(float minInclusive, float maxInclusive);
    /// Uniform float in [0, 1].
    static float value();
};

} // namespace tov
