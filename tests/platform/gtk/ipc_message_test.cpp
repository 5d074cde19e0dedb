#include "platform/gtk/ipc_message.hpp"

#include <gmock/gmock.h>

#include <set>

namespace platform::gtk {
namespace {

using support::Json;

constexpr const char* key = "0123456789abcdef0123456789abcdef";

TEST(IpcMessageTest, JsonArgumentsBecomeAJsonPayload) {
  auto decoded = decode_ipc_message({key, "e2e_echo", R"({"a":[1,"x"]})", std::nullopt}, key);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->name, "e2e_echo");
  EXPECT_EQ(std::get<Json>(decoded->payload), (Json{{"a", {1, "x"}}}));
}

TEST(IpcMessageTest, MissingArgumentsAreAnEmptyObject) {
  auto decoded = decode_ipc_message({key, "command", std::nullopt, std::nullopt}, key);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(std::get<Json>(decoded->payload), Json::object());
}

TEST(IpcMessageTest, Base64BytesBecomeRawBytes) {
  struct Case {
    const char* base64;
    std::string bytes;
  };
  const Case cases[] = {{"AAH/", std::string("\x00\x01\xff", 3)}, {"aGk=", "hi"}, {"", ""}};
  for (const auto& test : cases) {
    auto decoded = decode_ipc_message({key, "upload", std::nullopt, test.base64}, key);
    ASSERT_TRUE(decoded) << test.base64 << ": " << decoded.error();
    EXPECT_EQ(std::get<framework::RawBytes>(decoded->payload).bytes, test.bytes) << test.base64;
  }
}

TEST(IpcMessageTest, MessagesWithoutTheKeyAreRefused) {
  for (const std::optional<std::string>& given :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("0123"),
        std::optional<std::string>("0123456789abcdef0123456789abcdeF")}) {
    auto decoded = decode_ipc_message({given, "e2e_echo", "{}", std::nullopt}, key);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), refused_message_text);
  }
  // A view whose key is unknown (empty) refuses everything, an empty key included.
  EXPECT_FALSE(decode_ipc_message({std::string(), "e2e_echo", "{}", std::nullopt}, ""));
}

TEST(IpcMessageTest, ArgumentsNestedDeeperThanTheLimitAreRefused) {
  // Deep enough to overflow the stack once the value is copied.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  auto decoded = decode_ipc_message({key, "e2e_echo", deep, std::nullopt}, key);
  ASSERT_FALSE(decoded);
  EXPECT_THAT(decoded.error(), ::testing::HasSubstr("nested deeper than 512 levels"));
}

TEST(IpcMessageTest, MalformedMessagesFailWithTheirReason) {
  auto no_name = decode_ipc_message({key, std::nullopt, "{}", std::nullopt}, key);
  ASSERT_FALSE(no_name);
  EXPECT_EQ(no_name.error(), "invoke: the command name is missing");
  auto bad_json = decode_ipc_message({key, "x", "{", std::nullopt}, key);
  ASSERT_FALSE(bad_json);
  EXPECT_THAT(bad_json.error(), ::testing::HasSubstr("line 1"));
  auto bad_base64 = decode_ipc_message({key, "x", std::nullopt, "a*b="}, key);
  ASSERT_FALSE(bad_base64);
  EXPECT_EQ(bad_base64.error(), "invoke: the raw arguments are not valid base64");
}

TEST(IpcMessageTest, RepliesCarryTheValueOrTheError) {
  EXPECT_EQ(ipc_reply_json({true, Json{{"a", 1}}}), R"({"ok":true,"value":{"a":1}})");
  EXPECT_EQ(ipc_reply_json({false, "Command x not found"}), R"({"ok":false,"error":"Command x not found"})");
  EXPECT_EQ(ipc_reply_json({true, nullptr}), R"({"ok":true,"value":null})");
}

TEST(IpcMessageTest, KeysAreFreshHexadecimalSecrets) {
  std::set<std::string> keys;
  for (int i = 0; i < 64; ++i) {
    const std::string fresh = new_ipc_key();
    EXPECT_EQ(fresh.size(), 32u);
    EXPECT_EQ(fresh.find_first_not_of("0123456789abcdef"), std::string::npos) << fresh;
    keys.insert(fresh);
  }
  EXPECT_EQ(keys.size(), 64u);
}

}  // namespace
}  // namespace platform::gtk
