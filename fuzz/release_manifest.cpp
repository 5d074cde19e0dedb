// The update feed's manifest, any bytes, then this build's platform entry in
// it. An accepted manifest is a JSON object whose "version" text is a SemVer
// version that writes back as written, whose optional texts are texts, and
// whose "platforms" is an object; a platform entry accepted is the object's
// own two texts.

#include "framework/updater/release_manifest.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/semantic_version.hpp"
#include "fuzz_check.hpp"
#include "support/json.hpp"

namespace {

bool text_or_absent(const support::Json& object, const char* name, const std::optional<std::string>& read) {
  const auto found = object.find(name);
  if (found == object.end() || found->is_null()) return !read.has_value();
  return found->is_string() && read == found->get<std::string>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto manifest = framework::updater::parse_release_manifest(body);
  const auto json = support::parse_json(body);
  if (!manifest) {
    fuzz::require(!manifest.error().empty(), "a refusal says why");
    return 0;
  }
  fuzz::require(json.has_value() && json->is_object(), "only a JSON object is a manifest");
  fuzz::require(json->contains("version") && (*json)["version"] == manifest->version_text,
                "the version text is the manifest's own");
  fuzz::require(manifest->version.text() == manifest->version_text, "the version writes back as written");
  const auto again = framework::parse_semantic_version(manifest->version_text);
  fuzz::require(again && framework::compare_precedence(*again, manifest->version) == 0,
                "the version text reads as the version");
  fuzz::require(
      text_or_absent(*json, "notes", manifest->notes) && text_or_absent(*json, "pub_date", manifest->pub_date),
      "notes and date are the manifest's texts, or absent");
  fuzz::require(manifest->platforms.is_object() && manifest->platforms == (*json)["platforms"],
                "the platforms are the manifest's object");

  for (const auto& [key, entry] : manifest->platforms.items()) {
    const auto release = framework::updater::platform_release(*manifest, key);
    if (!release) continue;
    fuzz::require(entry.is_object() && entry.contains("url") && entry["url"] == release->url &&
                      entry.contains("signature") && entry["signature"] == release->signature,
                  "a platform release is its entry's url and signature texts");
  }
  return 0;
}
