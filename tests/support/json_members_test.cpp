// Objects of support::Json keep their members in the order written and find
// them by name, in small objects (searched member by member) and in large
// ones (indexed), whether read from text or built in code.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/json.hpp"

namespace {

// More members than an object searches one by one.
constexpr std::size_t large = 4 * support::Json::object_t::scanned_member_limit;

std::string name_of(std::size_t i) { return "member " + std::to_string(i); }

// {"member 0":0,"member 1":1,...} with `count` members; names are written
// in falling order when `falling`, so that order is not that of the names.
std::string object_text(std::size_t count, bool falling = false) {
  std::string text = "{";
  for (std::size_t n = 0; n < count; ++n) {
    const std::size_t i = falling ? count - 1 - n : n;
    if (n > 0) text += ',';
    text += "\"" + name_of(i) + "\":" + std::to_string(i);
  }
  return text + "}";
}

support::Json parsed(const std::string& text) {
  auto value = support::parse_json(text);
  EXPECT_TRUE(value.has_value()) << value.error();
  return value ? *value : support::Json();
}

// Every member of `object` is found by its name in the place it stands.
void expect_each_member_found(const support::Json& object, const std::string& what) {
  for (auto member = object.begin(); member != object.end(); ++member)
    EXPECT_EQ(object.find(member.key()), member) << what << ": " << member.key();
}

TEST(JsonMembers, ReadingKeepsTheOrderWritten) {
  for (const std::size_t count : {std::size_t{3}, large, std::size_t{20000}}) {
    const std::string text = object_text(count, /*falling=*/true);
    const support::Json value = parsed(text);
    EXPECT_EQ(value.size(), count);
    EXPECT_EQ(support::dump_json(value), text) << count << " members";
  }
}

TEST(JsonMembers, ARepeatedNameKeepsItsFirstPlaceAndTakesTheLastValue) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // Past the index's threshold, repeated between other members, so that
  // the members after a repeat move up.
  std::string large_repeated = "{";
  std::string large_expected = "{";
  for (std::size_t i = 0; i < large; ++i) {
    const std::string name = "\"" + name_of(i) + "\":";
    large_repeated += (i > 0 ? "," : "") + name + std::to_string(i);
    large_expected += (i > 0 ? "," : "") + name + (i == 5 ? "\"last\"" : std::to_string(i));
    if (i == 20) large_repeated += ",\"" + name_of(5) + "\":\"again\"";
    if (i == 40) large_repeated += ",\"" + name_of(5) + "\":\"last\"";
  }
  large_repeated += "}";
  large_expected += "}";
  const Case cases[] = {
      {"small", R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
      {"three times", R"({"a":1,"b":2,"a":3,"c":4,"a":5})", R"({"a":5,"b":2,"c":4})"},
      {"a nested value replaced whole", R"({"a":{"x":1,"y":2},"a":{"z":[3]}})", R"({"a":{"z":[3]}})"},
      {"in a nested object", R"([{"k":1,"k":2},{"k":3}])", R"([{"k":2},{"k":3}])"},
      {"large", large_repeated, large_expected},
  };
  for (const auto& c : cases) {
    const support::Json value = parsed(c.text);
    EXPECT_EQ(support::dump_json(value), c.expected) << c.name;
    if (value.is_object()) expect_each_member_found(value, c.name);
  }
}

TEST(JsonMembers, ALargeObjectFindsEveryMemberByName) {
  constexpr std::size_t count = 20000;
  const support::Json value = parsed(object_text(count, /*falling=*/true));
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = name_of(i);
    const auto found = value.find(name);
    ASSERT_NE(found, value.end()) << name;
    EXPECT_EQ(found.key(), name);
    EXPECT_EQ(*found, i);
    EXPECT_EQ(value.at(name), i);
    EXPECT_EQ(value[name], i);
    EXPECT_EQ(value.value(name, std::size_t{count}), i);
    EXPECT_TRUE(value.contains(name));
  }
  for (const std::string absent : {"", "member", "member 20000", "member 1 ", "Member 1"}) {
    EXPECT_EQ(value.find(absent), value.end()) << absent;
    EXPECT_EQ(value.count(absent), 0u) << absent;
  }
}

TEST(JsonMembers, BuildingAnObjectInCodeBehavesAsReadingOne) {
  support::Json built = support::Json::object();
  for (std::size_t i = 0; i < large; ++i) built[name_of(large - 1 - i)] = large - 1 - i;
  // An existing member stays where it is: assignment changes its value,
  // emplace leaves it alone.
  built[name_of(7)] = "changed";
  EXPECT_FALSE(built.emplace(name_of(8), "ignored").second);
  support::Json expected = parsed(object_text(large, /*falling=*/true));
  expected[name_of(7)] = "changed";
  EXPECT_EQ(support::dump_json(built), support::dump_json(expected));
  EXPECT_EQ(built, expected);
  EXPECT_EQ(built[name_of(8)], 8);
}

TEST(JsonMembers, ErasingKeepsTheOthersInOrderAndFindable) {
  for (const std::size_t count : {std::size_t{5}, large}) {
    support::Json value = parsed(object_text(count));
    EXPECT_EQ(value.erase(name_of(1)), 1u);
    EXPECT_EQ(value.erase(name_of(1)), 0u);
    value.erase(value.find(name_of(count - 1)));
    ASSERT_EQ(value.size(), count - 2);
    std::vector<std::string> names;
    for (const auto& [name, member] : value.items()) names.push_back(name);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < count - 1; ++i)
      if (i != 1) expected.push_back(name_of(i));
    EXPECT_EQ(names, expected) << count << " members";
    for (const std::string& name : expected) EXPECT_EQ(value.at(name), std::stoul(name.substr(7))) << name;
    expect_each_member_found(value, std::to_string(count) + " members");
    EXPECT_FALSE(value.contains(name_of(1)));
    // A name erased can be added again, at the end.
    value[name_of(1)] = "back";
    EXPECT_EQ(value.items().begin().key(), name_of(0));
    EXPECT_EQ((--value.end()).key(), name_of(1));
  }
}

TEST(JsonMembers, ACopyFindsItsOwnMembers) {
  const support::Json original = parsed(object_text(large));
  support::Json copy = original;
  copy[name_of(3)] = "copy";
  copy["added"] = true;
  EXPECT_EQ(original.at(name_of(3)), 3);
  EXPECT_FALSE(original.contains("added"));
  EXPECT_EQ(copy.at(name_of(3)), "copy");
  EXPECT_EQ(copy.at("added"), true);
  EXPECT_EQ(copy.at(name_of(large - 1)), large - 1);
}

TEST(JsonMembers, ObjectsAreEqualOnlyWithTheSameMembersInTheSameOrder) {
  EXPECT_EQ(parsed(R"({"a":1,"b":[2]})"), parsed(R"({ "a": 1, "b": [2] })"));
  EXPECT_NE(parsed(R"({"a":1,"b":2})"), parsed(R"({"b":2,"a":1})"));
  EXPECT_NE(parsed(R"({"a":1,"b":2})"), parsed(R"({"a":1,"b":3})"));
  EXPECT_EQ(parsed(object_text(large)), parsed(object_text(large)));
  EXPECT_NE(parsed(object_text(large)), parsed(object_text(large, /*falling=*/true)));
}

TEST(JsonMembers, ColonsAndBracesInsideStringsDoNotDisturbReading) {
  // The walk that counts each object's members before the reading skips
  // strings; what it counts only reserves room.
  const std::string text = R"({"a:b":{"c":"}:{","d":[{"e:":":"},"]"]},"f":"x:y","g\"::":{}})";
  const support::Json value = parsed(text);
  EXPECT_EQ(support::dump_json(value), text);
  EXPECT_EQ(value.at("a:b").at("d").at(0).at("e:"), ":");
  EXPECT_EQ(value.at("g\"::"), support::Json::object());
}

}  // namespace
