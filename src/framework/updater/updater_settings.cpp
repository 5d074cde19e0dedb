/*
 * Reads and checks the build configuration's "updater" entry into UpdaterSettings, and provides
 * the https address check used here and by the updater. read_updater_settings reads endpoints,
 * then pubkey, then requireSignedVersion, and returns at the first failure, so a configuration
 * with several faults reports only the first.
 */
#include "framework/updater/updater_settings.hpp"

#include "framework/updater/base64.hpp"
#include "support/url/url.hpp"

namespace framework::updater {

namespace {

support::Result<std::vector<std::string>> read_endpoints(const support::Json& settings) {
  const auto found = settings.find("endpoints");
  // An empty array is refused, so check() always has at least one endpoint to try.
  if (found == settings.end() || !found->is_array() || found->empty())
    return support::fail("The updater settings need \"endpoints\": a list of the update manifest's https addresses.");
  std::vector<std::string> endpoints;
  for (const support::Json& endpoint : *found) {
    if (!endpoint.is_string()) return support::fail("The updater settings' \"endpoints\" must all be texts.");
    // Each endpoint is checked while the configuration is read, so a non-https address fails here
    // rather than at update time; check() checks it again anyway.
    TRY(check_https_address(endpoint.get<std::string>(), "The update endpoint"));
    endpoints.push_back(endpoint.get<std::string>());
  }
  return endpoints;
}

support::Result<MinisignPublicKey> read_public_key(const support::Json& settings) {
  const auto found = settings.find("pubkey");
  if (found == settings.end() || !found->is_string())
    return support::fail("The updater settings need \"pubkey\": the base64 text of a minisign public key file.");
  // The setting holds the whole public key file in base64; it is decoded to that file's text
  // before being parsed as a minisign key.
  auto file_text = decode_base64(found->get<std::string>());
  if (!file_text) return support::fail("The updater settings' \"pubkey\" is not usable: " + file_text.error() + ".");
  auto key = parse_minisign_public_key(*file_text);
  if (!key) return support::fail("The updater settings' \"pubkey\" is not usable. " + key.error());
  return key;
}

support::Result<bool> read_require_signed_version(const support::Json& settings) {
  const auto found = settings.find("requireSignedVersion");
  // An absent member defaults to true. An explicit null is not a boolean and is an error.
  if (found == settings.end()) return true;
  if (!found->is_boolean())
    return support::fail("The updater settings' \"requireSignedVersion\" must be true or false.");
  return found->get<bool>();
}

}  // namespace

support::Status check_https_address(const std::string& address, const std::string& what) {
  auto url = support::url::Url::parse(address);
  if (!url) return support::fail(what + " \"" + address + "\" is not a valid address: " + url.error() + ".");
  // Only the exact scheme "https" passes; "http" or "ftp" addresses fail with the
  // insecure-transport sentence.
  if (url->scheme() != "https") {
    return support::fail(what + " \"" + address +
                         "\" does not use https; updates are never fetched over an insecure transport.");
  }
  return support::ok();
}

support::Result<UpdaterSettings> read_updater_settings(const support::Json& plugins) {
  const auto found = plugins.find(updater_settings_key);  // end() for anything but an object
  if (found == plugins.end())
    return support::fail("The updater is not configured: the build configuration has no \"updater\" settings.");
  if (!found->is_object()) return support::fail("The updater settings must be a JSON object.");
  UpdaterSettings settings;
  TRY_ASSIGN(settings.endpoints, read_endpoints(*found));
  TRY_ASSIGN(settings.public_key, read_public_key(*found));
  TRY_ASSIGN(settings.require_signed_version, read_require_signed_version(*found));
  return settings;
}

}  // namespace framework::updater
