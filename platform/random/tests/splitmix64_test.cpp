#include <gtest/gtest.h>

#include <cstdint>

#include "platform/random/splitmix64.h"

namespace {

using platform::random::SplitMix64;

constexpr std::uint64_t first_word(std::uint64_t seed) {
  SplitMix64 stream{seed};
  return stream.next();
}

// The reference implementation's first words from seed 1234567: the brand's wave backgrounds
// keep their stream bit for bit, and tables drawn from it are built at compile time.
TEST(SplitMix64, GivesTheReferenceStream) {
  static_assert(first_word(1234567) == 6457827717110365317ULL);
  SplitMix64 stream{1234567};
  const std::uint64_t expected[] = {6457827717110365317ULL, 3203168211198807973ULL,
                                    9817491932198370423ULL, 4593380528125082431ULL,
                                    16408922859458223821ULL};
  for (std::uint64_t word : expected)
    EXPECT_EQ(stream.next(), word);
}

} // namespace
