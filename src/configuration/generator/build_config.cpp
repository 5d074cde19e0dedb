/*
 * Reads the build configuration file into a BuildConfig, checking every setting and stopping at
 * the first fault. read_build_config parses the JSON and wraps the root in a Reader. The read_
 * helpers then each take one section, in a fixed order, and fill the config as they go. Reader
 * carries the dotted setting name down through member and texts, so each error says where it is,
 * as in: setting "window.width" must be a positive number. Page folder and icon paths are resolved
 * against the configuration file's own folder.
 */
#include "configuration/generator/build_config.hpp"

#include <algorithm>
#include <initializer_list>
#include <set>

#include "configuration/generator/minisign_key.hpp"
#include "support/files/read_file.hpp"
#include "support/json.hpp"

namespace configuration::generator {

namespace {

using support::Json;
using support::Result;
using support::Status;

// Walks the document with the dotted name of the setting at hand, so that
// every message says where the fault is.
class Reader {
 public:
  // The reader keeps a reference, not a copy, so the JSON document must outlive it and every
  // reader made from it.
  Reader(const Json& value, std::string name) : value_(value), name_(std::move(name)) {}

  // Rejects any key outside known but requires none of them; presence is checked later, through
  // member.
  Status expect_object(std::initializer_list<const char*> known) const {
    if (!value_.is_object()) return fault("must be an object");
    for (const auto& [key, member] : value_.items()) {
      const bool is_known = std::any_of(known.begin(), known.end(), [&](const char* k) { return key == k; });
      if (!is_known) return support::fail("unknown setting \"" + child_name(key) + "\"");
    }
    return {};
  }

  Result<Reader> member(const std::string& key) const {
    auto found = value_.find(key);
    if (found == value_.end()) return support::fail("missing setting \"" + child_name(key) + "\"");
    return Reader(*found, child_name(key));
  }

  Result<std::string> text() const {
    if (!value_.is_string() || value_.get<std::string>().empty()) return fault("must be a non-empty string");
    return value_.get<std::string>();
  }

  Result<double> positive_number() const {
    // Zero and negative numbers fail; integers are accepted and returned as doubles.
    if (!value_.is_number() || value_.get<double>() <= 0) return fault("must be a positive number");
    return value_.get<double>();
  }

  Result<bool> flag() const {
    if (!value_.is_boolean()) return fault("must be true or false");
    return value_.get<bool>();
  }

  Result<std::vector<std::string>> texts() const {
    if (!value_.is_array()) return fault("must be a list of strings");
    std::vector<std::string> list;
    for (std::size_t i = 0; i < value_.size(); ++i) {
      // Each element gets an indexed name, such as plugins.updater.endpoints[0], and must itself
      // be a non-empty string. The first bad element ends the read.
      TRY_ASSIGN(auto item, Reader(value_[i], name_ + "[" + std::to_string(i) + "]").text());
      list.push_back(std::move(item));
    }
    return list;
  }

  // Settings the framework has exactly one behaviour for.
  Status require(const Json& only, const std::string& why) const {
    // Compares the whole JSON value. A null `only` means the key must be present and hold null,
    // because member already fails on a missing key.
    if (value_ != only) return fault("must be " + only.dump() + ": " + why);
    return {};
  }

  const Json& json() const { return value_; }
  const std::string& name() const { return name_; }

  std::unexpected<std::string> fault(const std::string& what) const {
    return support::fail("setting \"" + name_ + "\" " + what);
  }

 private:
  // The root reader's name is empty, so its children are named by their bare key: identity, not
  // .identity.
  std::string child_name(const std::string& key) const { return name_.empty() ? key : name_ + "." + key; }

  const Json& value_;
  std::string name_;
};

Result<std::string> text_at(const Reader& parent, const char* key) {
  TRY_ASSIGN(auto child, parent.member(key));
  return child.text();
}

Status read_identity(const Reader& root, BuildConfig& config) {
  TRY_ASSIGN(auto identity, root.member("identity"));
  TRY(identity.expect_object({"productName", "version", "identifier", "packageName"}));
  TRY_ASSIGN(config.product_name, text_at(identity, "productName"));
  TRY_ASSIGN(config.version, text_at(identity, "version"));
  TRY_ASSIGN(config.identifier, text_at(identity, "identifier"));
  TRY_ASSIGN(config.package_name, text_at(identity, "packageName"));
  return {};
}

Status read_window(const Reader& root, BuildConfig& config) {
  TRY_ASSIGN(auto window, root.member("window"));
  TRY(window.expect_object({"label", "url", "title", "width", "height"}));
  TRY_ASSIGN(config.window.label, text_at(window, "label"));
  TRY_ASSIGN(config.window.url, text_at(window, "url"));
  TRY_ASSIGN(config.window.title, text_at(window, "title"));
  TRY_ASSIGN(auto width, window.member("width"));
  TRY_ASSIGN(config.window.width, width.positive_number());
  TRY_ASSIGN(auto height, window.member("height"));
  TRY_ASSIGN(config.window.height, height.positive_number());
  return {};
}

Status read_paths(const Reader& root, const std::filesystem::path& folder, BuildConfig& config) {
  TRY_ASSIGN(auto build, root.member("build"));
  TRY(build.expect_object({"pageFolder"}));
  TRY_ASSIGN(auto page_folder, text_at(build, "pageFolder"));
  // The path is relative to the configuration file's folder and lexically normalized:
  // conf/app.json with pageFolder ../pages gives pages. The file system is not consulted.
  config.page_folder = (folder / page_folder).lexically_normal();

  TRY_ASSIGN(auto packaging, root.member("packaging"));
  TRY(packaging.expect_object({"icons"}));
  TRY_ASSIGN(auto icons, packaging.member("icons"));
  TRY_ASSIGN(auto icon_names, icons.texts());
  // At least one name must end in .png, with the case as written. Other icons may sit beside it,
  // and all are kept in order.
  if (std::none_of(icon_names.begin(), icon_names.end(),
                   [](const std::string& name) { return name.ends_with(".png"); })) {
    return icons.fault("must name a PNG image, the default window icon");
  }
  for (const auto& name : icon_names) config.icons.push_back((folder / name).lexically_normal());
  return {};
}

// Reads nothing into the config: each security key must exist and hold the one value the framework
// supports.
Status read_security(const Reader& root) {
  TRY_ASSIGN(auto security, root.member("security"));
  TRY(security.expect_object({"contentSecurityPolicy", "extraHeaders", "freezePrototype", "isolation"}));
  TRY_ASSIGN(auto csp, security.member("contentSecurityPolicy"));
  TRY(csp.require(nullptr, "the asset scheme serves pages without a content security policy"));
  TRY_ASSIGN(auto headers, security.member("extraHeaders"));
  TRY(headers.require(nullptr, "the asset scheme adds no configured headers"));
  TRY_ASSIGN(auto freeze, security.member("freezePrototype"));
  TRY(freeze.require(false, "the framework's scripts leave Object.prototype as it is"));
  TRY_ASSIGN(auto isolation, security.member("isolation"));
  TRY(isolation.require(nullptr, "pages reach the framework directly"));
  return {};
}

bool is_https_address(const std::string& address) {
  const std::string prefix = "https://";
  return address.size() > prefix.size() && address.starts_with(prefix);
}

Status read_plugins(const Reader& root, BuildConfig& config) {
  TRY_ASSIGN(auto plugins, root.member("plugins"));
  TRY(plugins.expect_object({"updater"}));
  TRY_ASSIGN(auto updater, plugins.member("updater"));
  TRY(updater.expect_object({"endpoints", "pubkey", "requireSignedVersion"}));

  TRY_ASSIGN(auto endpoints, updater.member("endpoints"));
  TRY_ASSIGN(config.updater.endpoints, endpoints.texts());
  // An empty list is refused here, since the per-address check below would pass it without looking
  // at anything.
  if (config.updater.endpoints.empty()) return endpoints.fault("must name at least one address");
  for (const auto& address : config.updater.endpoints) {
    if (!is_https_address(address)) return endpoints.fault("must hold https addresses only, not " + address);
  }

  TRY_ASSIGN(auto pubkey, updater.member("pubkey"));
  TRY_ASSIGN(config.updater.pubkey, pubkey.text());
  // check_minisign_public_key's message is reported under this setting's name.
  if (auto checked = check_minisign_public_key(config.updater.pubkey); !checked) return pubkey.fault(checked.error());

  TRY_ASSIGN(auto require_signed, updater.member("requireSignedVersion"));
  TRY_ASSIGN(config.updater.require_signed_version, require_signed.flag());
  return {};
}

Status read_access(const Reader& root, BuildConfig& config) {
  TRY_ASSIGN(auto access, root.member("access"));
  TRY(access.expect_object({"pages", "webviews", "windows", "commands"}));
  TRY_ASSIGN(auto pages, access.member("pages"));
  TRY(pages.require("local", "built-in commands are open to the program's own pages only"));
  TRY_ASSIGN(auto webviews, access.member("webviews"));
  TRY_ASSIGN(config.access.webview_patterns, webviews.texts());
  TRY_ASSIGN(auto windows, access.member("windows"));
  TRY_ASSIGN(config.access.window_patterns, windows.texts());

  TRY_ASSIGN(auto commands, access.member("commands"));
  if (!commands.json().is_object()) return commands.fault("must map each command family to its commands");
  std::set<std::string> names;
  for (const auto& [family, list] : commands.json().items()) {
    const Reader family_reader(list, commands.name() + "." + family);
    // A family name may not be empty or contain |, since | separates the family from the command
    // in the full name.
    if (family.empty() || family.find('|') != std::string::npos) return family_reader.fault("is not a family name");
    TRY_ASSIGN(auto family_commands, family_reader.texts());
    for (const auto& command : family_commands) {
      // Example: family fs with command read becomes plugin:fs|read. Because a family name holds
      // no |, two families never produce the same name, so a duplicate can only come from one
      // family listing a command twice.
      if (!names.insert("plugin:" + family + "|" + command).second) {
        return family_reader.fault("names \"" + command + "\" twice");
      }
    }
  }
  // Taken from the set, so the commands come out sorted and free of duplicates.
  config.access.commands.assign(names.begin(), names.end());
  return {};
}

}  // namespace

Result<BuildConfig> read_build_config(const std::filesystem::path& file) {
  // A read or parse failure returns its own message unchanged, without a setting name.
  TRY_ASSIGN(auto text, support::files::read_file(file));
  auto document = support::parse_json(text);
  if (!document) return support::fail(document.error());

  const Reader root(*document, "");
  // Unknown keys at the root are checked first, so a misspelled section is reported before any
  // section is read.
  TRY(root.expect_object(
      {"identity", "window", "build", "packaging", "security", "globalScripts", "plugins", "access"}));
  BuildConfig config;
  TRY(read_identity(root, config));
  TRY(read_window(root, config));
  // For a bare file name, parent_path() is empty, which leaves the page folder and icon paths
  // relative to the working directory.
  TRY(read_paths(root, file.parent_path(), config));
  TRY(read_security(root));
  TRY_ASSIGN(auto global_scripts, root.member("globalScripts"));
  TRY_ASSIGN(config.global_scripts, global_scripts.flag());
  TRY(read_plugins(root, config));
  TRY(read_access(root, config));
  return config;
}

}  // namespace configuration::generator
