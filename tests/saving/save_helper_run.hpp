#pragma once

// Starting save_helper from a test, and what a test reads of a saved folder.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "saved_files.hpp"
#include "support/process/command.hpp"

namespace saving_test {

// save_helper <kind> <home> <arguments...>, standard output piped, standard
// error shared with the test.
support::process::Command save_helper_command(SaveKind kind, const std::filesystem::path& home,
                                              std::vector<std::string> arguments);

std::set<std::string> entry_names(const std::filesystem::path& folder);
std::string read_whole(const std::filesystem::path& path);
void write_whole(const std::filesystem::path& path, const std::string& bytes);

// The kind's name as a test name can hold it.
std::string kind_test_name(SaveKind kind);

// A ".tmp" name with 6 characters from A-Z, a-z and 0-9 after it.
bool is_temporary_name(const std::string& name);

}  // namespace saving_test
