/*
 * Tests a window-state facility that saves window geometry under the per-user configuration folder
 * when the app exits and restores it by window label on the next start. Each test points
 * XDG_CONFIG_HOME at a fresh temporary folder through ConfigHome, then runs one or more
 * HeadlessApp lifetimes built by builder_with_window_state. The state is only on disk after
 * finish(), so a second HeadlessApp started afterwards is what sees the restore. Other cases put a
 * folder, a FIFO, a link to /dev/zero, an oversized file or hostile JSON where the file should go,
 * and check that the run starts with no state and ends with code 0. window_states_from_json and
 * window_states_to_json are also tested directly.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "common/headless/headless_app.hpp"
#include "common/headless/minimal_context.hpp"
#include "common/temp_dir.hpp"
#include "framework/app.hpp"
#include "framework/window_state/window_state_facility.hpp"

namespace {

using framework::WindowGeometry;
using test_support::HeadlessApp;
using test_support::minimal_context;

// Points the per-user configuration folder at a fresh folder for one test.
class ConfigHome {
 public:
  // folder_ is a member, so it is built before this body runs and its path is ready; the old value
  // is kept so the destructor can put it back, and setenv's last argument 1 overwrites any value
  // already set.
  ConfigHome() {
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    if (previous != nullptr) previous_ = previous;
    setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1);
  }
  // A variable that was unset before the test is unset again rather than set to an empty string,
  // so later tests see the same environment as before.
  ~ConfigHome() {
    if (previous_) {
      setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }
  // Gives the path where the facility is expected to write its file: the configuration folder,
  // then the test identifier, then window_state_file_name.
  std::filesystem::path state_file() const {
    return folder_.path() / test_support::test_identifier / framework::window_state_file_name;
  }

 private:
  // Members are destroyed after the destructor body, so the variable is restored before this
  // folder goes away.
  test_support::TempDir folder_;
  std::optional<std::string> previous_;
};

framework::Builder builder_with_window_state() {
  framework::Builder builder;
  builder.facility(std::make_unique<framework::WindowStateFacility>());
  return builder;
}

// The first run starts with no file, resizes and maximizes "main", and records the geometry the
// platform reports. The second run has the same "main" plus a new "other": only "main" has a saved
// entry to restore.
TEST(WindowStateFacility, SavesAtExitAndRestoresByLabelOnTheNextRun) {
  ConfigHome home;
  WindowGeometry saved;
  {
    HeadlessApp first;
    ASSERT_TRUE(first.start(builder_with_window_state(), minimal_context({"main"})));
    auto restored = first.platform().window("main");
    ASSERT_TRUE(restored.has_value());
    EXPECT_FALSE(restored->restored_from.has_value());  // first start: nothing saved yet
    ASSERT_TRUE(first.platform().resize("main", 640, 480));
    ASSERT_TRUE(first.app().window("main")->maximize());
    auto geometry = first.platform().geometry("main");
    ASSERT_TRUE(geometry.has_value());
    // The geometry is read after the maximize, so the saved value is the one the second run must
    // report as restored_from.
    saved = *geometry;
    ASSERT_TRUE(first.finish().has_value());
  }
  // The file exists here because the first HeadlessApp called finish() and went out of scope.
  ASSERT_TRUE(std::filesystem::is_regular_file(home.state_file()));

  HeadlessApp second;
  ASSERT_TRUE(second.start(builder_with_window_state(), minimal_context({"main", "other"})));
  auto main = second.platform().window("main");
  ASSERT_TRUE(main.has_value());
  EXPECT_EQ(main->restored_from, saved);
  EXPECT_TRUE(main->maximized);
  EXPECT_FALSE(second.platform().window("other")->restored_from.has_value());
}

// "closed" is closed well before the exit, yet its 300x200 size must still be in the file written
// at exit, next to the still-open "kept".
TEST(WindowStateFacility, KeepsTheStateOfAWindowClosedBeforeTheExit) {
  ConfigHome home;
  {
    HeadlessApp run;
    ASSERT_TRUE(run.start(builder_with_window_state(), minimal_context({"closed", "kept"})));
    ASSERT_TRUE(run.platform().resize("closed", 300, 200));
    ASSERT_TRUE(run.platform().request_close("closed").has_value());
    ASSERT_TRUE(run.finish().has_value());
  }
  std::ifstream file(home.state_file());
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  auto states = framework::window_states_from_json(text);
  ASSERT_TRUE(states.contains("closed"));
  ASSERT_TRUE(states.contains("kept"));
  EXPECT_EQ(states["closed"].width, 300u);
  EXPECT_EQ(states["closed"].height, 200u);
}

// create_directories on the file's own path puts a folder there, so writing the state file must
// fail; the run must still finish with code 0 and leave the folder in place.
TEST(WindowStateFacility, AFailedWriteIsIgnored) {
  ConfigHome home;
  std::filesystem::create_directories(home.state_file());  // a folder where the file should go
  HeadlessApp run;
  ASSERT_TRUE(run.start(builder_with_window_state(), minimal_context({"main"})));
  auto outcome = run.finish();
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->exit_code, 0);
  EXPECT_TRUE(std::filesystem::is_directory(home.state_file()));
}

// Deleter for a heap-held descriptor: it closes the descriptor and frees the int. A null
// Descriptor, as file_holding returns, never reaches it.
struct DescriptorCloser {
  void operator()(const int* fd) const {
    ::close(*fd);
    delete fd;
  }
};
using Descriptor = std::unique_ptr<int, DescriptorCloser>;

// What lies where the state file should be; every case but the folder and
// /dev/zero holds this state, so a reader that took it would restore "main".
struct UnreadableStateCase {
  const char* what;
  std::function<Descriptor(const std::filesystem::path&)> put;  // a descriptor to keep open during the run
};

// A full state for "main" that is maximized; restoring it would set both restored_from and
// maximized, which the unreadable-file test checks stay unset.
constexpr const char* saved_main = R"({"main":{"x":10,"y":20,"width":300,"height":200,"maximized":true}})";

// A plain file needs nothing held open during the run, so an empty Descriptor is returned.
Descriptor file_holding(const std::filesystem::path& at, const std::string& bytes) {
  std::ofstream(at, std::ios::binary) << bytes;
  return nullptr;
}

// A FIFO whose buffer holds the state and whose writer has gone: a reader
// that does not block reads the state and then its end; an ordinary open
// would wait for a writer for good.
Descriptor fifo_holding(const std::filesystem::path& at, const std::string& bytes) {
  // The reader is opened without blocking before the writer, because a write-only open of a FIFO
  // waits until some reader exists.
  EXPECT_EQ(::mkfifo(at.c_str(), 0600), 0);
  Descriptor reader(new int(::open(at.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)));  // keeps the buffer alive
  EXPECT_GE(*reader, 0);
  const int writer = ::open(at.c_str(), O_WRONLY | O_CLOEXEC);
  EXPECT_GE(writer, 0);
  EXPECT_EQ(::write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(writer);
  return reader;
}

TEST(WindowStateFacility, WhatIsNotASaneStateFileStartsAsWithNoState) {
  // 100,000 opening brackets and then as many closing ones: well-formed JSON whose depth alone
  // makes it unreadable.
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  const UnreadableStateCase cases[] = {
      {"a FIFO", [](const auto& at) { return fifo_holding(at, saved_main); }},
      {"a link to /dev/zero",
       [](const auto& at) {
         std::filesystem::create_symlink("/dev/zero", at);
         return Descriptor();
       }},
      {"a folder",
       [](const auto& at) {
         std::filesystem::create_directory(at);
         return Descriptor();
       }},
      {"a file over the limit",
       [](const auto& at) {
         std::string padded = saved_main;
         // Spaces pad the text to one byte over window_state_file_limit, so the JSON stays valid
         // and only its size is wrong.
         padded.resize(framework::window_state_file_limit + 1, ' ');
         return file_holding(at, padded);
       }},
      {"JSON nested 100,000 deep",
       [&](const auto& at) {
         std::string text = saved_main;
         // The insert goes just before the final brace, so the text becomes saved_main's entry
         // followed by ,"deep": and the nested arrays, then the closing brace.
         text.insert(text.size() - 1, R"(,"deep":)" + deep);
         return file_holding(at, text);
       }},
      {"garbage after a state",
       [](const auto& at) { return file_holding(at, std::string(saved_main) + "\xff\x01garbage"); }},
  };
  // Each case gets its own configuration folder. kept is declared before run, so run is destroyed
  // first and the FIFO reader outlives the whole app run.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    ConfigHome home;
    std::filesystem::create_directories(home.state_file().parent_path());
    const Descriptor kept = test.put(home.state_file());

    HeadlessApp run;
    ASSERT_TRUE(run.start(builder_with_window_state(), minimal_context({"main"})));
    auto main = run.platform().window("main");
    ASSERT_TRUE(main.has_value()) << main.error();
    // Neither restored_from nor maximized being set shows that saved_main was not taken from
    // whatever lay at the path.
    EXPECT_FALSE(main->restored_from.has_value());
    EXPECT_FALSE(main->maximized);
    auto outcome = run.finish();
    ASSERT_TRUE(outcome.has_value()) << outcome.error();
    EXPECT_EQ(outcome->exit_code, 0);
  }
}

// "bad" has a string where a number belongs and "worse" is not an object, so each is dropped alone
// and only "good" stays; text that does not parse gives an empty map; writing the result and
// reading it back must give the same map.
TEST(WindowStateFile, BrokenEntriesAreSkippedAndABrokenFileReadsAsEmpty) {
  auto states = framework::window_states_from_json(
      R"({"good":{"x":1,"y":2,"width":3,"height":4,"maximized":true},"bad":{"x":"one"},"worse":7})");
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states["good"], (WindowGeometry{1, 2, 3, 4, true}));
  EXPECT_TRUE(framework::window_states_from_json("{not json").empty());

  auto round_trip = framework::window_states_from_json(framework::window_states_to_json(states));
  EXPECT_EQ(round_trip, states);
}

}  // namespace
