/*
 * Tests mains_power_in, which decides from a power-supply listing folder whether the machine runs
 * on mains, and PowerCache, which keeps one answer for ten seconds. Each supply is a subfolder
 * holding optional type, online and scope files, written by the table rows into a fresh TempDir.
 */
#include "nurel_config/power.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

namespace nurel_config {
namespace {

using testing::TempDir;

// One listing entry; a null field means that file is not written, so rows test missing files as
// well as their contents.
struct Supply {
  const char* name;
  const char* type;   // null: no "type" file
  const char* online; // null: no "online" file
  const char* scope;  // null: no "scope" file
};

// With no machine battery the answer is mains. With one, it is mains only when a Mains entry's
// online file reads 1, a trailing newline allowed. Types compare case-sensitively, and a battery
// whose scope is Device is ignored.
TEST(Power, ReadsTheSupplyListing) {
  const struct {
    const char* name;
    std::vector<Supply> supplies;
    bool mains;
  } cases[] = {
      {"empty listing", {}, true},
      {"battery, mains offline",
       {{"BAT0", "Battery", nullptr, nullptr}, {"AC", "Mains", "0", nullptr}},
       false},
      {"battery alone", {{"BAT0", "Battery", nullptr, nullptr}}, false},
      {"mains alone online", {{"AC", "Mains", "1", nullptr}}, true},
      {"online with a line break",
       {{"BAT0", "Battery", nullptr, nullptr}, {"AC", "Mains", "1\n", nullptr}},
       true},
      {"type with a line break", {{"BAT0", "Battery\n", nullptr, nullptr}}, false},
      {"no battery at all", {{"usb", "USB", "1", nullptr}}, true},
      {"case-sensitive types", {{"BAT0", "battery", nullptr, nullptr}}, true},
      {"mains without online file",
       {{"BAT0", "Battery", nullptr, nullptr}, {"AC", "Mains", nullptr, nullptr}},
       false},
      {"entry without type", {{"weird", nullptr, "1", nullptr}}, true},
      // A mouse's or a headset's battery is not the machine's.
      {"device battery ignored", {{"hidpp_battery_0", "Battery", nullptr, "Device"}}, true},
      {"device battery beside offline mains",
       {{"hid-headset", "Battery", nullptr, "Device\n"}, {"AC", "Mains", "0", nullptr}},
       true},
      {"system-scoped battery counts", {{"BAT0", "Battery", nullptr, "System"}}, false},
      {"machine battery plus device battery",
       {{"BAT0", "Battery", nullptr, nullptr},
        {"mouse", "Battery", nullptr, "Device"},
        {"AC", "Mains", "1", nullptr}},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root;
    for (const auto& s : c.supplies) {
      std::filesystem::create_directories(root / s.name);
      if (s.type)
        TempDir::write_file(root / s.name / "type", s.type);
      if (s.online)
        TempDir::write_file(root / s.name / "online", s.online);
      if (s.scope)
        TempDir::write_file(root / s.name / "scope", s.scope);
    }
    EXPECT_EQ(mains_power_in(root.path()), c.mains);
  }
}

TEST(Power, MissingListingCountsAsMains) {
  TempDir root;
  EXPECT_TRUE(mains_power_in(root / "absent"));
}

// t0 is an hour past the clock's epoch, so it is not the zero time point. The cached false holds
// at 5 s and at 9999 ms; at exactly 10 s the reader runs again, and its true is kept at 15 s.
TEST(Power, CacheKeepsAResultForTenSeconds) {
  PowerCache cache;
  const auto t0 = PowerCache::Clock::time_point{} + std::chrono::hours(1);
  int reads = 0;
  bool answer = false;
  const auto read = [&] {
    ++reads;
    return answer;
  };
  EXPECT_FALSE(cache.get(t0, read));
  answer = true;
  EXPECT_FALSE(cache.get(t0 + std::chrono::seconds(5), read));
  EXPECT_FALSE(cache.get(t0 + std::chrono::milliseconds(9999), read));
  EXPECT_EQ(reads, 1);
  EXPECT_TRUE(cache.get(t0 + std::chrono::seconds(10), read));
  EXPECT_EQ(reads, 2);
  EXPECT_TRUE(cache.get(t0 + std::chrono::seconds(15), read));
  EXPECT_EQ(reads, 2);
}

} // namespace
} // namespace nurel_config
