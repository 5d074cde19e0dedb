#include "configuration/generator/generated_source.hpp"

#include "configuration/generator/cpp_source.hpp"

namespace configuration::generator {

namespace {

std::string file_table(const GeneratedInputs& inputs) {
  std::string out;
  for (std::size_t i = 0; i < inputs.files.size(); ++i) {
    out += "// " + inputs.files[i].key + ": " + std::to_string(inputs.files[i].size) + " bytes\n";
    out += byte_array("stored_file_" + std::to_string(i), inputs.files[i].brotli);
  }
  out += "constexpr std::array<StoredFile, " + std::to_string(inputs.layout.slots.size()) + "> file_slots{{";
  for (const auto& slot : inputs.layout.slots) {
    if (!slot) {
      out += "\n    {},";
      continue;
    }
    const auto& file = inputs.files[*slot];
    out += "\n    {" + string_view_expression(file.key) + ", stored_file_" + std::to_string(*slot) + ", " +
           std::to_string(file.size) + "},";
  }
  out += "}};\n";
  return out;
}

std::string page_digests(const ScriptDigests& digests) {
  std::string out;
  std::size_t index = 0;
  for (const auto& [page, list] : digests.pages) {
    out += string_view_array("page_digests_" + std::to_string(index++), list);
  }
  out += "constexpr std::array<PageDigests, " + std::to_string(digests.pages.size()) + "> page_digest_list{{";
  index = 0;
  for (const auto& [page, list] : digests.pages) {
    out += "\n    {" + string_view_expression(page) + ", page_digests_" + std::to_string(index++) + "},";
  }
  out += "}};\n";
  return out;
}

std::string settings(const BuildConfig& config) {
  const auto& window = config.window;
  return "extern constexpr Settings settings{\n"
         "    .product_name = " +
         string_view_expression(config.product_name) +
         ",\n"
         "    .version = " +
         string_view_expression(config.version) +
         ",\n"
         "    .identifier = " +
         string_view_expression(config.identifier) +
         ",\n"
         "    .package_name = " +
         string_view_expression(config.package_name) +
         ",\n"
         "    .window = {.label = " +
         string_view_expression(window.label) + ", .url = " + string_view_expression(window.url) +
         ", .title = " + string_view_expression(window.title) + ", .width = " + number(window.width) +
         ", .height = " + number(window.height) +
         "},\n"
         "    .updater = {.endpoints = updater_endpoints, .pubkey = " +
         string_view_expression(config.updater.pubkey) +
         ", .require_signed_version = " + (config.updater.require_signed_version ? "true" : "false") +
         "},\n"
         "    .access = {.commands = access_commands, .webview_patterns = access_webview_patterns,"
         " .window_patterns = access_window_patterns},\n"
         "    .global_scripts = global_script_texts,\n"
         "    .default_window_icon_png = default_window_icon_png,\n"
         "};\n";
}

// Checked by the compiler: every key finds its own file.
std::string lookup_checks(const GeneratedInputs& inputs) {
  std::string out;
  for (std::size_t i = 0; i < inputs.files.size(); ++i) {
    out += "static_assert(file_table.find(" + string_view_expression(inputs.files[i].key) +
           ") != nullptr && file_table.find(" + string_view_expression(inputs.files[i].key) +
           ")->brotli.data() == "
           "stored_file_" +
           std::to_string(i) + ".data());\n";
  }
  return out;
}

}  // namespace

std::string generated_source(const GeneratedInputs& inputs) {
  std::string out =
      "// Generated at build time from the configuration file and the page folder. Do not edit.\n"
      "#include <array>\n"
      "#include <string_view>\n\n"
      "#include \"configuration/compiled_data.hpp\"\n\n"
      "namespace configuration::compiled {\n\n"
      "namespace {\n\n";
  out += file_table(inputs) + "\n";
  out += string_view_array("global_digest_list", inputs.digests.global);
  out += page_digests(inputs.digests) + "\n";
  out += string_view_array("updater_endpoints", inputs.config.updater.endpoints);
  out += string_view_array("access_commands", inputs.config.access.commands);
  out += string_view_array("access_webview_patterns", inputs.config.access.webview_patterns);
  out += string_view_array("access_window_patterns", inputs.config.access.window_patterns) + "\n";
  out += string_view_array("global_script_texts", inputs.global_scripts) + "\n";
  out += byte_array("default_window_icon_png", inputs.default_window_icon_png) + "\n";
  out += "}  // namespace\n\n";
  out += "extern constexpr FileTable file_table{file_slots, " + std::to_string(inputs.layout.seed) + "ULL};\n";
  out += "extern constexpr std::span<const std::string_view> global_digests{global_digest_list};\n";
  out += "extern constexpr std::span<const PageDigests> page_digests{page_digest_list};\n";
  out += settings(inputs.config) + "\n";
  out += lookup_checks(inputs) + "\n";
  out += "}  // namespace configuration::compiled\n";
  return out;
}

}  // namespace configuration::generator
