#pragma once

// Checking for a newer release and installing it. See release_manifest.hpp
// for what the update endpoint serves and signed_version.hpp for how an
// installer's signature names its version.
//
//   TRY_ASSIGN(auto updater, prepare_updater(app, std::chrono::seconds(30)));
//   TRY_ASSIGN(auto offer, updater.check());              // on the blocking pool
//   if (offer) TRY(updater.download_and_install(*offer, on_chunk, on_finished));

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "framework/app.hpp"
#include "framework/config.hpp"
#include "framework/updater/updater_facility.hpp"
#include "framework/updater/updater_settings.hpp"
#include "support/result.hpp"

namespace framework::updater {

struct UpdateOffer {
  std::string version;  // as the manifest wrote it; a valid semantic version
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string installer_url;  // https
  std::string signature;      // base64 of the installer's .minisig file
  UpdaterSettings settings;
  std::chrono::seconds time_limit{0};
};

// Called for each piece of the installer received, with its size and the
// Content-Length when the server sent one. It must not throw.
using ChunkCallback = std::function<void(std::size_t chunk_bytes, std::optional<std::uint64_t> content_length)>;

class Updater {
 public:
  Updater(App app, UpdaterSettings settings, SemanticVersion running_version, std::chrono::seconds time_limit,
          UpdaterOptions options);

  // BLOCKING. Fetches the manifest from the endpoints in turn (the first
  // that gives one wins) and offers its release when it is newer than the
  // running version by SemVer precedence; none when it is not. Each exchange
  // must finish, from connecting to its last byte, within the time limit; a
  // manifest larger than max_release_manifest_bytes is refused.
  support::Result<std::optional<UpdateOffer>> check() const;

  // BLOCKING. Downloads the offered installer within the time limit into a
  // new private folder, reporting progress; one larger than the options'
  // max_installer_bytes is refused. Then checks the saved file's minisign
  // signature with the configured public key (and, when the settings
  // require it, that the signature names the offered version), and only
  // then makes the file executable and starts it through the starter. The
  // shipped starter ends the program without its exit event, so just before
  // the start the window states are saved as the exit would save them
  // (save_window_states). A test starter returns, and so does this call.
  // Nothing is run, and nothing stays on disk, when a step fails.
  support::Status download_and_install(const UpdateOffer& offer, ChunkCallback on_chunk,
                                       std::function<void()> on_download_finished) const;

  const SemanticVersion& running_version() const { return running_version_; }
  std::chrono::seconds time_limit() const { return time_limit_; }

 private:
  App app_;
  UpdaterSettings settings_;
  SemanticVersion running_version_;
  std::chrono::seconds time_limit_;
  UpdaterOptions options_;
};

// The updater of `app`: its UpdaterFacility's options, the build
// configuration's updater settings and the running version. Errors when the
// facility was not added, the settings are broken or the limit is not
// positive.
support::Result<Updater> prepare_updater(const App& app, std::chrono::seconds time_limit);

}  // namespace framework::updater
