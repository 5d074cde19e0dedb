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
  if (!out) return Fault("cannot write " + file.string());
  return {};
}

std::expected<void, std::string> make_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return Fault("cannot make " + folder.string() + ": " + error.message());
  return {};
}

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
  return write_file(family_file.parent_path() / "sources.json", *behaviour.sources_text);
}

std::expected<void, std::string> create_project(const Behaviour& behaviour, const ProjectArguments& arguments) {
  if (!behaviour.create || arguments.open_existing) return {};
  const std::filesystem::path project(arguments.project);
  if (!ends_with_designspace(arguments.project)) return make_folder(project);

  if (auto made = make_folder(project.parent_path()); !made) return made;
  const std::string document =
      "<?xml version='1.0' encoding='UTF-8'?>\n"
      "<designspace format=\"5.0\">\n"
      "</designspace>\n";
  if (auto written = write_file(project, document); !written) return written;
  if (behaviour.sources.is_object()) {
    for (const auto& [name, path] : behaviour.sources.items()) {
      if (!path.is_string()) continue;
      if (auto made = make_folder(path.get<std::string>()); !made) return made;
    }
  }
  return {};
}

}  // namespace stand_in
