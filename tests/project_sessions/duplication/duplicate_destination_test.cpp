// Where a duplicate goes: the dialog's suggestion and folder, and the path
// the copy opens from, read from paths alone.

#include "project_sessions/duplication/duplicate_destination.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/text/utf8.hpp"

namespace project_sessions_test {
namespace {

namespace fs = std::filesystem;
using project_sessions::duplicate_file_name;
using project_sessions::duplicate_project_path;
using project_sessions::duplicate_start_folder;

std::string text_of(const support::Result<fs::path>& result) {
  // Gives the path text, or the error behind an "error: " prefix.
  return result ? result->string() : "error: " + result.error();
}

TEST(DuplicateDestination, SuggestsANameAndAFolderFromTheProject) {
  struct Case {
    fs::path project;
    std::string name;
    std::string folder;
  };
  // A trailing slash is ignored, and the designspace extension is matched in any case. A family's
  // suggestion has no extension, and its folder is the one above the family's own:
  // /Fonts/Sans/Sans.designspace gives /Fonts.
  const Case cases[] = {
      {"/Fonts/Sans.ufo", "Sans Copy.ufo", "/Fonts"},
      {"/Fonts/Sans.ufo/", "Sans Copy.ufo", "/Fonts"},
      {"/Fonts/Sans/Sans.designspace", "Sans Copy", "/Fonts"},
      {"/Fonts/Sans/Sans.designspace/", "Sans Copy", "/Fonts"},
      {"/Fonts/Caps/Caps.DesignSpace", "Caps Copy", "/Fonts"},
      {"/Fonts/Caps/Caps.DESIGNSPACE", "Caps Copy", "/Fonts"},
      // A family at the top has no folder above its own.
      {"/Top.designspace", "Top Copy", "/"},
      {"/Sans.ufo", "Sans Copy.ufo", "/"},
      // Only the last extension goes; a leading dot is no extension.
      {"/Fonts/Sans.Bold.ufo", "Sans.Bold Copy.ufo", "/Fonts"},
      {"/Fonts/.hidden", ".hidden Copy.ufo", "/Fonts"},
      {"/Fonts/Plain", "Plain Copy.ufo", "/Fonts"},
      {"/Fonts/Gr\xC3\xBC\xC3\x9F.ufo", "Gr\xC3\xBC\xC3\x9F Copy.ufo", "/Fonts"},
      // A stem that is not UTF-8 is not shown.
      {"/Fonts/Bad\xFF.ufo", "Font Copy.ufo", "/Fonts"},
      {"/Fonts/Bad\xFF/Bad\xFF.designspace", "Font Copy", "/Fonts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.project.string());
    EXPECT_EQ(duplicate_file_name(c.project), c.name);
    EXPECT_EQ(text_of(duplicate_start_folder(c.project)), c.folder);
  }
}

std::string repeated(const std::string& piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(DuplicateDestination, ALongStemIsCutSoThatTheSuggestionCanBeCreated) {
  const std::string a(1, 'a');
  // Byte counts matter here because the limit below is 255 bytes.
  const std::string u_umlaut = "\u00fc";                    // 2 bytes
  const std::string han = "\u4e2d";                         // 3 bytes
  const std::string e_acute = "e\u0301";                    // a letter and its combining mark: one grapheme, 3 bytes
  const std::string family = "\U0001F469\u200D\U0001F467";  // one emoji, 11 bytes
  struct Case {
    std::string what;
    fs::path project;
    std::string name;
  };
  // A UFO copy's name holds 246 bytes of stem besides " Copy.ufo"; a family
  // folder's 238 besides " Copy", so that "<folder>.designspace" fits too.
  const Case cases[] = {
      {"a UFO of 255 bytes", "/F/" + repeated(a, 251) + ".ufo", repeated(a, 246) + " Copy.ufo"},
      {"a UFO whose copy just fits", "/F/" + repeated(a, 246) + ".ufo", repeated(a, 246) + " Copy.ufo"},
      {"a UFO one byte over", "/F/" + repeated(a, 247) + ".ufo", repeated(a, 246) + " Copy.ufo"},
      {"two-byte letters, the cut inside one", "/F/" + a + repeated(u_umlaut, 125) + ".ufo",
       a + repeated(u_umlaut, 122) + " Copy.ufo"},
      {"Han, 249 bytes", "/F/" + repeated(han, 83) + ".ufo", repeated(han, 82) + " Copy.ufo"},
      {"a mark is not parted from its letter", "/F/" + repeated(a, 244) + e_acute + ".ufo",
       repeated(a, 244) + " Copy.ufo"},
      {"a letter and its mark that fit stay", "/F/" + repeated(a, 243) + e_acute + "bb.ufo",
       repeated(a, 243) + e_acute + " Copy.ufo"},
      {"an emoji sequence is not split", "/F/" + repeated(a, 240) + family + ".ufo", repeated(a, 240) + " Copy.ufo"},
      {"a space left at the cut goes", "/F/" + repeated(a, 245) + " bbbb.ufo", repeated(a, 245) + " Copy.ufo"},
      {"a family of 255 bytes", "/F/X/" + repeated(a, 243) + ".designspace", repeated(a, 238) + " Copy"},
      {"a family whose folder just fits", "/F/X/" + repeated(a, 238) + ".DesignSpace", repeated(a, 238) + " Copy"},
      {"a family one byte over", "/F/X/" + repeated(a, 239) + ".designspace", repeated(a, 238) + " Copy"},
      {"a family in Han", "/F/X/" + repeated(han, 81) + ".designspace", repeated(han, 79) + " Copy"},
      {"a family, a mark at the cut", "/F/X/" + repeated(a, 236) + e_acute + "bbb.designspace",
       repeated(a, 236) + " Copy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = duplicate_file_name(c.project);
    EXPECT_EQ(name, c.name);
    EXPECT_TRUE(support::text::is_valid_utf8(name));
    EXPECT_LE(name.size(), 255u);
    // For a family, the Designspace file the copy opens from must fit as well: a 243-byte folder
    // name plus ".designspace" is 255.
    if (project_sessions::is_family_project(c.project)) {
      const auto opened = duplicate_project_path(fs::path("/F") / name, true);
      ASSERT_TRUE(opened.has_value());
      EXPECT_LE(opened->filename().native().size(), 255u);
    }
  }
}

TEST(DuplicateDestination, AProjectWithoutAFolderHasNoDialog) {
  // The root, an empty path and a bare name all have no folder above them.
  for (const fs::path project : {"/", "", "Sans.ufo"}) {
    SCOPED_TRACE(project.string());
    EXPECT_EQ(text_of(duplicate_start_folder(project)), "error: Missing source folder");
  }
  // The root has no stem, so the name falls back to "Font".
  EXPECT_EQ(duplicate_file_name("/"), "Font Copy.ufo");
}

TEST(DuplicateDestination, TheCopyOfAFamilyOpensFromTheDesignspaceNamedAfterItsFolder) {
  struct Case {
    fs::path destination;
    bool family;
    std::string opened;
  };
  // A family opens from the Designspace named after its destination folder, keeping dots such as
  // ".v2". Names like "..", the root and a non-UTF-8 folder are refused.
  const Case cases[] = {
      {"/Fonts/Sans Copy.ufo", false, "/Fonts/Sans Copy.ufo"},
      {"/Fonts/Sans Copy", false, "/Fonts/Sans Copy"},
      {"/Fonts/Sans Copy", true, "/Fonts/Sans Copy/Sans Copy.designspace"},
      {"/Fonts/Sans Copy/", true, "/Fonts/Sans Copy/Sans Copy.designspace"},
      {"/Fonts/Sans.v2", true, "/Fonts/Sans.v2/Sans.v2.designspace"},
      {"/Fonts/..", true, "error: Invalid family folder"},
      {"/", true, "error: Invalid family folder"},
      {"/Fonts/Bad\xFF", true, "error: Invalid family folder"},
      // A UFO's copy opens from the destination as chosen, whatever it is.
      {"/Fonts/Bad\xFF", false, "/Fonts/Bad\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination.string());
    EXPECT_EQ(text_of(duplicate_project_path(c.destination, c.family)), c.opened);
  }
}

}  // namespace
}  // namespace project_sessions_test
