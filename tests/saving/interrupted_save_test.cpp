// Each kind of save killed with SIGKILL at random moments while it saves
// over and over: the target is always there and always one content whole,
// old or new; the only thing a kill may leave beside it is a temporary file
// that already holds a whole new content (a kill between its naming and the
// rename), never a part of one.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/temp_dir.hpp"
#include "save_helper_run.hpp"
#include "support/process/spawn.hpp"

namespace saving_test {
namespace {

namespace fs = std::filesystem;

// Fixed, so that a failure happens again with the same kill times; the
// failure message names it.
constexpr unsigned kill_seed = 20261215;
constexpr int kill_runs = 100;
// After the helper says "saving": long enough for a few more saves of every
// kind.
constexpr int longest_kill_delay_us = 25'000;

// The homes of the killed helpers: in memory where the system has a
// shared-memory tmpfs, so that a save's time goes to writing it (on ext4 a
// rename over a file also starts writing the new one back, and a sync waits
// for the disk) and the many runs stay quick.
fs::path kill_home_parent() {
  const fs::path shared_memory = "/dev/shm";
  if (::access(shared_memory.c_str(), W_OK | X_OK) == 0 && fs::is_directory(shared_memory)) return shared_memory;
  return fs::temp_directory_path();
}

bool is_whole(SaveKind kind, const std::string& content) {
  if (kind == SaveKind::window_state) return is_whole_window_states(content, repeated_other_windows);
  return is_whole_body(content, repeated_body_size);
}

std::string first_content(SaveKind kind) {
  if (kind == SaveKind::window_state) return window_states_document(repeated_other_windows, 1);
  return body_version(0, repeated_body_size);
}

// What the saved folder started with, made once per kind.
const std::string& first_content_of(SaveKind kind) {
  static const std::string contents[] = {first_content(SaveKind::draft), first_content(SaveKind::export_font),
                                         first_content(SaveKind::window_state)};
  return contents[static_cast<std::size_t>(kind)];
}

// Reads the helper's first line; false when it ended without one.
bool wait_for_saving(support::process::ReadPipe& out) {
  std::string line;
  std::array<char, 64> buffer{};
  while (!line.contains('\n')) {
    auto count = out.read(buffer);
    if (!count || *count == 0) return false;
    line.append(buffer.data(), *count);
  }
  return line == "saving\n";
}

struct Tally {
  std::vector<std::string> faults;
  int whole_copies_left = 0;
  int targets_changed = 0;
};

// What one kill left in the saved folder.
void inspect(SaveKind kind, const fs::path& home, const std::string& run, Tally& tally) {
  const fs::path target = saved_file(kind, home);
  if (!fs::exists(target)) {
    tally.faults.push_back(run + ": the target is missing");
  } else {
    const std::string content = read_whole(target);
    if (!is_whole(kind, content)) {
      tally.faults.push_back(run + ": the target is not whole (" + std::to_string(content.size()) + " bytes)");
    } else if (content != first_content_of(kind)) {
      ++tally.targets_changed;
    }
  }
  for (const std::string& name : entry_names(saved_folder(home))) {
    if (name == target.filename().string()) continue;
    if (!is_temporary_name(name)) {
      tally.faults.push_back(run + ": an unexpected entry " + name);
    } else if (is_whole(kind, read_whole(saved_folder(home) / name))) {
      ++tally.whole_copies_left;
    } else {
      tally.faults.push_back(run + ": a partial temporary file " + name + " (" +
                             std::to_string(fs::file_size(saved_folder(home) / name)) + " bytes)");
    }
  }
}

support::Result<support::process::Child> start_repeating(SaveKind kind, const fs::path& home) {
  fs::create_directory(saved_folder(home));
  write_whole(saved_file(kind, home), first_content_of(kind));
  return support::process::spawn(save_helper_command(kind, home, {"repeat"}));
}

class InterruptedSave : public ::testing::TestWithParam<SaveKind> {};

TEST_P(InterruptedSave, LeavesTheTargetWholeAndAtMostAWholeCopyBesideIt) {
  const SaveKind kind = GetParam();
  const unsigned seed = kill_seed + static_cast<unsigned>(kind);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay_us(0, longest_kill_delay_us);
  Tally tally;
  for (int run = 0; run < kill_runs; ++run) {
    const int delay = delay_us(random);
    const std::string run_name = "run " + std::to_string(run) + " (kill after " + std::to_string(delay) + " us)";
    test_support::TempDir home(kill_home_parent());
    auto child = start_repeating(kind, home.path());
    ASSERT_TRUE(child) << child.error();
    auto out = child->take_stdout();
    if (!wait_for_saving(*out)) {
      tally.faults.push_back(run_name + ": the helper ended before it saved");
      (void)child->wait();
      continue;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    ASSERT_TRUE(child->kill());
    auto status = child->wait();
    ASSERT_TRUE(status) << status.error();
    if (*status != 128 + SIGKILL)
      tally.faults.push_back(run_name + ": the helper ended by itself: " + std::to_string(*status));
    inspect(kind, home.path(), run_name, tally);
  }
  std::ostringstream summary;
  summary << "seed " << seed << ", " << kill_runs << " kills within " << longest_kill_delay_us << " us; "
          << tally.targets_changed << " found a new content, " << tally.whole_copies_left
          << " left a whole copy under a temporary name";
  EXPECT_THAT(tally.faults, ::testing::IsEmpty()) << summary.str();
  RecordProperty("kills", summary.str());
}

// The loop the kills interrupt really replaces the target: by the time the
// helper says "saving" a new content is there, and a kill leaves it whole.
TEST_P(InterruptedSave, TheRepeatedSavesReachTheTarget) {
  const SaveKind kind = GetParam();
  test_support::TempDir home;
  auto child = start_repeating(kind, home.path());
  ASSERT_TRUE(child) << child.error();
  auto out = child->take_stdout();
  ASSERT_TRUE(wait_for_saving(*out));
  ASSERT_TRUE(child->kill());
  ASSERT_TRUE(child->wait());
  Tally tally;
  inspect(kind, home.path(), "the kill after the first save", tally);
  EXPECT_THAT(tally.faults, ::testing::IsEmpty());
  EXPECT_EQ(tally.targets_changed, 1);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, InterruptedSave, ::testing::ValuesIn(save_kinds),
                         [](const auto& test_case) { return kind_test_name(test_case.param); });

}  // namespace
}  // namespace saving_test
