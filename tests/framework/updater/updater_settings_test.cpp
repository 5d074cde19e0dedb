/*
 * Tests read_updater_settings, which takes the plugins JSON and reads its "updater" member into
 * endpoints, a parsed public key and the signed-version rule. The fixture builds a valid updater
 * object from a fresh key pair, and each test wraps it with plugins_with before reading. One test
 * checks the values that come through and the default for requireSignedVersion. The other changes
 * the valid object one fault at a time and checks that the error text names that fault, and it
 * also covers a plugins object with no "updater" member.
 */
#include "framework/updater/updater_settings.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/updates/minisign_keys.hpp"

namespace {

using framework::updater::read_updater_settings;
using support::Json;
using testing::HasSubstr;

class UpdaterSettings : public testing::Test {
 protected:
  Json plugins_with(Json updater) const { return Json{{"updater", std::move(updater)}}; }
  // A settings object that reads without error; every failure case starts from it, so only the one
  // change under test can cause the refusal.
  Json valid() const {
    return {{"endpoints", {"https://updates.example.com/vanto/latest.json"}},
            {"pubkey", keys_.public_key_setting()},
            {"requireSignedVersion", true}};
  }

  test_support::updates::MinisignKeys keys_;
};

TEST_F(UpdaterSettings, ReadsTheEndpointsTheKeyAndTheVersionRule) {
  Json updater = valid();
  updater["endpoints"].push_back("https://mirror.example.com/latest.json");
  updater["requireSignedVersion"] = false;
  updater["dangerousInsecureTransportProtocol"] = false;  // unknown members are left alone
  auto settings = read_updater_settings(plugins_with(updater));
  ASSERT_TRUE(settings.has_value()) << settings.error();
  EXPECT_THAT(settings->endpoints, testing::ElementsAre("https://updates.example.com/vanto/latest.json",
                                                        "https://mirror.example.com/latest.json"));
  // The expected key comes from parsing the key file directly, so the setting must decode to the
  // same key bytes as the file.
  EXPECT_EQ(settings->public_key.key,
            framework::updater::parse_minisign_public_key(keys_.public_key_file()).value().key);
  EXPECT_FALSE(settings->require_signed_version);

  // Removing the member shows the default: an absent requireSignedVersion reads as true.
  updater.erase("requireSignedVersion");
  EXPECT_TRUE(read_updater_settings(plugins_with(updater)).value().require_signed_version);
}

TEST_F(UpdaterSettings, RefusesBrokenSettingsNamingTheFault) {
  // Drops everything through the first newline of the key file, leaving its key line, so cases can
  // feed that line raw or base64-encoded without the comment line before it.
  const std::string key_line = keys_.public_key_file().substr(keys_.public_key_file().find('\n') + 1);
  struct Case {
    std::string name;
    std::function<void(Json&)> change;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"no pubkey", [](Json& u) { u.erase("pubkey"); }, "need \"pubkey\""},
      {"pubkey not text", [](Json& u) { u["pubkey"] = 42; }, "need \"pubkey\""},
      {"pubkey not base64", [](Json& u) { u["pubkey"] = "untrusted comment: x"; },
       "\"pubkey\" is not usable: it is not valid base64"},
      {"pubkey empty", [](Json& u) { u["pubkey"] = ""; }, "\"pubkey\" is not usable: it is empty"},
      {"pubkey is the bare key line", [&](Json& u) { u["pubkey"] = test_support::updates::base64(key_line); },
       "two lines"},
      {"pubkey is the key line itself", [&](Json& u) { u["pubkey"] = key_line; }, "\"pubkey\" is not usable"},
      {"pubkey of another format",
       [](Json& u) { u["pubkey"] = test_support::updates::base64("untrusted comment: x\nAAAA\n"); },
       "3 bytes instead of 42"},
      {"no endpoints", [](Json& u) { u.erase("endpoints"); }, "need \"endpoints\""},
      {"no endpoint in the list", [](Json& u) { u["endpoints"] = Json::array(); }, "need \"endpoints\""},
      {"endpoint not text", [](Json& u) { u["endpoints"] = {7}; }, "must all be texts"},
      {"endpoint over plain http", [](Json& u) { u["endpoints"] = {"http://updates.example.com/latest.json"}; },
       "does not use https"},
      {"endpoint not an address", [](Json& u) { u["endpoints"] = {"latest.json"}; }, "is not a valid address"},
      {"requireSignedVersion not a boolean", [](Json& u) { u["requireSignedVersion"] = "yes"; }, "true or false"},
      {"not an object", [](Json& u) { u = Json::array(); }, "must be a JSON object"},
  };
  // Each case gets a fresh valid object, so changes never pile up across cases; the case name is
  // streamed into failures to tell them apart.
  for (const Case& c : cases) {
    Json updater = valid();
    c.change(updater);
    auto settings = read_updater_settings(plugins_with(updater));
    ASSERT_FALSE(settings.has_value()) << c.name;
    EXPECT_THAT(settings.error(), HasSubstr(c.reason)) << c.name;
  }
  // With no "updater" member at all, the error says the updater is not configured rather than
  // describing a broken field.
  auto absent = read_updater_settings(Json{{"other", Json::object()}});
  ASSERT_FALSE(absent.has_value());
  EXPECT_THAT(absent.error(), HasSubstr("not configured"));
}

}  // namespace
