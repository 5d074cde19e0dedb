/*
 * Checks the configured endpoints for a newer release, then downloads, verifies and starts its
 * installer. Updater::check tries each endpoint in order: it checks the address, fetches the
 * size-capped manifest, parses it, compares its version with the running one, picks this build's
 * platform entry and checks the installer address. The first endpoint that yields a result ends
 * the search; otherwise the failures of all endpoints are joined into one error.
 * download_and_install streams the installer into an InstallerFile, verifies it, saves window
 * states and starts it. Both requests go through fetch.
 */
#include "framework/updater/updater.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "framework/semantic_version.hpp"
#include "framework/updater/base64.hpp"
#include "framework/updater/installer_file.hpp"
#include "framework/updater/minisign.hpp"
#include "framework/updater/minisign_file.hpp"
#include "framework/updater/release_manifest.hpp"
#include "framework/updater/signed_version.hpp"
#include "framework/window_state/window_state_facility.hpp"
#include "support/http/client.hpp"
#include "support/url/url.hpp"

namespace framework::updater {

namespace {

// This margin is added to the elapsed time when deciding whether a failed request ran out of time.
constexpr std::chrono::milliseconds timer_slack{100};

std::string seconds_text(std::chrono::seconds limit) { return std::to_string(limit.count()) + " s"; }

// "1 GiB", "64 KiB", "1000 bytes": in the largest binary unit that divides it.
std::string size_text(std::uint64_t bytes) {
  // Units are tried from largest to smallest, so the largest one that divides wins: 1073741824
  // gives "1 GiB" and 65536 gives "64 KiB". Zero is excluded and reads "0 bytes".
  constexpr std::array<const char*, 3> units = {"GiB", "MiB", "KiB"};
  for (std::size_t index = 0; index < units.size(); ++index) {
    // Index 0, 1 and 2 give shifts of 30, 20 and 10, matching GiB, MiB and KiB.
    const std::uint64_t unit = std::uint64_t{1} << (10 * (units.size() - index));
    if (bytes != 0 && bytes % unit == 0) return std::to_string(bytes / unit) + " " + units[index];
  }
  return std::to_string(bytes) + " bytes";
}

// BLOCKING. The 2xx answer to GET `url`, its body taken as `receiver` says.
// `activity` starts the error sentences ("Checking for updates at <url>").
support::Result<support::http::Response> fetch(const std::string& url, const std::string& accept,
                                               const std::string& activity, std::chrono::seconds time_limit,
                                               const UpdaterOptions& options,
                                               const support::http::BodyReceiver& receiver,
                                               const support::http::Progress& progress = {}) {
  // A new client is built for each call, carrying that call's total time limit and the options'
  // certificates.
  TRY_ASSIGN(auto client, support::http::Client::create({.proxy = support::http::ProxyMode::system,
                                                         .total_time_limit = time_limit,
                                                         .trusted_certificates = options.trusted_certificates}));
  const auto started = std::chrono::steady_clock::now();
  auto response =
      client->send({.method = "GET", .url = url, .headers = {{"Accept", accept}}, .body = {}}, receiver, progress);
  // A failure counts as a timeout when elapsed time plus timer_slack reaches the limit. For
  // example, with a 30 s limit, a failure at 29.95 s gives 29.95 + 0.1 ≥ 30, so the time-limit
  // sentence is used.
  if (!response) {
    // The client's own text for a timeout varies with the stage it hit. The
    // transfer's clock may round the limit down by a few milliseconds, and
    // other failures come long before the limit or not at all.
    if (std::chrono::steady_clock::now() - started + timer_slack >= time_limit)
      return support::fail(activity + " did not finish within the time limit (" + seconds_text(time_limit) +
                           "): " + response.error());
    return support::fail(activity + " failed: " + response.error());
  }
  // Any status outside 200–299, such as 404, becomes an error naming that status.
  if (response->status < 200 || response->status > 299) {
    return support::fail(activity + " failed: the server answered with HTTP status " +
                         std::to_string(response->status) + ".");
  }
  return response;
}

// BLOCKING. The release manifest's text from `endpoint`, held in memory
// whole: it is small, and a feed that sends more is cut off.
support::Result<std::string> fetch_manifest(const std::string& endpoint, std::chrono::seconds time_limit,
                                            const UpdaterOptions& options) {
  // With no sink the body is collected into response.body. A larger feed fails with "...larger
  // than 1 MiB."
  const support::http::BodyReceiver in_memory{
      .max_bytes = max_release_manifest_bytes,
      .too_large_text = "the release manifest is larger than " + size_text(max_release_manifest_bytes) + ".",
      .sink = {}};
  TRY_ASSIGN(
      support::http::Response response,
      fetch(endpoint, "application/json", "Checking for updates at " + endpoint, time_limit, options, in_memory));
  return std::move(response.body);
}

// The last path segment, for naming the saved installer.
std::string file_name_of(const std::string& url) {
  auto parsed = support::url::Url::parse(url);
  if (!parsed) return {};
  const std::string_view path = parsed->path();
  return std::string(path.substr(path.rfind('/') + 1));
}

// Decodes the manifest's base64 into the .minisig text, parses it and checks it over the saved
// file's descriptor with the key copied into the offer's settings. The trusted comment's version
// is compared only after that check has passed.
support::Status verify_installer(const InstallerFile& installer, const UpdateOffer& offer) {
  auto signature_file = decode_base64(offer.signature);
  if (!signature_file)
    return support::fail("The update was refused: its signature in the manifest is unusable (" +
                         signature_file.error() + ").");
  auto signature = parse_minisign_signature(*signature_file);
  if (!signature) return support::fail("The update was refused. " + signature.error());
  if (auto verified = verify_minisign_file(installer.fd(), *signature, offer.settings.public_key); !verified)
    return support::fail("The update was refused. " + verified.error());
  if (offer.settings.require_signed_version) {
    if (auto signed_version = check_signed_version(signature->trusted_comment, offer.version); !signed_version)
      return support::fail("The update was refused. " + signed_version.error());
  }
  return support::ok();
}

}  // namespace

Updater::Updater(App app, UpdaterSettings settings, SemanticVersion running_version, std::chrono::seconds time_limit,
                 UpdaterOptions options)
    : app_(std::move(app)),
      settings_(std::move(settings)),
      running_version_(std::move(running_version)),
      time_limit_(time_limit),
      options_(std::move(options)) {
  // prepare_updater passes options that UpdaterFacility has already filled; this line covers
  // direct construction, so options_.starter can be dereferenced later.
  if (!options_.starter) options_.starter = std::make_shared<DetachedInstallerStarter>();
}

support::Result<std::optional<UpdateOffer>> Updater::check() const {
  std::string failures;
  for (const std::string& endpoint : settings_.endpoints) {
    // The lambda scopes TRY and TRY_ASSIGN so that a failure ends only this endpoint's attempt,
    // not the loop.
    auto checked = [&]() -> support::Result<std::optional<UpdateOffer>> {
      TRY(check_https_address(endpoint, "The update endpoint"));
      TRY_ASSIGN(const std::string body, fetch_manifest(endpoint, time_limit_, options_));
      TRY_ASSIGN(const ReleaseManifest manifest, parse_release_manifest(body));
      // An equal or older version ends the search with no offer, and later endpoints are not
      // asked. For example, running 0.1.39 with manifest 0.1.39 gives none.
      if (compare_precedence(manifest.version, running_version_) <= 0) return std::optional<UpdateOffer>();
      TRY_ASSIGN(PlatformRelease release, platform_release(manifest, options_.platform_key));
      TRY(check_https_address(release.url, "The installer address"));
      return UpdateOffer{.version = manifest.version_text,
                         .notes = manifest.notes,
                         .pub_date = manifest.pub_date,
                         .installer_url = std::move(release.url),
                         .signature = std::move(release.signature),
                         .settings = settings_,
                         .time_limit = time_limit_};
    }();
    // A success, offer or none, returns at once.
    if (checked) return checked;
    // With more than one endpoint the user sees why each one failed.
    if (!failures.empty()) failures += " ";
    // Failures are joined with single spaces in endpoint order.
    failures += checked.error();
  }
  return support::fail(failures);
}

support::Status Updater::download_and_install(const UpdateOffer& offer, ChunkCallback on_chunk,
                                              std::function<void()> on_download_finished) const {
  // The offer is a plain value handed back by the caller, so its address is checked again before
  // any connection is made.
  TRY(check_https_address(offer.installer_url, "The installer address"));
  // Straight to its file as it arrives: memory stays flat whatever the
  // installer's size, and the file is all there is to verify and start.
  TRY_ASSIGN(InstallerFile installer, InstallerFile::create(file_name_of(offer.installer_url)));
  const support::http::BodyReceiver into_file{
      .max_bytes = options_.max_installer_bytes,
      .too_large_text = "the installer is larger than " + size_text(options_.max_installer_bytes) + ".",
      .sink = [&installer](std::string_view piece) { return installer.append(piece); }};
  TRY(fetch(offer.installer_url, "application/octet-stream", "Downloading the update from " + offer.installer_url,
            offer.time_limit, options_, into_file, {.on_chunk = std::move(on_chunk)}));
  // This runs once the whole body is on disk, before verification.
  if (on_download_finished) on_download_finished();
  TRY(verify_installer(installer, offer));
  // This is reached only after verification, so a refused update leaves the window states to the
  // normal exit.
  save_window_states(app_);
  return installer.start(*options_.starter);
}

support::Result<Updater> prepare_updater(const App& app, std::chrono::seconds time_limit) {
  const UpdaterFacility* facility = app.facility<UpdaterFacility>();
  if (facility == nullptr) return support::fail("Updates are not available: the updater facility was not added.");
  // A limit of zero, or a negative one, is refused before any settings are read.
  if (time_limit <= std::chrono::seconds::zero())
    return support::fail("The update time limit must be at least one second.");
  TRY_ASSIGN(UpdaterSettings settings, read_updater_settings(app.config().plugins));
  // The running version comes from the package info, and the options are copied from the facility.
  return Updater(app, std::move(settings), app.package_info().version, time_limit, facility->options());
}

}  // namespace framework::updater
