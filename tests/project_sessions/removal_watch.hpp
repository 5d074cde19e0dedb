#pragma once

// Lets a test look at the world at the moment a path is deleted.
//
// This test program provides its own remove() in place of the C library's
// (std::filesystem::remove and remove_all end with it), so the order in which
// code under test closes things and deletes folders can be checked without a
// race: the check runs before the deletion happens.

#include <filesystem>
#include <functional>

namespace project_sessions_test {

// Runs `check` on the thread that calls remove(`path`) next, before that path
// is removed; once, then the watch is gone. Replaces an earlier watch.
void before_removal_of(std::filesystem::path path, std::function<void()> check);

// The same for the first path inside `folder` (at any depth) that is removed:
// for folders whose name the test cannot know in advance.
void before_removal_inside(std::filesystem::path folder, std::function<void()> check);

// Drops a watch that has not fired.
void stop_watching_removals();

}  // namespace project_sessions_test
