// The build step's own rules: reading the configuration file, placing keys
// in the perfect-hash table, and finding the scripts to digest.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/temp_dir.hpp"
#include "configuration/file_table.hpp"
#include "configuration/generator/build_config.hpp"
#include "configuration/generator/script_digests.hpp"
#include "configuration/generator/slot_layout.hpp"
#include "support/files/read_file.hpp"
#include "support/json.hpp"

namespace {

using namespace configuration::generator;

// For each key count, the layout maps every table slot to the index of the key it holds, or to
// nothing, and the test rebuilds the stored table from that map.
TEST(SlotLayout, EveryKeyGetsASlotOfItsOwnThatTheLookupFinds) {
  for (std::size_t count : {1u, 2u, 7u, 40u, 300u}) {
    SCOPED_TRACE(count);
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < count; ++i) keys.push_back("/folder/file-" + std::to_string(i) + ".js");
    auto layout = lay_out_slots(keys);
    ASSERT_TRUE(layout) << layout.error();

    // Empty slots keep a default StoredFile. Each filled slot stores its key's index in the size
    // field, so a lookup shows which key it landed on.
    std::vector<configuration::StoredFile> slots(layout->slots.size());
    std::set<std::size_t> placed;
    for (std::size_t slot = 0; slot < layout->slots.size(); ++slot) {
      if (!layout->slots[slot]) continue;
      placed.insert(*layout->slots[slot]);
      slots[slot] = {keys[*layout->slots[slot]], {}, *layout->slots[slot]};
    }
    EXPECT_EQ(placed.size(), count);
    // A seed alone avoids collisions in a table that grows about with the square of the keys.
    EXPECT_LE(layout->slots.size(), std::max<std::size_t>(2 * count, count * count / 8));

    // The table is built with the seed the layout chose, because the lookup needs that seed to
    // reach the slots.
    const configuration::FileTable table{slots, layout->seed};
    for (std::size_t i = 0; i < count; ++i) {
      const auto* found = table.find(keys[i]);
      ASSERT_NE(found, nullptr) << keys[i];
      EXPECT_EQ(found->size, i);
    }
    // Near misses of the stored names must all miss: empty, a bare slash, a missing digit, a
    // longer extension and another letter case. So find has to compare the stored name, not just
    // land on a filled slot.
    for (const char* absent : {"", "/", "/folder/file-.js", "/folder/file-0.jsx", "/FOLDER/file-0.js"}) {
      EXPECT_EQ(table.find(absent), nullptr) << absent;
    }
  }
}

TEST(SlotLayout, AKeyTwiceIsRefused) {
  // A repeated key is an error with this exact text, while no keys at all is not an error but an
  // empty table.
  EXPECT_EQ(lay_out_slots({"/a", "/b", "/a"}).error(), "a key appears twice among the page files");
  EXPECT_TRUE(lay_out_slots({})->slots.empty());
}

TEST(ScriptDigests, FindsScriptsWrittenInsideAPageOnly) {
  // A script with a src attribute counts as external and is skipped, in any letter case and even
  // with a body, while attributes such as type or data-src do not exclude one. Bodies are kept
  // byte for byte, and an empty body yields nothing. Tags named scripts or noscript do not match,
  // and an unclosed script runs to the end of the text.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
      {"<script defer src=\"/launcher.js\"></script>", {}},
      {"<SCRIPT SRC='/a.js'>ignored()</SCRIPT>", {}},
      {"<script>one()</script><p>x</p><script type=module>\r\ntwo()\r\n</script>", {"one()", "\r\ntwo()\r\n"}},
      {"<script data-src=\"x\">three()</script>", {"three()"}},
      {"<scripts>not()</scripts><script></script>", {}},
      {"<noscript>no</noscript>", {}},
      {"<script>unclosed()", {"unclosed()"}},
  };
  for (const auto& [html, scripts] : cases) {
    SCOPED_TRACE(html);
    EXPECT_EQ(inline_scripts(html), scripts);
  }
}

TEST(ScriptDigests, LineEndsAreNormalisedBeforeHashing) {
  // Only a carriage return directly before a line feed is dropped, and a lone one stays.
  EXPECT_EQ(without_carriage_returns_before_line_feeds("a\r\nb\r\n\rc\r"), "a\nb\n\rc\r");
  EXPECT_EQ(script_hash_source("let a;\r\nlet b;\r\n"), script_hash_source("let a;\nlet b;\n"));
  // A lone carriage return is not read as a line end, so it changes the hash.
  EXPECT_NE(script_hash_source("let a;\rlet b;\r"), script_hash_source("let a;\nlet b;\n"));
  // SHA-256 of the empty text.
  EXPECT_EQ(script_hash_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");

  // Files ending in .js or .mjs, in any letter case, give global digests in the order given. Style
  // sheets give none, and each HTML page gets the digests of its inline scripts.
  const auto digests = digest_scripts(
      {{"/index.html", "<script>inline()</script>"}, {"/lib/a.js", "a()"}, {"/style.css", "p{}"}, {"/b.MJS", "b()"}});
  EXPECT_EQ(digests.global, (std::vector<std::string>{script_hash_source("a()"), script_hash_source("b()")}));
  ASSERT_EQ(digests.pages.size(), 1u);
  EXPECT_EQ(digests.pages.at("/index.html"), std::vector<std::string>{script_hash_source("inline()")});
}

// Reads the shipped configuration before each test. read writes a changed copy as
// config/application.json in a temporary folder and reads that file back.
class BuildConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    auto text = support::files::read_file(VANTO_CONFIG_FILE);
    ASSERT_TRUE(text) << text.error();
    document = support::parse_json(*text).value();
  }

  support::Result<BuildConfig> read(const support::Json& changed) {
    const auto file = folder / "config" / "application.json";
    // The config folder has to exist before the stream can create the file in it.
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream is flushed and closed at the end of this statement, before
    // read_build_config opens the file.
    std::ofstream(file) << changed.dump(2);
    return read_build_config(file);
  }

  support::Json document;
  test_support::TempDir folder;
};

TEST_F(BuildConfigFile, ReadsTheProgramsConfiguration) {
  auto config = read_build_config(VANTO_CONFIG_FILE);
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config->page_folder, std::filesystem::path(VANTO_UI_FOLDER).lexically_normal());
  ASSERT_EQ(config->icons.size(), 3u);
  EXPECT_EQ(config->icons[0].filename(), "icon.png");
  EXPECT_EQ(config->icons[0].parent_path().filename(), "icons");
  EXPECT_TRUE(config->global_scripts);
  EXPECT_EQ(config->access.commands.size(), 94u);
  EXPECT_TRUE(std::is_sorted(config->access.commands.begin(), config->access.commands.end()));
}

TEST_F(BuildConfigFile, RefusesSettingsTheProgramCannotHonour) {
  // Each case makes one change: a JSON pointer into the document, the value written there and the
  // exact error expected.
  struct Case {
    const char* pointer;
    support::Json value;
    const char* error;
  };
  const std::vector<Case> cases{
      {"/window/maximized", true, "unknown setting \"window.maximized\""},
      {"/identity/version", 38, "setting \"identity.version\" must be a non-empty string"},
      {"/window/width", 0, "setting \"window.width\" must be a positive number"},
      {"/security/contentSecurityPolicy", "default-src 'self'",
       "setting \"security.contentSecurityPolicy\" must be null: the asset scheme serves pages without a content "
       "security policy"},
      {"/security/freezePrototype", true,
       "setting \"security.freezePrototype\" must be false: the framework's scripts leave Object.prototype as it is"},
      {"/plugins/dialog", support::Json::object(), "unknown setting \"plugins.dialog\""},
      {"/plugins/updater/endpoints/0", "http://downloads.vanto.app/latest.json",
       "setting \"plugins.updater.endpoints\" must hold https addresses only, not "
       "http://downloads.vanto.app/latest.json"},
      {"/plugins/updater/pubkey", "RWRLFS91bF6FhGjdxaM3BTMJD4+Mr9tSMUJ7hTT0IxDNSaRhIPxYMunQ",
       "setting \"plugins.updater.pubkey\" does not decode to a minisign public-key file (no comment line)"},
      {"/access/pages", "remote",
       "setting \"access.pages\" must be \"local\": built-in commands are open to the "
       "program's own pages only"},
      {"/access/commands/app/0", "version", "setting \"access.commands.app\" names \"version\" twice"},
      {"/packaging/icons", support::Json::array({"icons/icon.ico"}),
       "setting \"packaging.icons\" must name a PNG image, the default window icon"},
  };
  for (const auto& change : cases) {
    SCOPED_TRACE(change.pointer);
    support::Json changed = document;
    // Writing through a pointer creates a missing member such as window.maximized, and index 0
    // replaces the first array element. The repeat error therefore needs the app command list to
    // name version at another index.
    changed[support::Json::json_pointer(change.pointer)] = change.value;
    auto config = read(changed);
    ASSERT_FALSE(config);
    EXPECT_EQ(config.error(), change.error);
  }

  support::Json without_window = document;
  // Removing the whole window section gives the missing-setting error.
  without_window.erase("window");
  EXPECT_EQ(read(without_window).error(), "missing setting \"window\"");
}

}  // namespace
