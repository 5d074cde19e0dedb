// Where a duplicate goes: the dialog's suggestion and folder, and the path
// the copy opens from, read from paths alone.

#include "project_sessions/duplication/duplicate_destination.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace project_sessions_test {
namespace {

namespace fs = std::filesystem;
using project_sessions::duplicate_file_name;
using project_sessions::duplicate_project_path;
using project_sessions::duplicate_start_folder;

std::string text_of(const support::Result<fs::path>& result) {
  return result ? result->string() : "error: " + result.error();
}

TEST(DuplicateDestination, SuggestsANameAndAFolderFromTheProject) {
  struct Case {
    fs::path project;
    std::string name;
    std::string folder;
  };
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

TEST(DuplicateDestination, AProjectWithoutAFolderHasNoDialog) {
  for (const fs::path project : {"/", "", "Sans.ufo"}) {
    SCOPED_TRACE(project.string());
    EXPECT_EQ(text_of(duplicate_start_folder(project)), "error: Missing source folder");
  }
  EXPECT_EQ(duplicate_file_name("/"), "Font Copy.ufo");
}

TEST(DuplicateDestination, TheCopyOfAFamilyOpensFromTheDesignspaceNamedAfterItsFolder) {
  struct Case {
    fs::path destination;
    bool family;
    std::string opened;
  };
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
