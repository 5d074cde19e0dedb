// Every row of oracle/golden.json: an input (with a base, and maybe a
// setter applied after) and what Node's URL class made of it. Ours must give
// the same parts, or fail with the row's error text where Node fails. A row's
// "differs" lists the parts where the current URL rules (or our refusal of
// IDNA hosts) differ from Node 20, with the reason.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/json.hpp"
#include "support/url/url.hpp"

namespace support::url {
namespace {

Json load_golden() {
  std::ifstream file(URL_GOLDEN_FILE, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  Result<Json> golden = parse_json(text.str());
  // An unreadable table must not pass as a table without rows.
  if (!golden || !golden->is_array() || golden->empty()) {
    ADD_FAILURE() << URL_GOLDEN_FILE << " is missing, empty or not JSON: " << (golden ? std::string() : golden.error());
    return Json::array();
  }
  return *golden;
}

std::string with_prefix(char prefix, std::optional<std::string_view> part) {
  // Node writes "" both for an absent part and for an empty one.
  if (!part || part->empty()) return "";
  return prefix + std::string(*part);
}

// Our URL in the terms of Node's URL properties.
Json node_view(const Url& url) {
  Json view;
  view["href"] = url.href();
  view["protocol"] = std::string(url.scheme()) + ":";
  view["username"] = std::string(url.username());
  view["password"] = std::string(url.password().value_or(""));
  view["hostname"] = std::string(url.host().value_or(""));
  view["port"] = url.port() ? std::to_string(*url.port()) : "";
  view["pathname"] = std::string(url.path());
  view["search"] = with_prefix('?', url.query());
  view["hash"] = with_prefix('#', url.fragment());
  view["origin"] = url.origin();
  return view;
}

Json expected_view(const Json& row) {
  Json expected = row.at("node");
  if (row.contains("differs")) {
    for (const auto& [key, value] : row.at("differs").items()) {
      if (key != "why") expected[key] = value;
    }
  }
  return expected;
}

void expect_matches(const Json& expected, const Url& url) {
  const Json ours = node_view(url);
  for (const auto& [key, value] : expected.items()) {
    EXPECT_EQ(ours.at(key), value) << "property " << key;
  }
}

Result<Url> parse_row(const Json& row) {
  const std::string input = row.at("input").get<std::string>();
  if (!row.contains("base")) return Url::parse(input);
  Result<Url> base = Url::parse(row.at("base").get<std::string>());
  if (!base) return fail("base: " + base.error());
  return Url::parse(input, *base);
}

std::string describe(const Json& row) {
  Json key = row;
  key.erase("node");
  return key.dump();
}

TEST(UrlGolden, ParsesLikeNode) {
  for (const Json& row : load_golden()) {
    if (row.contains("setter")) continue;
    SCOPED_TRACE(describe(row));
    const bool node_failed = row.at("node").contains("failure");
    const Result<Url> url = parse_row(row);
    if (row.contains("error")) {
      // Our error texts say more than Node's "Invalid URL"; where Node
      // accepts, the row must say why we do not.
      EXPECT_TRUE(node_failed || row.contains("differs")) << "Node accepts this input";
      ASSERT_FALSE(url) << "parsed as " << url->href();
      EXPECT_EQ(url.error(), row.at("error").get<std::string>());
      continue;
    }
    ASSERT_FALSE(node_failed) << "Node rejects this input: the row needs an error text";
    ASSERT_TRUE(url) << url.error();
    expect_matches(expected_view(row), *url);

    // The serialisation reads back as the same URL.
    const Result<Url> reparsed = Url::parse(url->href());
    ASSERT_TRUE(reparsed) << reparsed.error();
    EXPECT_EQ(reparsed->href(), url->href());
  }
}

TEST(UrlGolden, SettersActLikeNode) {
  for (const Json& row : load_golden()) {
    if (!row.contains("setter")) continue;
    SCOPED_TRACE(describe(row));
    Result<Url> url = parse_row(row);
    ASSERT_TRUE(url) << url.error();
    const std::string setter = row.at("setter").get<std::string>();
    const Json& value = row.at("value");
    if (setter == "pathname") {
      url->set_path(value.get<std::string>());
    } else if (setter == "search") {
      url->set_query(value.is_null() ? std::nullopt : std::optional<std::string>(value.get<std::string>()));
    } else if (setter == "protocol") {
      const Status changed = url->set_scheme(value.get<std::string>());
      if (row.contains("error")) {
        ASSERT_FALSE(changed);
        EXPECT_EQ(changed.error(), row.at("error").get<std::string>());
      } else {
        EXPECT_TRUE(changed) << changed.error();
      }
    } else {
      FAIL() << "unknown setter " << setter;
    }
    expect_matches(expected_view(row), *url);
  }
}

}  // namespace
}  // namespace support::url
