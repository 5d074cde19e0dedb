/*
 * Gathers the start record's fields from the process itself. These are its arguments, the family
 * destination variable and what exists at it, the working folder, what descriptor 0 links to, and
 * the descriptor limit. A probe that fails gives null or false instead of an error.
 */
#include "start_facts.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace stand_in {

namespace {

std::optional<std::string> standard_input_link() {
  std::string target(4096, '\0');
  // readlink does not terminate its result, so the buffer is cut to the returned length. A
  // failure, as when descriptor 0 is closed, gives nullopt.
  const ssize_t length = ::readlink("/proc/self/fd/0", target.data(), target.size());
  if (length < 0) return std::nullopt;
  target.resize(static_cast<std::size_t>(length));
  return target;
}

std::string kind_of(const std::optional<std::string>& link) {
  if (!link) return "closed";
  if (link->starts_with("pipe:")) return "pipe";
  if (*link == "/dev/null") return "null";
  return "other";
}

}  // namespace

Json start_facts(const char* program, const Arguments& arguments) {
  Json facts = Json::object();
  facts["program"] = program ? Json(program) : Json(nullptr);
  facts["argv"] = arguments;

  const char* destination = std::getenv("VANTO_FAMILY_DESTINATION");
  facts["family_destination"] = destination ? Json(destination) : Json(nullptr);
  if (destination) {
    const std::filesystem::path family(destination);
    std::error_code ignored;
    facts["family_folder_exists"] = std::filesystem::is_directory(family.parent_path(), ignored);
    // symlink_status looks at the name itself, so a dangling link counts as an existing file, and
    // an error counts as absent.
    facts["family_file_exists"] = std::filesystem::exists(std::filesystem::symlink_status(family, ignored));
  } else {
    facts["family_folder_exists"] = nullptr;
    facts["family_file_exists"] = nullptr;
  }

  std::error_code no_folder;
  const std::filesystem::path working = std::filesystem::current_path(no_folder);
  // Null when the working folder cannot be determined.
  facts["working_folder"] = no_folder ? Json(nullptr) : Json(working.string());

  const auto link = standard_input_link();
  facts["stdin"] = link ? Json(*link) : Json(nullptr);
  facts["stdin_kind"] = kind_of(link);

  // Zero-initialised, so if getrlimit fails both limits read 0.
  rlimit descriptors{};
  ::getrlimit(RLIMIT_NOFILE, &descriptors);
  facts["descriptor_limit"] = {{"soft", descriptors.rlim_cur}, {"hard", descriptors.rlim_max}};
  return facts;
}

}  // namespace stand_in
