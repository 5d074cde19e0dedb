// The command pick_project through the dispatcher, on the headless platform,
// whose dialogs answer from a script and record what they showed.

#include "project_picker/pick_project.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/headless/headless_app.hpp"
#include "common/headless/held_workers.hpp"
#include "common/headless/minimal_context.hpp"
#include "common/headless/page_calls.hpp"
#include "common/temp_dir.hpp"
#include "shell/dispatcher.hpp"

namespace {

namespace fs = std::filesystem;
using framework::dialogs::FileAnswer;
using framework::dialogs::FileDialogKind;
using framework::dialogs::FileDialogOptions;
using framework::dialogs::FilePath;
using framework::dialogs::MessageAnswer;
using framework::dialogs::MessageDialogOptions;
using framework::dialogs::MessageKind;
using support::Json;
using test_support::HeadlessApp;

// The error text the command answers to each caller outside the launcher pages. The first test
// expects it for every refused label.
constexpr const char* launcher_required = "Launcher window required";
// These are the labels start() builds the minimal context with. The first test expects only
// "launcher" and "launcher-12" to be served, and refuses "launcher-" and "launcher-7x" just like
// "editor-1" and "cloud-abc".
const std::vector<framework::Label> labels = {"launcher",  "launcher-12", "editor-1",
                                              "cloud-abc", "launcher-",   "launcher-7x"};

// Creates any missing parent folders first, so a nested path such as root/pair/A.designspace can
// be written in one call.
void write_file(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "<designspace/>";
}

// A scripted picker can answer in three forms here: a path, an address string such as a file URL
// held in the same FilePath, and an empty optional for a cancelled picker. The cases build a
// fourth form, a failure, with support::fail.
FileAnswer chosen(const fs::path& path) { return std::optional<FilePath>(FilePath{path}); }
FileAnswer chosen_address(std::string address) { return std::optional<FilePath>(FilePath{std::move(address)}); }
FileAnswer cancelled() { return std::optional<FilePath>(); }

// Dialogs as one line each, every option the picker sets.
std::string shown(const MessageDialogOptions& options) {
  std::string line = "question ";
  // Any kind other than info collapses to "other kind", so the line only tells whether the
  // question was info.
  line += options.kind == MessageKind::info ? "info" : "other kind";
  line += " \"" + options.title + "\" \"" + options.text + "\" [";
  // Buttons are joined with "|", and no separator goes right after the opening bracket, so the
  // buttons A and B give "[A|B]".
  for (const auto& button : options.buttons) line += (line.ends_with("[") ? "" : "|") + button;
  // A dialog without a parent prints "none".
  return line + "] parent=" + options.parent.value_or("none");
}

std::string shown(const FileDialogOptions& options) {
  std::string line;
  switch (options.kind) {
    case FileDialogKind::pick_folder:
      line = "folder";
      break;
    case FileDialogKind::open_file:
      line = "file";
      break;
    case FileDialogKind::save_file:
      line = "save";
      break;
  }
  // Each filter prints as its name and a colon, then every extension followed by a comma. One
  // Designspace filter gives "Designspace:designspace,", and no filters leave "filters=" empty.
  line += " \"" + options.title + "\" filters=";
  for (const auto& filter : options.filters) {
    line += filter.name + ":";
    for (const auto& extension : filter.extensions) line += extension + ",";
  }
  // An unset start directory prints "default"; otherwise the native path is printed.
  line += " in=" + (options.directory ? options.directory->native() : std::string("default"));
  return line + " parent=" + options.parent.value_or("none");
}

// Every dialog shown so far, the question first (it always comes first).
std::vector<std::string> dialogs_shown(const platform::headless::HeadlessPlatform& platform) {
  // All message dialogs are listed before all file dialogs, so the order across the two kinds is
  // fixed here and not taken from when each was shown.
  std::vector<std::string> lines;
  for (const auto& options : platform.message_dialogs_shown()) lines.push_back(shown(options));
  for (const auto& options : platform.file_dialogs_shown()) lines.push_back(shown(options));
  return lines;
}

const std::string question =
    "question info \"Open Project\" \"Open a UFO or family folder, or select a Designspace file.\" "
    "[Choose Folder|Choose Designspace|Cancel] parent=none";
// The folder picker has a title and no filters, while the Designspace picker below has an empty
// title and one filter.
const std::string folder_picker = "folder \"Choose a UFO or family folder\" filters= in=default parent=none";
const std::string designspace_picker = "file \"\" filters=Designspace:designspace, in=default parent=none";
// A second open_file dialog that starts in the chosen folder, shown when that folder holds more
// than one Designspace.
std::string designspace_choice(const fs::path& folder) {
  return "file \"Choose the Designspace to open\" filters=Designspace:designspace, in=" + folder.native() +
         " parent=none";
}

// The page's answer: "ok <json>" or "error <json>".
std::string pick(platform::headless::HeadlessPlatform& platform, const framework::Label& caller) {
  // A call that gets no answer becomes a "no answer: " text, so the mismatch shows in the
  // expectation instead of stopping the test.
  auto answer = test_support::invoke_and_wait(platform, caller, "pick_project");
  if (!answer) return "no answer: " + answer.error();
  // The value is dumped as JSON, so null prints as null and paths print quoted.
  return (answer->ok ? "ok " : "error ") + answer->value.dump();
}

class PickProject : public ::testing::Test {
 protected:
  void start() {
    framework::Builder builder;
    // Two workers, which TheOpenPickerHoldsNoWorker holds together while the question is open.
    builder.runtime_options({.workers = 2, .max_blocking_threads = 512});
    builder.invoke_handler(shell::dispatch_command);
    // This is an ASSERT inside a helper, so callers wrap start() in ASSERT_NO_FATAL_FAILURE to
    // stop the test when it fails.
    auto started = harness_.start(std::move(builder), test_support::minimal_context(labels));
    ASSERT_TRUE(started.has_value()) << started.error();
  }

  platform::headless::HeadlessPlatform& platform() { return harness_.platform(); }

  // Declared before harness_, so it is destroyed after it and the folder outlives the app.
  test_support::TempDir files_;
  HeadlessApp harness_;
};

std::string ok(const Json& value) { return "ok " + value.dump(); }
// The error text is JSON-encoded the same way pick() dumps the page's value.
std::string error(const std::string& text) { return "error " + Json(text).dump(); }

TEST_F(PickProject, OnlyLauncherPagesAreServedAndOthersSeeNoDialog) {
  ASSERT_NO_FATAL_FAILURE(start());
  for (const char* refused : {"editor-1", "cloud-abc", "launcher-", "launcher-7x"}) {
    EXPECT_EQ(pick(platform(), refused), error(launcher_required)) << refused;
  }
  // A refused caller never reaches any dialog.
  EXPECT_THAT(dialogs_shown(platform()), ::testing::IsEmpty());

  // Nothing scripted: each question is dismissed.
  EXPECT_EQ(pick(platform(), "launcher"), ok(nullptr));
  // Each served call shows its own question, hence two of them below.
  EXPECT_EQ(pick(platform(), "launcher-12"), ok(nullptr));
  EXPECT_THAT(dialogs_shown(platform()), ::testing::ElementsAre(question, question));
}

struct ChainCase {
  const char* what;
  MessageAnswer button;
  // When unset, that picker is not scripted at all.
  std::optional<FileAnswer> first_picker;   // of the kind the button asks for
  std::optional<FileAnswer> second_picker;  // the choice among several
  // The answer is the expected pick() text, and dialogs is the expected dialogs_shown() list.
  std::string answer;
  std::vector<std::string> dialogs;
};

TEST_F(PickProject, TheDialogChainAnswersThePickOrNull) {
  const fs::path root = files_.path();
  // Family.ufo is a folder with a file inside it.
  write_file(root / "Family.ufo" / "fontinfo.plist");
  write_file(root / "Book One.designspace");
  write_file(root / "single" / "Only.designspace");
  write_file(root / "pair" / "A.designspace");
  write_file(root / "pair" / "B.designspace");
  fs::create_directories(root / "plain");
  write_file(root / "Família Ünï" / "Grotesk Ünï.designspace");
  // This name holds a byte that is not UTF-8, for the case that expects the UTF-8 error.
  write_file(root / "\xFF.designspace");

  const std::vector<ChainCase> cases = {
      {"Cancel in the question", "Cancel", {}, {}, ok(nullptr), {question}},
      {"the question closed", std::nullopt, {}, {}, ok(nullptr), {question}},
      {"an answer that is not a button's text exactly", "choose folder", {}, {}, ok(nullptr), {question}},
      {"the folder picker cancelled", "Choose Folder", cancelled(), {}, ok(nullptr), {question, folder_picker}},
      {"the Designspace picker cancelled",
       "Choose Designspace",
       cancelled(),
       {},
       ok(nullptr),
       {question, designspace_picker}},
      {"a UFO folder",
       "Choose Folder",
       chosen(root / "Family.ufo"),
       {},
       ok((root / "Family.ufo").native()),
       {question, folder_picker}},
      {"a folder with one Designspace answers it without another dialog",
       "Choose Folder",
       chosen(root / "single"),
       {},
       ok((root / "single" / "Only.designspace").native()),
       {question, folder_picker}},
      {"a folder with two: the choice cancelled",
       "Choose Folder",
       chosen(root / "pair"),
       cancelled(),
       ok(nullptr),
       {question, folder_picker, designspace_choice(root / "pair")}},
      {"a folder with two: whatever is picked in the choice is the answer",
       "Choose Folder",
       chosen(root / "pair"),
       chosen(root / "elsewhere" / "Other.designspace"),
       ok((root / "elsewhere" / "Other.designspace").native()),
       {question, folder_picker, designspace_choice(root / "pair")}},
      {"the choice given as a file URL",
       "Choose Folder",
       chosen(root / "pair"),
       chosen_address("file://" + (root / "pair").native() + "/B%20copy.designspace"),
       ok((root / "pair" / "B copy.designspace").native()),
       {question, folder_picker, designspace_choice(root / "pair")}},
      {"a folder without Designspace",
       "Choose Folder",
       chosen(root / "plain"),
       {},
       error("This folder contains no Designspace. Choose a UFO or the folder containing the .designspace file."),
       {question, folder_picker}},
      {"a Designspace file",
       "Choose Designspace",
       chosen(root / "Book One.designspace"),
       {},
       ok((root / "Book One.designspace").native()),
       {question, designspace_picker}},
      {"a Designspace file given as a file URL",
       "Choose Designspace",
       chosen_address("file://" + root.native() + "/Book%20One.designspace"),
       {},
       ok((root / "Book One.designspace").native()),
       {question, designspace_picker}},
      {"a file URL of the host localhost",
       "Choose Designspace",
       chosen_address("file://localhost" + root.native() + "/Book%20One.designspace"),
       {},
       ok((root / "Book One.designspace").native()),
       {question, designspace_picker}},
      {"an address that names no local file",
       "Choose Designspace",
       chosen_address("https://fonts.example/Book.designspace"),
       {},
       error("URL is not a valid path"),
       {question, designspace_picker}},
      {"a picked path that no longer exists",
       "Choose Designspace",
       chosen(root / "Gone.designspace"),
       {},
       error("Choose a UFO, a Designspace, or its project folder."),
       {question, designspace_picker}},
      {"text outside ASCII comes back exactly",
       "Choose Folder",
       chosen(root / "Família Ünï"),
       {},
       ok((root / "Família Ünï" / "Grotesk Ünï.designspace").native()),
       {question, folder_picker}},
      {"a path that is not UTF-8",
       "Choose Designspace",
       chosen(root / "\xFF.designspace"),
       {},
       error("path contains invalid UTF-8 characters"),
       {question, designspace_picker}},
      {"the dialog facility's error",
       "Choose Folder",
       FileAnswer(support::fail("no display")),
       {},
       error("no display"),
       {question, folder_picker}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh harness, so scripts and recorded dialogs never carry over between
    // cases; the fixture's harness_ is not used here.
    HeadlessApp harness;
    // The button is scripted even when it is nullopt, which is how the closed question is played.
    harness.platform().script_message_dialog(c.button);
    // Only the exact text "Choose Folder" scripts a folder picker; every other case scripts the
    // first picker as an open_file dialog.
    const FileDialogKind first_kind =
        c.button == "Choose Folder" ? FileDialogKind::pick_folder : FileDialogKind::open_file;
    if (c.first_picker) harness.platform().script_file_dialog(first_kind, *c.first_picker);
    // The choice among several is also an open_file dialog; the cases that script it pick the
    // folder first, so its kind differs from the first picker's.
    if (c.second_picker) harness.platform().script_file_dialog(FileDialogKind::open_file, *c.second_picker);
    framework::Builder builder;
    builder.invoke_handler(shell::dispatch_command);
    // Default runtime options here, unlike start().
    ASSERT_TRUE(harness.start(std::move(builder), test_support::minimal_context({"launcher"})));

    EXPECT_EQ(pick(harness.platform(), "launcher"), c.answer);
    EXPECT_EQ(dialogs_shown(harness.platform()), c.dialogs);
  }
}

// A gate the UI thread waits at inside a dialog's script, until the test
// opens it.
class Gate {
 public:
  // The flag is set under the lock and the notification sent after releasing it, so a waiter that
  // wakes sees open_ true.
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    // The predicate covers an open() that came before wait() and spurious wakeups. After 60
    // seconds the wait returns even when closed, so a stuck test still ends.
    changed_.wait_for(lock, std::chrono::seconds(60), [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

TEST_F(PickProject, TheOpenPickerHoldsNoWorker) {
  const fs::path ufo = files_ / "Held.ufo";
  fs::create_directories(ufo);
  // Shared pointers let the stored scripts keep the promises and gate alive for as long as the
  // platform holds them.
  auto question_open = std::make_shared<std::promise<void>>();
  auto workers_held = std::make_shared<Gate>();
  auto folder_picker_shown = std::make_shared<std::promise<void>>();
  // The question stays open until every worker is held; the rest of the
  // chain then has to go on without one.
  platform().script_message_dialog([question_open, workers_held](const MessageDialogOptions&) -> MessageAnswer {
    question_open->set_value();
    // This blocks the UI thread inside the question until the test opens the gate.
    workers_held->wait();
    return "Choose Folder";
  });
  platform().script_file_dialog(FileDialogKind::pick_folder,
                                [folder_picker_shown, ufo](const FileDialogOptions&) -> FileAnswer {
                                  folder_picker_shown->set_value();
                                  return chosen(ufo);
                                });
  ASSERT_NO_FATAL_FAILURE(start());
  auto pending = platform().invoke("launcher", "pick_project");
  ASSERT_TRUE(pending.has_value()) << pending.error();
  // The command has reached the question, which is the point at which the workers get held.
  ASSERT_EQ(question_open->get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);

  test_support::HeldWorkers held(harness_.app().runtime());
  // The result is saved before opening the gate and checked after it.
  const bool all_held = held.wait_until_all_held();
  // The gate is opened before the assertion, so a failure does not leave the UI thread blocked in
  // the script for up to 60 seconds.
  workers_held->open();
  ASSERT_TRUE(all_held) << "a worker is kept busy while the question is open";
  // Seeing the folder picker while every worker is still held shows that the chain went on without
  // a worker.
  EXPECT_EQ(folder_picker_shown->get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "the chain did not go on while every worker was held";
  held.release();

  ASSERT_EQ(pending->wait_for(std::chrono::seconds(30)), std::future_status::ready);
  auto answer = pending->get();
  EXPECT_TRUE(answer.ok);
  // The answer is the chosen UFO folder's path as a JSON string.
  EXPECT_EQ(answer.value, Json(ufo.native()));
}

}  // namespace
