/*
 * Turns the update endpoint's JSON text into a ReleaseManifest, and later picks one platform's
 * installer address and signature out of it. parse_release_manifest checks only the top level: a
 * "version" text that parses as a semantic version, optional "notes" and "pub_date", and a
 * "platforms" object that it keeps unread. platform_release looks into a single entry afterwards,
 * so a malformed entry for some other platform never causes an error. Each failure returns a
 * sentence naming the member at fault.
 */
#include "framework/updater/release_manifest.hpp"

#include "framework/semantic_version.hpp"

namespace framework::updater {

namespace {

// A missing member and a JSON null both give an empty optional, so "notes": null is accepted like
// an absent member; any other non-text value, such as a number, is an error.
support::Result<std::optional<std::string>> optional_text(const support::Json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || found->is_null()) return std::optional<std::string>();
  if (!found->is_string()) return support::fail("The update manifest's \"" + std::string(name) + "\" is not a text.");
  return std::optional<std::string>(found->get<std::string>());
}

}  // namespace

support::Result<ReleaseManifest> parse_release_manifest(std::string_view body) {
  auto json = support::parse_json(body);
  if (!json) return support::fail("The update manifest is not valid JSON: " + json.error());
  if (!json->is_object()) return support::fail("The update manifest is not a JSON object.");

  ReleaseManifest manifest;
  const auto version = json->find("version");
  if (version == json->end() || !version->is_string())
    return support::fail("The update manifest has no \"version\" text.");
  // The text is kept beside the parsed form because the offer and the signed-version check compare
  // the version as written, while the parsed form serves only for precedence.
  manifest.version_text = version->get<std::string>();
  auto parsed = parse_semantic_version(manifest.version_text);
  if (!parsed) return support::fail("The update manifest's version is unusable: " + parsed.error());
  manifest.version = std::move(*parsed);

  TRY_ASSIGN(manifest.notes, optional_text(*json, "notes"));
  TRY_ASSIGN(manifest.pub_date, optional_text(*json, "pub_date"));

  const auto platforms = json->find("platforms");
  if (platforms == json->end() || !platforms->is_object())
    return support::fail("The update manifest has no \"platforms\" object.");
  // The object is copied whole as written; its entries are checked only when platform_release
  // reads one.
  manifest.platforms = *platforms;
  return manifest;
}

support::Result<PlatformRelease> platform_release(const ReleaseManifest& manifest, std::string_view platform_key) {
  const std::string key(platform_key);
  const auto entry = manifest.platforms.find(key);
  if (entry == manifest.platforms.end())
    return support::fail("The update manifest offers version " + manifest.version_text + " for no " + key +
                         " installer (its \"platforms\" has no \"" + key + "\" entry).");
  const auto refuse = [&](const char* member) {
    return support::fail("The update manifest's \"" + key + "\" entry has no \"" + member + "\" text.");
  };
  // An entry that is not an object, for example a bare string, is reported as lacking "url", the
  // first member looked for.
  if (!entry->is_object()) return refuse("url");
  const auto url = entry->find("url");
  if (url == entry->end() || !url->is_string()) return refuse("url");
  const auto signature = entry->find("signature");
  if (signature == entry->end() || !signature->is_string()) return refuse("signature");
  return PlatformRelease{.url = url->get<std::string>(), .signature = signature->get<std::string>()};
}

}  // namespace framework::updater
