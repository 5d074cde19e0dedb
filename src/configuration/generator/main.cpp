// Build step: reads the configuration file, the page folder it names, its
// default window icon and the global scripts, and writes the C++ source that
// compiles them into the program.
//
//   vanto_embed --config <file> --output <file.cpp> [--script <file.js>]...

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "configuration/generator/build_config.hpp"
#include "configuration/generator/compression.hpp"
#include "configuration/generator/generated_source.hpp"
#include "configuration/generator/page_folder.hpp"
#include "configuration/generator/script_digests.hpp"
#include "configuration/generator/slot_layout.hpp"
#include "support/files/read_file.hpp"

namespace {

using namespace configuration::generator;

// config and output are required; scripts keeps the order of the --script options, which becomes
// the order of the embedded global scripts.
struct Arguments {
  std::filesystem::path config;
  std::filesystem::path output;
  std::vector<std::filesystem::path> scripts;
};

support::Result<Arguments> parse_arguments(int argc, char** argv) {
  Arguments arguments;
  // Every option takes the next argument as its value, so an option given last fails, and a
  // repeated --config or --output keeps the last value.
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 == argc) return support::fail("option " + option + " needs a value");
    const std::filesystem::path value = argv[++i];
    if (option == "--config") {
      arguments.config = value;
    } else if (option == "--output") {
      arguments.output = value;
    } else if (option == "--script") {
      arguments.scripts.push_back(value);
    } else {
      return support::fail("unknown option " + option);
    }
  }
  if (arguments.config.empty() || arguments.output.empty()) {
    return support::fail("usage: vanto_embed --config <file> --output <file.cpp> [--script <file.js>]...");
  }
  return arguments;
}

// Compresses each page file in turn, keeping the input order and the decompressed size; the first
// failure stops the run, prefixed with that file's key.
support::Result<std::vector<StoredPageFile>> store(const std::vector<PageFile>& files) {
  std::vector<StoredPageFile> stored;
  for (const auto& file : files) {
    auto stream = compress(file.bytes);
    if (!stream) return support::fail(file.key + ": " + stream.error());
    stored.push_back({file.key, std::move(*stream), file.bytes.size()});
  }
  return stored;
}

// Order matters here: the configuration names the page folder, the window page is checked against
// the uncompressed keys before anything is compressed, and the slot layout is built from the
// stored files' keys so its indices match inputs.files.
support::Result<GeneratedInputs> gather(const Arguments& arguments) {
  GeneratedInputs inputs;
  TRY_ASSIGN(inputs.config, read_build_config(arguments.config));
  TRY_ASSIGN(auto pages, read_page_folder(inputs.config.page_folder));
  // Keys start with a slash, so a window url of index.html must match the key /index.html.
  const std::string window_page = "/" + inputs.config.window.url;
  if (std::none_of(pages.begin(), pages.end(), [&](const PageFile& page) { return page.key == window_page; })) {
    return support::fail("the window's page " + window_page + " is not in the page folder " +
                         inputs.config.page_folder.string());
  }
  inputs.digests = digest_scripts(pages);
  TRY_ASSIGN(inputs.files, store(pages));

  std::vector<std::string> keys;
  for (const auto& file : inputs.files) keys.push_back(file.key);
  TRY_ASSIGN(inputs.layout, lay_out_slots(keys));

  // Script files from the command line are read only when the configuration turns global scripts
  // on; otherwise the list stays empty.
  if (inputs.config.global_scripts) {
    for (const auto& script : arguments.scripts) {
      TRY_ASSIGN(auto text, support::files::read_file(script));
      inputs.global_scripts.push_back(std::move(text));
    }
  }
  for (const auto& icon : inputs.config.icons) {
    TRY_ASSIGN(auto bytes, support::files::read_file(icon));  // every icon must exist, not only the one embedded
    // The first icon in the configuration's order with the extension .png becomes the default
    // window icon; if there is none, the embedded icon bytes are empty.
    if (icon.extension() == ".png" && inputs.default_window_icon_png.empty()) {
      inputs.default_window_icon_png = std::move(bytes);
    }
  }
  return inputs;
}

support::Status write_file(const std::filesystem::path& path, const std::string& text) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) return support::fail("could not write " + path.string());
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  // libsodium is started first because digest_scripts hashes with it.
  if (sodium_init() < 0) {
    std::fputs("vanto_embed: libsodium could not start\n", stderr);
    return 1;
  }
  auto arguments = parse_arguments(argc, argv);
  // Exit code 2 marks bad arguments and 1 marks every other failure; gather's errors are prefixed
  // with the configuration path.
  if (!arguments) {
    std::fprintf(stderr, "vanto_embed: %s\n", arguments.error().c_str());
    return 2;
  }
  auto inputs = gather(*arguments);
  if (!inputs) {
    std::fprintf(stderr, "vanto_embed: %s: %s\n", arguments->config.string().c_str(), inputs.error().c_str());
    return 1;
  }
  if (auto written = write_file(arguments->output, generated_source(*inputs)); !written) {
    std::fprintf(stderr, "vanto_embed: %s\n", written.error().c_str());
    return 1;
  }
  return 0;
}
