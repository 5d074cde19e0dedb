/*
 * Writes the files a project run leaves on disk and those a family save makes. Each step reports
 * failure as a message in std::expected instead of throwing. write_file and make_folder are the
 * shared steps. create_project and save_family both write the same minimal Designspace document.
 */
#include "workspace_files.hpp"

#include <cctype>
#include <fstream>
#include <system_error>

namespace stand_in {

namespace {

using Fault = std::unexpected<std::string>;

std::expected<void, std::string> write_file(const std::filesystem::path& file, const std::string& content) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << content;
  out.close();
  // Checked after close, so a failed open, write or flush all surface here.
  if (!out) return Fault("cannot write " + file.string());
  return {};
}

std::expected<void, std::string> make_folder(const std::filesystem::path& folder) {
  std::error_code error;
  // An existing folder is not an error for create_directories.
  std::filesystem::create_directories(folder, error);
  if (error) return Fault("cannot make " + folder.string() + ": " + error.message());
  return {};
}

constexpr const char* designspace_document =
    "<?xml version='1.0' encoding='UTF-8'?>\n"
    "<designspace format=\"5.0\">\n"
    "</designspace>\n";

// Case-insensitive: "Family.DesignSpace" matches, while "x.designspace.bak" does not.
bool ends_with_designspace(const std::string& path) {
  static constexpr std::string_view extension = ".designspace";
  if (path.size() < extension.size()) return false;
  std::string tail = path.substr(path.size() - extension.size());
  for (char& letter : tail) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  return tail == extension;
}

}  // namespace

std::expected<void, std::string> write_sources(const Behaviour& behaviour, const std::filesystem::path& family_file) {
  if (!behaviour.sources_text) return {};
  if (family_file.empty()) return Fault("sources are steered but VANTO_FAMILY_DESTINATION is not set");
  // For a family file /w/family this writes /w/sources.json, replacing any earlier one.
  return write_file(family_file.parent_path() / "sources.json", *behaviour.sources_text);
}

std::expected<void, std::string> create_project(const Behaviour& behaviour, const ProjectArguments& arguments) {
  if (!behaviour.create || arguments.open_existing) return {};
  const std::filesystem::path project(arguments.project);
  if (!ends_with_designspace(arguments.project)) return make_folder(project);

  if (auto made = make_folder(project.parent_path()); !made) return made;
  if (auto written = write_file(project, designspace_document); !written) return written;
  if (behaviour.sources.is_object()) {
    for (const auto& [name, path] : behaviour.sources.items()) {
      // Non-string values are skipped. Relative paths resolve against the working folder.
      if (!path.is_string()) continue;
      if (auto made = make_folder(path.get<std::string>()); !made) return made;
    }
  }
  return {};
}

std::expected<std::filesystem::path, std::string> save_family(const std::filesystem::path& family_file) {
  if (family_file.empty()) return Fault("VANTO_FAMILY_DESTINATION is not set");
  std::ifstream in(family_file, std::ios::binary);
  if (!in) return Fault("cannot read the family file " + family_file.string());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The whole text is the path, so a trailing newline becomes part of the folder name.
  const std::filesystem::path folder(text);
  const std::filesystem::path name = folder.filename();
  // A text ending in a slash, or an empty one, has no last component and is refused.
  if (name.empty()) return Fault("the family file names no folder: " + text);
  std::error_code error;
  // create_directory makes only the last level. It returns false without an error when the folder
  // already exists, and that case is refused too.
  if (!std::filesystem::create_directory(folder, error)) {
    return Fault("cannot make the family folder " + text + ": " + (error ? error.message() : "it exists"));
  }
  // For /x/Family this writes /x/Family/Family.designspace.
  if (auto written = write_file(folder / (name.string() + ".designspace"), designspace_document); !written) {
    // Rewrapped because the error type matches but the value type differs.
    return std::unexpected(written.error());
  }
  return folder;
}

}  // namespace stand_in
