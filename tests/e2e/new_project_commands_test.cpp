// The launcher commands that prepare a new project, as the launcher page
// meets them in the real program: the character sets and the inspection of a
// font to import, answered by the stand-in local runtime at the place the
// shell looks for it when VANTO_LOCAL_RUNTIME is unset (the e2e programs run
// in a clean environment without it).

#include <filesystem>
#include <fstream>
#include <string>

#include "common/local_runtime/runtime_folders.hpp"
#include "e2e_fixture.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using support::Json;

class NewProjectCommandsTest : public E2eTest {
 protected:
  // What the launcher page's invoke(name, args) settles to: {"value"} or {"error"}.
  static Json invoke(AppProcess& app, const std::string& name, const Json& args) {
    auto report = app.run_in_page("launcher", "return await window.__vantoIpc.invoke(" + support::dump_json(name) +
                                                  ", " + support::dump_json(args) + ");");
    EXPECT_TRUE(report) << report.error();
    return report ? *report : Json();
  }
};

TEST_F(NewProjectCommandsTest, TheLauncherPageListsTheRuntimesSetsAndLearnsAFontsKind) {
  // A hard link, not a symbolic one: the program finds its resources beside
  // the path the system started it from.
  const fs::path program = temp_ / "installed" / "vanto_e2e_app";
  fs::create_directories(program.parent_path());
  fs::create_hard_link(VANTO_E2E_APP, program);
  const auto location = test_support::local_runtime::make_default_location(program);
  std::ofstream(location.charsets / "meta.json") << R"({"latin": {"title": "Latin"}, "greek": {"title": "Greek"}})";
  std::ofstream(location.charsets / "latin.tsv") << "";
  std::ofstream(location.charsets / "greek.tsv") << "";
  // The stand-in's verdict is the font file's own bytes.
  const fs::path font = temp_ / "fonts" / "Book Family.otf";
  fs::create_directories(font.parent_path());
  std::ofstream(font) << "family\n";

  AppProcess* app = start_app({}, "home", program);
  ASSERT_TRUE(app);
  EXPECT_EQ(invoke(*app, "project_charsets", Json::object())["value"],
            Json::parse(R"([["greek", "Greek"], ["latin", "Latin"]])"));
  EXPECT_EQ(invoke(*app, "import_kind", {{"source", font.string()}})["value"], Json("family"));
  EXPECT_EQ(invoke(*app, "import_kind", {{"source", (temp_ / "fonts" / "missing.otf").string()}})["error"],
            Json("Could not read the selected font."));
}

}  // namespace
}  // namespace e2e
