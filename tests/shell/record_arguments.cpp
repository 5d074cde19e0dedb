// Stands in for the shell when a test restarts it: writes the arguments it
// was started with, as a JSON array, to the file named by
// RECORD_ARGUMENTS_TO. The file appears whole (written beside it, then
// renamed), so a test that sees it can read it.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

int main(int argc, char** argv) {
  const char* target = std::getenv("RECORD_ARGUMENTS_TO");
  if (target == nullptr) return 2;
  nlohmann::json arguments = nlohmann::json::array();
  for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
  const std::string partial = std::string(target) + ".partial";
  {
    std::ofstream out(partial, std::ios::binary);
    out << arguments.dump();
    if (!out.flush()) return 3;
  }
  return std::rename(partial.c_str(), target) == 0 ? 0 : 4;
}
