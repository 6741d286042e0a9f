/*
 * Draws every integer and float from one 64-bit Mersenne Twister, so each draw moves the sequence
 * on for all callers and a reseed restarts it for all of them.
 */
#include "platform/Random.h"

#include <random>

namespace tov {
namespace {
std::mt19937_64& generator() {
    static std::mt19937_64 g{0x7065766c696e6eULL};
    return g;
}
} // namespace

void Random::initState(std::uint64_t seed) { generator().seed(seed); }

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution includes both ends, hence the minus one: range(0, 3) yields 0, 1 or 2.
    std::uniform_int_distribution<long long> d(minInclusive, static_cast<long long>(maxExclusive) - 1);
    return static_cast<int>(d(generator()));
}

float Random::range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
    return d(generator());
}

float Random::value() { return range(0.f, 1.f); }

} // namespace tov
