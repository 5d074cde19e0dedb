// The descriptor limit, on the GTK platform: started under a soft limit far
// below its hard one, as desktop sessions start programs, the program raises
// its own to the hard one, and the processes it starts (a project's runtime,
// an inspection run) get back the soft limit it was started with.

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "stand_in_runtime_test.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using support::Json;

using DescriptorLimitTest = StandInRuntime;

constexpr unsigned long start_limit = 512;

TEST_F(DescriptorLimitTest, TheProgramRaisesItsOwnAndItsChildrenGetTheOneItWasStartedWith) {
  rlimit own{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0) << std::strerror(errno);
  if (own.rlim_max <= start_limit) GTEST_SKIP() << "the hard descriptor limit is " << own.rlim_max;
  app_soft_descriptor_limit_ = start_limit;
  AppProcess* app = start_app();
  ASSERT_TRUE(app);

  rlimit program{};
  ASSERT_EQ(::prlimit(app->pid(), RLIMIT_NOFILE, nullptr, &program), 0) << std::strerror(errno);
  EXPECT_EQ(program.rlim_cur, own.rlim_max) << "the program kept the soft limit it was started with";
  EXPECT_EQ(program.rlim_max, own.rlim_max);

  const Json started_with{{"soft", start_limit}, {"hard", own.rlim_max}};
  const fs::path project = temp_ / "projects" / "Limited.ufo";
  fs::create_directories(project);
  auto opened = app->run_in_page("launcher", "return await window.__vantoIpc.invoke('open_project', { project: " +
                                                 Json(fs::canonical(project).string()).dump() + " });");
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(opened->value("value", Json("no value")), Json(nullptr)) << opened->dump();
  const auto runtime = control_.wait_for({.event = "start", .key = "Limited.ufo"});
  ASSERT_TRUE(runtime);
  EXPECT_EQ((*runtime)["descriptor_limit"], started_with);

  const fs::path font = temp_ / "Limited.otf";
  std::ofstream(font) << "single\n";
  auto kind = app->run_in_page("launcher", "return await window.__vantoIpc.invoke('import_kind', { source: " +
                                               Json(font.string()).dump() + " });");
  ASSERT_TRUE(kind) << kind.error();
  EXPECT_EQ(kind->value("value", Json("no value")), Json("single")) << kind->dump();
  const auto inspection = control_.wait_for({.event = "start", .key = "Limited.otf"});
  ASSERT_TRUE(inspection);
  EXPECT_EQ((*inspection)["descriptor_limit"], started_with);
}

}  // namespace
}  // namespace e2e
