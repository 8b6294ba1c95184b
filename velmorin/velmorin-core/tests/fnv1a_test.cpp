#include "velmorin_core/fnv1a.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace velmorin_core {
namespace {

// The two folds of the same two numbers, worked by hand from the basis and the prime.
TEST(Fnv1a, WholeValuesAndBytesFoldApart) {
  Fnv1a whole;
  whole.add(std::uint64_t{1});
  whole.add(std::uint64_t{2});
  EXPECT_EQ(whole.value(), 0x082f2407b4e8902aull);

  Fnv1a bytes;
  const std::uint64_t values[] = {1, 2};
  bytes.bytes(values, sizeof values);
  EXPECT_EQ(bytes.value(), 0x7717980363c8e066ull);

  EXPECT_EQ(Fnv1a{}.value(), Fnv1a::kOffsetBasis);
}

// Every kind of value widens to the same 64-bit number before its one fold.
TEST(Fnv1a, ValuesWidenBeforeTheirFold) {
  auto of = [](std::uint64_t v) {
    Fnv1a f;
    f.add(v);
    return f.value();
  };
  auto one = [](auto v) {
    Fnv1a f;
    f.add(v);
    return f.value();
  };
  EXPECT_EQ(one(1.0f), of(0x3f800000u));
  EXPECT_EQ(one(-0.0f), of(0x80000000u));
  EXPECT_EQ(one(std::uint32_t{7}), of(7));
  EXPECT_EQ(one(std::uint8_t{200}), of(200));
  EXPECT_EQ(one(true), of(1));
}

// Bytes packed eight to a little-endian word, the last word zero-extended, after their count.
TEST(Fnv1a, PackedBytesAreCountThenLittleEndianWords) {
  const std::vector<std::uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  Fnv1a packed;
  packed.packed(data);
  Fnv1a words;
  words.add(std::uint64_t{9});
  words.add(std::uint64_t{0x0807060504030201ull});
  words.add(std::uint64_t{9});
  EXPECT_EQ(packed.value(), words.value());

  Fnv1a empty;
  empty.packed({});
  Fnv1a zero;
  zero.add(std::uint64_t{0});
  EXPECT_EQ(empty.value(), zero.value());
}

// The byte fold's list counts its elements, so one list of two cannot pass for two lists.
TEST(Fnv1a, ListsThatSplitTheSameBytesDiffer) {
  const std::array<std::uint16_t, 2> both = {1, 2};
  const std::array<std::uint16_t, 1> first = {1}, second = {2};
  Fnv1a one;
  one.list(both);
  Fnv1a two;
  two.list(first);
  two.list(second);
  EXPECT_NE(one.value(), two.value());
}

} // namespace
} // namespace velmorin_core
