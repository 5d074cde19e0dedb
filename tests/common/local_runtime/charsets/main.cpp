// stand_in_charsets FOLDER BLOCK...: writes a character set for each named
// Unicode block into FOLDER in the local runtime's form (<id>.tsv for each,
// and meta.json giving each id its title), so that the stand-in runtime
// ships real sets made from the Unicode data the system has, not typed out.
// Exit code 0 when every file is written; 2 for a call it cannot follow.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "unicode_block.hpp"

namespace {

bool write_file(const std::filesystem::path& file, const std::string& content) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << content;
  out.close();
  if (!out) std::cerr << "stand_in_charsets: cannot write " << file.string() << "\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: stand_in_charsets FOLDER BLOCK...  (blocks by their Unicode names, e.g. Basic_Latin)\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  // Every name is looked up before anything is written, so that a name ICU
  // does not know leaves no folder half made.
  std::vector<stand_in::CharsetTable> tables;
  for (int index = 2; index < argc; ++index) {
    auto table = stand_in::block_charset(argv[index]);
    if (!table) {
      std::cerr << "stand_in_charsets: no Unicode block named " << argv[index] << "\n";
      return 2;
    }
    tables.push_back(std::move(*table));
  }
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::cerr << "stand_in_charsets: cannot make " << folder.string() << ": " << error.message() << "\n";
    return 1;
  }
  nlohmann::ordered_json meta = nlohmann::ordered_json::object();
  for (const auto& table : tables) {
    if (!write_file(folder / (table.id + ".tsv"), table.tsv)) return 1;
    meta[table.id] = {{"title", table.title}};
  }
  return write_file(folder / "meta.json", meta.dump(2) + "\n") ? 0 : 1;
}
