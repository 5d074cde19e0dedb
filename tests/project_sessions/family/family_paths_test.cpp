// The names and texts the family commands derive from paths: the folder name
// a save dialog suggests, the Designspace a family folder must hold, and the
// script that tells a launcher page about it.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "project_sessions/family/family_folder_blocking.hpp"
#include "project_sessions/family/remember_family.hpp"

namespace project_sessions_test {
namespace {

using project_sessions::family_created_script;
using project_sessions::family_designspace_path;
using project_sessions::suggested_family_name;

TEST(SuggestedFamilyName, IsTheProjectsLastNameWithoutItsLastExtension) {
  struct Case {
    std::string project;
    std::string suggested;
  };
  const Case cases[] = {
      {"/Fonts/Sans.ufo", "Sans"},
      {"/Fonts/Fam/Fam.designspace", "Fam"},
      {"/Fonts/a.b.ufo", "a.b"},
      {"/Fonts/.hidden", ".hidden"},
      {"/Fonts/..x", "."},
      {"/Fonts/Sans.", "Sans"},
      {"/Fonts/Plain", "Plain"},
      {"Sans.ufo", "Sans"},
      // Trailing separators and "." components name nothing.
      {"/Fonts/Sans.ufo/", "Sans"},
      {"/Fonts/Sans.ufo/.", "Sans"},
      {"/Fonts/Sans.ufo//./", "Sans"},
      // No name at all.
      {"", ""},
      {"/", ""},
      {"/Fonts/..", ""},
      {"..", ""},
      // A Windows path is one name on Linux: only its last dot counts.
      {"C:\\Fonts\\Sans.ufo", "C:\\Fonts\\Sans"},
      // Bytes that are not UTF-8 become U+FFFD.
      {"/Fonts/S\xFFns.ufo", "S\uFFFDns"},
      {"/Fonts/Caf\xC3\xA9.ufo", "Caf\u00E9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(suggested_family_name(c.project), c.suggested) << c.project;
  }
}

TEST(FamilyDesignspacePath, JoinsTheFolderWithItsOwnNameUnchanged) {
  struct Case {
    std::string folder;
    std::optional<std::string> designspace;
  };
  const Case cases[] = {
      {"/Fonts/Fam", "/Fonts/Fam/Fam.designspace"},
      // No separator added after one that is there; nothing made canonical.
      {"/Fonts/Fam/", "/Fonts/Fam/Fam.designspace"},
      {"/Fonts/Fam//", "/Fonts/Fam//Fam.designspace"},
      {"/Fonts/Fam/.", "/Fonts/Fam/./Fam.designspace"},
      {"/Fonts/x/../Fam", "/Fonts/x/../Fam/Fam.designspace"},
      {"Fam", "Fam/Fam.designspace"},
      // Nothing trimmed: a line break is part of the name.
      {"/Fonts/Fam\n", "/Fonts/Fam\n/Fam\n.designspace"},
      {" /Fonts/Fam ", " /Fonts/Fam /Fam .designspace"},
      {"C:\\Fonts\\Fam", "C:\\Fonts\\Fam/C:\\Fonts\\Fam.designspace"},
      // No folder name.
      {"", std::nullopt},
      {"/", std::nullopt},
      {"//", std::nullopt},
      {"/Fonts/..", std::nullopt},
      {"/Fonts/../", std::nullopt},
      {".", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto built = family_designspace_path(c.folder);
    const std::optional<std::string> text = built ? std::optional(built->native()) : std::nullopt;
    EXPECT_EQ(text, c.designspace) << "folder \"" << c.folder << "\"";
  }
}

TEST(FamilyCreatedScript, CarriesThePathAsACompactJsonString) {
  struct Case {
    std::string path;
    std::string detail;
  };
  const Case cases[] = {
      {"/Fonts/Fam/Fam.designspace", R"("/Fonts/Fam/Fam.designspace")"},
      {"C:\\Fonts\\Fam\\Fam.designspace", R"("C:\\Fonts\\Fam\\Fam.designspace")"},
      {"/Fonts/\"Q\"/Q.designspace", R"("/Fonts/\"Q\"/Q.designspace")"},
      {"/Fonts/Line\n\t\x01/x", R"("/Fonts/Line\n\t\u0001/x")"},
      {"/Fonts/Caf\u00E9 \u4E2D/x", "\"/Fonts/Caf\u00E9 \u4E2D/x\""},
      {"/Fonts/a'b/x", R"("/Fonts/a'b/x")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(family_created_script(c.path),
              "window.dispatchEvent(new CustomEvent('family-created',{detail:" + c.detail + "}))")
        << c.path;
  }
}

}  // namespace
}  // namespace project_sessions_test
