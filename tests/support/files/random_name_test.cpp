#include "support/files/random_name.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace support::files {
namespace {

bool is_name_character(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

::testing::AssertionResult has_name_shape(const std::string& name, std::string_view prefix) {
  if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) {
    return ::testing::AssertionFailure() << '"' << name << "\" is not \"" << prefix << "\" + 6 characters";
  }
  for (char c : std::string_view(name).substr(prefix.size())) {
    if (!is_name_character(c)) return ::testing::AssertionFailure() << '"' << name << "\" has '" << c << '\'';
  }
  return ::testing::AssertionSuccess();
}

TEST(RandomName, IsThePrefixAndSixLettersOrDigits) {
  for (std::string_view prefix : {temporary_name_prefix, duplicate_name_prefix}) {
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(has_name_shape(random_name(prefix), prefix));
  }
  EXPECT_EQ(temporary_name_prefix, ".tmp");
  EXPECT_EQ(duplicate_name_prefix, "duplicate-");
}

TEST(RandomName, DrawsDifferentNamesFromTheWholeAlphabet) {
  std::set<std::string> names;
  std::set<char> characters;
  for (int i = 0; i < 2000; ++i) {
    const std::string name = random_name(".tmp");
    names.insert(name);
    characters.insert(name.begin() + 4, name.end());
  }
  // 2000 draws from 62^6 names collide with a chance of about 3 in 10^5;
  // allow one collision so that such luck does not fail the test.
  EXPECT_GE(names.size(), 1999u);
  // Each of the 62 characters is missing from 12000 draws with a chance of
  // about e^-195: a missing one means the alphabet is wrong.
  EXPECT_EQ(characters.size(), 62u);
}

TEST(RandomName, CanBeDrawnOnManyThreadsAtOnce) {
  std::vector<std::vector<std::string>> drawn(8);
  std::vector<std::thread> threads;
  for (auto& names : drawn) {
    threads.emplace_back([&names] {
      for (int i = 0; i < 50; ++i) names.push_back(random_name("duplicate-"));
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<std::string> distinct;
  for (const auto& names : drawn) {
    for (const auto& name : names) {
      EXPECT_TRUE(has_name_shape(name, "duplicate-"));
      distinct.insert(name);
    }
  }
  EXPECT_GE(distinct.size(), 399u);
}

}  // namespace
}  // namespace support::files
