#include "platform/gtk/ipc_message.hpp"

#include <gmock/gmock.h>

#include <set>
#include <string>
#include <vector>

namespace platform::gtk {
namespace {

using support::Json;

constexpr const char* key = "0123456789abcdef0123456789abcdef";

// A message as the transport writes it: the key, the name as JSON, and
// `tail` ("a" + JSON, "b" + base64, or nothing).
std::string message(const std::string& name, const std::string& tail = "", const std::string& given_key = key) {
  return given_key + "\n" + support::dump_json(Json(name)) + "\n" + tail;
}

framework::Result<DecodedInvocation> decode(const std::string& text) { return decode_ipc_message(text, key); }

TEST(IpcMessageTest, JsonArgumentsBecomeAJsonPayload) {
  auto decoded = decode(message("e2e_echo", R"(a{"a":[1,"x"]})"));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->name, "e2e_echo");
  EXPECT_EQ(std::get<Json>(decoded->payload), (Json{{"a", {1, "x"}}}));
}

TEST(IpcMessageTest, NamesComeWholeWhateverTheyHoldAndMissingArgumentsAreAnEmptyObject) {
  const std::vector<std::string> names{"command", "two\nlines", std::string("nul\0inside", 10), "a\"quote\\", ""};
  for (const std::string& name : names) {
    auto decoded = decode(message(name));
    ASSERT_TRUE(decoded) << name << ": " << decoded.error();
    EXPECT_EQ(decoded->name, name);
    EXPECT_EQ(std::get<Json>(decoded->payload), Json::object());
  }
}

TEST(IpcMessageTest, Base64BytesBecomeRawBytes) {
  struct Case {
    const char* base64;
    std::string bytes;
  };
  const Case cases[] = {{"AAH/", std::string("\x00\x01\xff", 3)}, {"aGk=", "hi"}, {"", ""}};
  for (const auto& test : cases) {
    auto decoded = decode(message("upload", std::string("b") + test.base64));
    ASSERT_TRUE(decoded) << test.base64 << ": " << decoded.error();
    EXPECT_EQ(std::get<framework::RawBytes>(decoded->payload).bytes, test.bytes) << test.base64;
  }
}

TEST(IpcMessageTest, MessagesWithoutTheKeyAreRefused) {
  const std::optional<std::string_view> refused[] = {
      std::nullopt,  // not a string: an object posted by hand
      "",
      "e2e_echo",
      key,  // the key alone, without its line feed
      "0123\n\"e2e_echo\"\na{}",
      "\n\"e2e_echo\"\na{}",
      "0123456789abcdef0123456789abcdeF\n\"e2e_echo\"\na{}",
      "0123456789abcdef0123456789abcdef0\n\"e2e_echo\"\na{}",
  };
  for (const auto& given : refused) {
    auto decoded = decode_ipc_message(given, key);
    ASSERT_FALSE(decoded) << given.value_or("(none)");
    EXPECT_EQ(decoded.error(), refused_message_text) << given.value_or("(none)");
  }
  // A view whose key is unknown (empty) refuses everything, an empty key included.
  auto keyless = decode_ipc_message(message("e2e_echo", "a{}", ""), "");
  ASSERT_FALSE(keyless);
  EXPECT_EQ(keyless.error(), refused_message_text);
}

TEST(IpcMessageTest, ArgumentsNestedDeeperThanTheLimitAreRefused) {
  // Deep enough to overflow the stack once the value is copied.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  auto decoded = decode(message("e2e_echo", "a" + deep));
  ASSERT_FALSE(decoded);
  EXPECT_THAT(decoded.error(), ::testing::HasSubstr("nested deeper than 512 levels"));
}

TEST(IpcMessageTest, MalformedMessagesFailWithTheirReason) {
  struct Case {
    std::string text;
    std::string error;  // the whole text, or after "~" a part of it
  };
  const std::string head = std::string(key) + "\n";
  const Case cases[] = {
      {head, "invoke: the command name is missing"},
      {head + "\"no line feed after the name\"", "invoke: the command name is missing"},
      {head + "e2e_echo\na{}", "invoke: the command name is missing"},
      {head + "7\na{}", "invoke: the command name is missing"},
      {message("x", "a{"), "~line 1"},
      {message("x", "a{} trailing"), "~line 1"},
      {message("x", "a"), "~line 1"},
      {message("x", "ba*b="), "invoke: the raw arguments are not valid base64"},
      {message("x", "{}"), "invoke: the arguments are of no known kind"},
  };
  for (const auto& test : cases) {
    auto decoded = decode(test.text);
    ASSERT_FALSE(decoded) << test.text;
    if (test.error.starts_with("~")) {
      EXPECT_THAT(decoded.error(), ::testing::HasSubstr(test.error.substr(1))) << test.text;
    } else {
      EXPECT_EQ(decoded.error(), test.error) << test.text;
    }
  }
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
