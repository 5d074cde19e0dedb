// The application context built from the compiled configuration: identity,
// the declared window, the updater's settings, package information, global
// scripts and the default window icon.

#include "configuration/generated_context.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "configuration/compiled_data.hpp"
#include "support/text/base64.hpp"
#include "support/url/url.hpp"

namespace {

using configuration::EmbeddedAssets;
using configuration::generated_context;

// A failed decode becomes the text "<not base64>", so the size and prefix checks that follow fail
// on a visible value rather than on an empty optional.
std::string decode_base64(const std::string& text) {
  return support::text::decode_base64(text).value_or("<not base64>");
}

// Reads the four bytes from `at` on as one big-endian unsigned number, and bytes.at throws
// std::out_of_range when fewer than at + 4 bytes exist. For the bytes 00 00 01 00 the value goes
// 0, 0, 1, then 1 << 8 = 256.
std::uint32_t big_endian_at(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

// Builds a fresh context from the compiled assets before every test. A failed build stops the test
// in SetUp, so no test body reads an empty context.
class GeneratedContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto built = generated_context(EmbeddedAssets::compiled());
    ASSERT_TRUE(built) << built.error();
    context = std::move(*built);
  }

  framework::Context context;
};

TEST_F(GeneratedContextTest, CarriesTheProductIdentity) {
  EXPECT_EQ(context.config.product_name, "vanto.app");
  EXPECT_EQ(context.config.version, "0.1.38");
  EXPECT_EQ(context.config.identifier, "app.vanto.local.prototype");

  const auto& package = context.package;
  EXPECT_EQ(package.name, "vanto.app");
  // The package version is the configured version text read into its parts, and text() must give
  // back that same text.
  EXPECT_EQ(package.version.major, 0u);
  EXPECT_EQ(package.version.minor, 1u);
  EXPECT_EQ(package.version.patch, 38u);
  EXPECT_EQ(package.version.pre_release, "");
  EXPECT_EQ(package.version.build, "");
  EXPECT_EQ(package.version.text(), "0.1.38");
  EXPECT_EQ(package.authors, "");
  EXPECT_EQ(package.description, "");
  EXPECT_EQ(package.package_name, "vanto-local-desktop");
}

TEST_F(GeneratedContextTest, DeclaresOnlyTheLauncherWindowAsShipped) {
  ASSERT_EQ(context.config.windows.size(), 1u);
  const auto& window = context.config.windows.front();
  EXPECT_EQ(window.label, "launcher");
  EXPECT_EQ(window.url.value, "index.html");
  EXPECT_EQ(window.title, "vanto.app");
  EXPECT_EQ(window.width, 1100);
  EXPECT_EQ(window.height, 760);
  // The system places it; the setup hook, not the declaration, maximizes it
  // on a first start; it exists from start-up on, shown, focused, decorated
  // and resizable.
  EXPECT_EQ(window.x, std::nullopt);
  EXPECT_EQ(window.y, std::nullopt);
  EXPECT_FALSE(window.maximized);
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.focus);
  EXPECT_TRUE(window.decorations);
  EXPECT_TRUE(window.resizable);
  EXPECT_TRUE(window.create);
}

TEST_F(GeneratedContextTest, TheUpdaterIsTheOnlyFacilityWithSettingsInOrder) {
  const auto& plugins = context.config.plugins;
  // These checks are fatal because size() and at() only make sense on an object, and at() throws
  // for a missing key.
  ASSERT_TRUE(plugins.is_object());
  ASSERT_EQ(plugins.size(), 1u);
  const auto& updater = plugins.at("updater");
  std::vector<std::string> keys;
  // Keys are gathered in the object's iteration order and compared with the whole list, so an
  // extra, missing or reordered setting fails.
  for (const auto& [key, value] : updater.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"endpoints", "pubkey", "requireSignedVersion"}));
  EXPECT_EQ(updater.at("requireSignedVersion"), true);

  ASSERT_EQ(updater.at("endpoints").size(), 1u);
  // Only the scheme and path of the single endpoint are pinned, and the host is left free.
  auto endpoint = support::url::Url::parse(updater.at("endpoints")[0].get<std::string>());
  ASSERT_TRUE(endpoint);
  EXPECT_EQ(endpoint->scheme(), "https");
  EXPECT_EQ(endpoint->path(), "/downloads/desktop/beta/latest.json");
}

// The key is the base64 text of a minisign public-key file: a comment that
// names the key id, then the key line: "Ed", the 8-byte key id and the
// 32-byte Ed25519 key.
TEST_F(GeneratedContextTest, ThePublicKeyIsAMinisignPublicKeyFile) {
  const std::string pubkey = context.config.plugins.at("updater").at("pubkey").get<std::string>();
  // 152 base64 characters hold 113 bytes: the 39-character comment prefix, 16 hex digits and a
  // newline, then 56 key characters and a newline, padded up to a multiple of four.
  EXPECT_EQ(pubkey.size(), 152u);
  const std::string file = decode_base64(pubkey);
  const auto newline = file.find('\n');
  ASSERT_NE(newline, std::string::npos) << file;
  const std::string comment = file.substr(0, newline);
  const std::string key_text = file.substr(newline + 1);

  const std::string comment_start = "untrusted comment: minisign public key ";
  ASSERT_TRUE(comment.starts_with(comment_start)) << comment;
  const std::string key_id_hex = comment.substr(comment_start.size());
  ASSERT_EQ(key_id_hex.size(), 16u);
  EXPECT_THAT(key_id_hex, ::testing::MatchesRegex("[0-9A-F]+"));

  // 56 base64 characters decode without padding to 42 bytes: the 2-byte tag, the 8-byte key id and
  // the 32-byte key.
  ASSERT_EQ(key_text.size(), 57u);
  ASSERT_EQ(key_text.back(), '\n');
  const std::string key = decode_base64(key_text.substr(0, 56));
  ASSERT_EQ(key.size(), 42u);
  EXPECT_EQ(key.substr(0, 2), "Ed");

  // The comment prints the little-endian key id as one hexadecimal number.
  std::string id_from_key;
  // Bytes 2 to 9 are read from last to first, so the little-endian id prints most significant byte
  // first, in the upper-case digits the comment uses. If key[9] is 0xAB and key[2] is 0x01, the
  // text starts "AB" and ends "01".
  for (std::size_t i = 9; i >= 2; --i) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(key[i]);
    id_from_key += hex[byte >> 4];
    id_from_key += hex[byte & 0xf];
  }
  EXPECT_EQ(id_from_key, key_id_hex);
}

TEST_F(GeneratedContextTest, EveryWebViewGetsTheFourGlobalScriptsInOrder) {
  ASSERT_EQ(context.global_scripts.size(), 4u);
  EXPECT_THAT(context.global_scripts[0], ::testing::HasSubstr("window.__VANTO__ = {"));
  EXPECT_THAT(context.global_scripts[1], ::testing::HasSubstr("api.dialog = {"));
  EXPECT_THAT(context.global_scripts[2], ::testing::HasSubstr("api.updater = {"));
  EXPECT_THAT(context.global_scripts[3], ::testing::HasSubstr("api.windowState = {"));
}

TEST_F(GeneratedContextTest, TheDefaultWindowIconIsASquarePngOf256Pixels) {
  const std::string& png = context.default_window_icon_png;
  // More than 24 bytes keeps the reads at offsets 16 to 23 within the text.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // After the 8-byte signature come the 4-byte length of the first chunk and then its type, which
  // must be IHDR. Width and height follow as big-endian numbers at offsets 16 and 20.
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(big_endian_at(png, 16), 256u);
  EXPECT_EQ(big_endian_at(png, 20), 256u);
}

TEST_F(GeneratedContextTest, TheContextOwnsThePageFiles) {
  // Checked first because keys() goes through the pointer. The page files are keyed by path with a
  // leading slash.
  ASSERT_NE(context.assets, nullptr);
  EXPECT_EQ(context.assets->keys(), (std::vector<std::string>{"/index.html", "/launcher.js"}));
}

TEST(GeneratedContextVersion, AVersionThatDoesNotParseFailsTheContext) {
  configuration::Settings settings = configuration::compiled::settings;
  // The settings are a copy, so this change touches this test only. Lacking a patch number, "0.1"
  // fails, and the error carries the parser's wording.
  settings.version = "0.1";
  auto built = configuration::context_from(settings, EmbeddedAssets::compiled());
  ASSERT_FALSE(built);
  EXPECT_NE(built.error().find("is not a semantic version"), std::string::npos) << built.error();

  // A pre-release is accepted: the package version holds it as a separate part, while
  // config.version keeps the whole text.
  settings.version = "0.1.38-beta.2";
  built = configuration::context_from(settings, EmbeddedAssets::compiled());
  ASSERT_TRUE(built) << built.error();
  EXPECT_EQ(built->package.version.pre_release, "beta.2");
  EXPECT_EQ(built->config.version, "0.1.38-beta.2");
}

}  // namespace
