/*
 * Drives the updater end to end against a loopback HTTPS feed. The fixture starts a headless app
 * with the updater facility, the feed's certificate and a recording starter, publishes a manifest
 * and installer on the feed, then calls prepare_updater, check and download_and_install in that
 * order. The running version is fixed at 0.1.38, so a published 0.1.39 becomes an offer. Tests
 * cover version precedence, both signature forms, trusted-comment rules, size and time limits and
 * refusal of plain http, and they check that failures start nothing and leave the redirected
 * temporary folder empty.
 */
#include "framework/updater/updater.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/headless/headless_app.hpp"
#include "common/headless/minimal_context.hpp"
#include "common/http/loopback_server.hpp"
#include "common/http/self_signed_certificate.hpp"
#include "common/scoped_environment.hpp"
#include "common/temp_dir.hpp"
#include "common/updates/minisign_keys.hpp"
#include "common/updates/release_feed.hpp"
#include "common/updates/running_starter.hpp"
#include "support/files/read_file.hpp"

namespace {

using namespace std::chrono_literals;
using framework::updater::prepare_updater;
using framework::updater::UpdateOffer;
using framework::updater::Updater;
using framework::updater::UpdaterFacility;
using framework::updater::UpdaterOptions;
using support::Json;
using test_support::HeadlessApp;
using test_support::ScopedEnvironment;
using test_support::updates::Feed;
using test_support::updates::MinisignKeys;
using test_support::updates::RunningStarter;
using test_support::updates::SignatureForm;
using testing::HasSubstr;

constexpr const char* manifest_path = "/latest.json";
// The last path segment is the name the install test expects the downloaded file to keep.
constexpr const char* installer_path = "/download/vanto-installer.run";

class UpdaterFlow : public testing::Test {
 protected:
  // Settings for the loopback feed (or another endpoint).
  Json settings(std::optional<std::string> endpoint = std::nullopt) const {
    return {{"endpoints", {endpoint.value_or(updates_.server.url(manifest_path))}},
            {"pubkey", keys_.public_key_setting()},
            {"requireSignedVersion", true}};
  }

  // Must run before updater(), since prepare_updater reads the started app; max_installer_bytes
  // lets one test shrink the download limit.
  void start(Json updater_settings,
             std::uint64_t max_installer_bytes = framework::updater::default_max_installer_bytes) {
    framework::Builder builder;
    UpdaterOptions options;
    // The feed's self-signed certificate is trusted through this file, which is what lets HTTPS to
    // the loopback server succeed.
    options.trusted_certificates = updates_.identity.certificate_file();
    options.starter = starter_;
    options.max_installer_bytes = max_installer_bytes;
    builder.facility(std::make_unique<UpdaterFacility>(options));
    auto context = test_support::minimal_context();
    // The running version that every manifest version is compared against.
    context.package.version = {.major = 0, .minor = 1, .patch = 38, .pre_release = {}, .build = {}};
    context.config.plugins["updater"] = std::move(updater_settings);
    auto started = harness_.start(std::move(builder), std::move(context));
    ASSERT_TRUE(started.has_value()) << started.error();
  }

  // Expects preparation to succeed; on failure it throws, because there is no Updater to return
  // and the test must stop.
  Updater updater(std::chrono::seconds time_limit = 30s) const {
    auto prepared = prepare_updater(harness_.app(), time_limit);
    EXPECT_TRUE(prepared.has_value()) << prepared.error();
    if (!prepared) throw std::runtime_error(prepared.error());
    return std::move(*prepared);
  }

  // A script that leaves the marker; with a size, padded after its end to
  // exactly that many bytes.
  std::string installer_script(std::size_t size = 0) const {
    // Running the script writes "installed" into the marker, which is how tests tell whether the
    // installer was actually started.
    std::string script = "#!/bin/sh\nprintf installed > '" + marker().string() + "'\n";
    if (size == 0) return script;
    // With a size, "exit 0" ends the script before the padding, and the padding is a single run of
    // '#' that the shell reads as a comment; for a size of 3 MiB + 7 the '#' run fills up to
    // exactly that many bytes.
    script += "exit 0\n";
    // Throws instead of truncating, since a size shorter than the script itself cannot be reached.
    if (script.size() > size) throw std::runtime_error("the installer script is longer than asked");
    return script.append(size - script.size(), '#');
  }
  std::filesystem::path marker() const { return work_ / "installed-marker"; }

  Json manifest(const std::string& version, const std::string& signature_file) const {
    return {{"version", version},
            {"notes", "Fixes the kerning panel."},
            {"pub_date", "2026-12-01T00:00:00Z"},
            {"platforms",
             {{"linux-x86_64",
               {{"url", updates_.server.url(installer_path)},
                {"signature", test_support::updates::base64(signature_file)}}}}}};
  }

  // The manifest is served whole at once; the installer answer is passed through so that cases can
  // serve an error status, a drip or a flood instead.
  void publish(const Json& manifest_json, Feed::Answer installer) {
    updates_.feed.set(manifest_path, {.status = 200, .body = manifest_json.dump(), .drip = false});
    updates_.feed.set(installer_path, std::move(installer));
  }
  // The signed installer, announced as 0.1.39.
  void publish_release(SignatureForm form = SignatureForm::prehashed, std::optional<std::string> installer = {}) {
    const std::string content = installer.value_or(installer_script());
    // The trusted comment names version 0.1.39, matching the manifest's version as
    // requireSignedVersion demands.
    const std::string signature = keys_.sign(content, "timestamp:1767225600 version:0.1.39", form);
    publish(manifest("0.1.39", signature), {.status = 200, .body = content, .drip = false});
  }

  // check returns an expected of an optional offer: the outer layer says whether the check failed,
  // the inner one whether a newer release exists; both must hold here.
  UpdateOffer checked_offer(const Updater& updater) const {
    auto offer = updater.check();
    EXPECT_TRUE(offer.has_value()) << offer.error();
    if (!offer || !*offer) throw std::runtime_error("no offer");
    return **offer;
  }

  // Whatever the updater left in the temporary folder.
  std::vector<std::filesystem::path> leftovers() const {
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(temporary_.path())) entries.push_back(entry.path());
    return entries;
  }

  // The modes of the files in the updater's folders, as they are now.
  std::vector<std::filesystem::perms> installer_file_modes() const {
    std::vector<std::filesystem::perms> modes;
    for (const auto& folder : std::filesystem::directory_iterator(temporary_.path()))
      for (const auto& file : std::filesystem::directory_iterator(folder.path()))
        modes.push_back(std::filesystem::symlink_status(file.path()).permissions());
    return modes;
  }

  test_support::TempDir work_;
  test_support::TempDir temporary_;
  MinisignKeys keys_;
  MinisignKeys stranger_;  // signs as someone else
  // Made before TMPDIR moves: its certificate files are not the test's leftovers.
  test_support::updates::FeedServer updates_;
  // From here on the system's temporary folder is `temporary_`, so that the
  // updater's folders can be seen (and missed).
  ScopedEnvironment environment_{{{"TMPDIR", temporary_.path().string()}, {"no_proxy", "127.0.0.1"}}};
  // Shared with the facility through the options, so the test can read back each start's content,
  // path and modes.
  std::shared_ptr<RunningStarter> starter_ = std::make_shared<RunningStarter>();
  // Declared last, so it is destroyed first, while TMPDIR still points at temporary_ and the other
  // members are still alive.
  HeadlessApp harness_;
};

TEST_F(UpdaterFlow, CheckOffersANewerReleaseWithWhatTheManifestSays) {
  start(settings());
  const std::string signature = keys_.sign(installer_script(), "version:0.1.39");
  publish(manifest("0.1.39", signature), {.status = 200, .body = installer_script(), .drip = false});

  // A 45 s limit is passed so the offer can be shown to carry the limit given to prepare_updater.
  const UpdateOffer offer = checked_offer(updater(45s));
  EXPECT_EQ(offer.version, "0.1.39");
  EXPECT_EQ(offer.notes, "Fixes the kerning panel.");
  EXPECT_EQ(offer.pub_date, "2026-12-01T00:00:00Z");
  EXPECT_EQ(offer.installer_url, updates_.server.url(installer_path));
  EXPECT_EQ(offer.signature, test_support::updates::base64(signature));
  EXPECT_EQ(offer.time_limit, 45s);
  EXPECT_THAT(offer.settings.endpoints, testing::ElementsAre(updates_.server.url(manifest_path)));
  EXPECT_TRUE(offer.settings.require_signed_version);

  // A second check without notes and pub_date shows both are optional and come back as nullopt.
  Json without_notes = manifest("0.1.39", signature);
  without_notes.erase("notes");
  without_notes.erase("pub_date");
  publish(without_notes, {.status = 200, .body = installer_script(), .drip = false});
  const UpdateOffer bare = checked_offer(updater());
  EXPECT_EQ(bare.notes, std::nullopt);
  EXPECT_EQ(bare.pub_date, std::nullopt);
}

TEST_F(UpdaterFlow, OffersOnlyVersionsOfHigherPrecedenceThanTheRunningOne) {
  start(settings());
  // Precedence is checked against 0.1.38: build metadata does not count, so 0.1.38+build.9 ties
  // and is not offered; a pre-release ranks below its release, so 0.1.38-rc.1 is older, while
  // 0.1.39-rc.1 is newer.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"0.1.38", false},     {"0.1.38+build.9", false}, {"0.1.37", false}, {"0.0.99", false}, {"0.1.38-rc.1", false},
      {"0.1.39-rc.1", true}, {"0.1.39+build.1", true},  {"1.0.0", true},   {"0.2.0", true},
  };
  // One Updater serves all cases; each publish replaces the manifest, so each check sees only the
  // current case.
  const Updater checker = updater();
  for (const auto& [version, offered] : cases) {
    publish(manifest(version, keys_.sign(installer_script(), "version:" + version)),
            {.status = 200, .body = installer_script(), .drip = false});
    auto offer = checker.check();
    ASSERT_TRUE(offer.has_value()) << version << ": " << offer.error();
    EXPECT_EQ(offer->has_value(), offered) << version;
    if (*offer) {
      EXPECT_EQ((*offer)->version, version);
    }
  }
}

TEST_F(UpdaterFlow, InstallsAVerifiedInstallerSignedInEitherFormWhateverItsSize) {
  start(settings());
  constexpr auto owner_read_write = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
  // Four installs are expected: two signature forms times two sizes.
  std::size_t installs = 0;
  for (const SignatureForm form : {SignatureForm::prehashed, SignatureForm::legacy}) {
    // The bare script, and one that arrives in many pieces and is read in
    // many pieces for its signature, its last one partial.
    for (const std::size_t size : {std::size_t{0}, std::size_t{3 * 1024 * 1024 + 7}}) {
      SCOPED_TRACE((form == SignatureForm::legacy ? "legacy, " : "prehashed, ") + std::to_string(size) + " bytes");
      // The marker is removed so each round proves that its own installer ran.
      std::filesystem::remove(marker());
      const std::string content = installer_script(size);
      publish_release(form, content);
      const Updater installer = updater();
      const UpdateOffer offer = checked_offer(installer);

      std::size_t received = 0;
      std::size_t chunks = 0;
      std::optional<std::uint64_t> announced;
      std::vector<std::filesystem::perms> modes_before_the_check;
      int finished = 0;
      // The progress callback adds up bytes and chunks and keeps the last announced length, and
      // the finish callback counts its calls; both record the file modes in the updater's folders
      // at that moment.
      auto installed = installer.download_and_install(
          offer,
          [&](std::size_t bytes, std::optional<std::uint64_t> length) {
            received += bytes;
            ++chunks;
            announced = length;
            for (const auto mode : installer_file_modes()) modes_before_the_check.push_back(mode);
          },
          [&] {
            ++finished;
            for (const auto mode : installer_file_modes()) modes_before_the_check.push_back(mode);
          });

      ASSERT_TRUE(installed.has_value()) << installed.error();
      ++installs;
      EXPECT_EQ(support::files::read_file(marker()).value_or("not run"), "installed");
      EXPECT_EQ(received, content.size());
      EXPECT_EQ(announced, content.size());
      if (size > 0) {
        // A 3 MiB + 7 byte body is expected to arrive in more than one piece, so more than one
        // progress call.
        EXPECT_GT(chunks, 1U);
      }
      EXPECT_EQ(finished, 1);
      // Written as it arrived, and not executable before its signature was checked.
      EXPECT_EQ(modes_before_the_check.size(), chunks + 1);
      EXPECT_THAT(modes_before_the_check, testing::Each(owner_read_write));
      const auto start = starter_->starts().back();
      EXPECT_TRUE(start.content == content) << "the started installer differs from the one served";
      EXPECT_EQ(start.installer.filename(), "vanto-installer.run");
      // The installer sits in its own folder directly under the redirected TMPDIR, with the name
      // prefix checked next.
      EXPECT_EQ(start.installer.parent_path().parent_path(), temporary_.path());
      EXPECT_THAT(start.installer.parent_path().filename().string(), testing::StartsWith("vanto-update-"));
      // Execute permission only appears by the time the starter runs, and the folder is owner-only
      // as well.
      EXPECT_EQ(start.file_mode, std::filesystem::perms::owner_all);
      EXPECT_EQ(start.folder_mode, std::filesystem::perms::owner_all);
      // The test's starter returns; the started installer's folder stays.
      std::filesystem::remove_all(start.installer.parent_path());
    }
  }
  // Every successful install started exactly one installer.
  EXPECT_EQ(starter_->starts().size(), installs);
  EXPECT_EQ(installs, 4U);
}

TEST_F(UpdaterFlow, InstallsWithoutAVersionInTheSignatureWhenTheSettingsAllowIt) {
  Json relaxed = settings();
  relaxed["requireSignedVersion"] = false;
  start(relaxed);
  // With requireSignedVersion false, a trusted comment without a version entry is accepted.
  publish(manifest("0.1.39", keys_.sign(installer_script(), "timestamp:1767225600")),
          {.status = 200, .body = installer_script(), .drip = false});
  const Updater installer = updater();
  auto installed = installer.download_and_install(checked_offer(installer), {}, {});
  ASSERT_TRUE(installed.has_value()) << installed.error();
  EXPECT_TRUE(std::filesystem::exists(marker()));
}

TEST_F(UpdaterFlow, RefusesWhatFailsAnyCheckAndLeavesNothingBehind) {
  start(settings());
  const std::string script = installer_script();
  struct Case {
    std::string name;
    std::string signature_field;  // the manifest's "signature"
    Feed::Answer installer;
    std::string error;
    bool downloaded;
  };
  // signed_by always signs the unchanged script, so each case is refused only because of the
  // served body, the key, the comment or the form.
  const auto signed_by = [&](const MinisignKeys& keys, const std::string& comment,
                             SignatureForm form = SignatureForm::prehashed) {
    return test_support::updates::base64(keys.sign(script, comment, form));
  };
  // downloaded says whether the finish callback should run: signature faults are found after the
  // whole body has arrived, while the 404 ends the download before that.
  const std::vector<Case> cases = {
      {"tampered installer",
       signed_by(keys_, "version:0.1.39"),
       {.status = 200, .body = script + "echo tampered\n", .drip = false},
       "The update was refused. The signature does not match the signed content.",
       true},
      {"tampered installer, legacy signature",
       signed_by(keys_, "version:0.1.39", SignatureForm::legacy),
       {.status = 200, .body = script + "echo tampered\n", .drip = false},
       "The update was refused. The signature does not match the signed content.",
       true},
      {"signed by another key",
       signed_by(stranger_, "version:0.1.39"),
       {.status = 200, .body = script, .drip = false},
       "key id",
       true},
      {"no version in the trusted comment",
       signed_by(keys_, "timestamp:1767225600 file:vanto-installer.run"),
       {.status = 200, .body = script, .drip = false},
       "does not state its version",
       true},
      {"another version in the trusted comment",
       signed_by(keys_, "version:0.1.40"),
       {.status = 200, .body = script, .drip = false},
       "is for version 0.1.40, but the update server announced version 0.1.39",
       true},
      {"signature that is no minisign file",
       test_support::updates::base64("untrusted comment: x\n"),
       {.status = 200, .body = script, .drip = false},
       "is not a minisign signature",
       true},
      {"signature not base64", "%%%", {.status = 200, .body = script, .drip = false}, "not valid base64", true},
      {"installer missing",
       signed_by(keys_, "version:0.1.39"),
       {.status = 404, .body = "", .drip = false},
       "failed: the server answered with HTTP status 404.",
       false},
  };
  const Updater installer = updater();
  for (const Case& c : cases) {
    // The empty signature is overwritten with the case's raw field, which may be text that is not
    // base64 at all.
    Json announced = manifest("0.1.39", "");
    announced["platforms"]["linux-x86_64"]["signature"] = c.signature_field;
    publish(announced, c.installer);
    const UpdateOffer offer = checked_offer(installer);
    bool finished = false;
    auto installed = installer.download_and_install(offer, {}, [&] { finished = true; });

    ASSERT_FALSE(installed.has_value()) << c.name;
    EXPECT_THAT(installed.error(), HasSubstr(c.error)) << c.name;
    EXPECT_EQ(finished, c.downloaded) << c.name;
    EXPECT_FALSE(std::filesystem::exists(marker())) << c.name;
    EXPECT_TRUE(starter_->starts().empty()) << c.name;
    // Nothing may remain in temporary_, so each refused download must remove its folder.
    EXPECT_THAT(leftovers(), testing::IsEmpty()) << c.name;
  }
}

TEST_F(UpdaterFlow, ReportsAnInstallerThatFailsToStartAndRemovesIt) {
  start(settings());
  // Exits with status 3 after writing to stderr; the error must carry that stderr text.
  const std::string failing = "#!/bin/sh\necho 'no room left' >&2\nexit 3\n";
  publish(manifest("0.1.39", keys_.sign(failing, "version:0.1.39")), {.status = 200, .body = failing, .drip = false});
  const Updater installer = updater();
  auto installed = installer.download_and_install(checked_offer(installer), {}, {});
  ASSERT_FALSE(installed.has_value());
  EXPECT_THAT(installed.error(), HasSubstr("no room left"));
  // The installer passed its checks and was started once, so the failure comes from its run, not
  // from verification.
  ASSERT_EQ(starter_->starts().size(), 1u);
  EXPECT_EQ(starter_->starts()[0].content, failing);
  // The installer's folder is removed even though the starter was reached.
  EXPECT_THAT(leftovers(), testing::IsEmpty());
}

TEST_F(UpdaterFlow, ReportsAFeedThatGivesNoUsableManifest) {
  start(settings());
  const std::string signature = keys_.sign(installer_script(), "version:0.1.39");
  Json other_platform = manifest("0.1.39", signature);
  // Moves the linux-x86_64 entry under another platform key, so the manifest lacks the entry this
  // build looks for.
  other_platform["platforms"] = {{"windows-x86_64", other_platform["platforms"]["linux-x86_64"]}};
  Json plain_installer = manifest("0.1.39", signature);
  // The installer URL uses plain http; the check must refuse it while reading the manifest.
  plain_installer["platforms"]["linux-x86_64"]["url"] = "http://127.0.0.1:1/vanto-installer.run";
  struct Case {
    std::string name;
    Feed::Answer answer;
    std::string error;
  };
  // The last case nests 100,000 arrays; the parser must stop at a depth of 512 and report the
  // position where it stopped.
  const std::vector<Case> cases = {
      {"manifest missing",
       {.status = 404, .body = "", .drip = false},
       "Checking for updates at " + updates_.server.url(manifest_path) +
           " failed: the server answered with HTTP status 404."},
      {"server error", {.status = 503, .body = manifest("0.1.39", signature).dump(), .drip = false}, "HTTP status 503"},
      {"not JSON",
       {.status = 200, .body = "<html>maintenance</html>", .drip = false},
       "The update manifest is not valid JSON"},
      {"no version", {.status = 200, .body = R"({"platforms": {}})", .drip = false}, "has no \"version\" text"},
      {"version not semantic",
       {.status = 200, .body = manifest("0.1.39.1", signature).dump(), .drip = false},
       "\"0.1.39.1\" is not a semantic version"},
      {"no entry for this platform",
       {.status = 200, .body = other_platform.dump(), .drip = false},
       "its \"platforms\" has no \"linux-x86_64\" entry"},
      {"installer over plain http",
       {.status = 200, .body = plain_installer.dump(), .drip = false},
       "does not use https"},
      {"notes nested 100,000 deep",
       {.status = 200,
        .body = R"({"version":"9.9.9","notes":)" + std::string(100'000, '[') + std::string(100'000, ']') + "}",
        .drip = false},
       "The update manifest is not valid JSON: parse error at line 1, column 539: nested deeper than 512 levels"},
  };
  const Updater checker = updater();
  for (const Case& c : cases) {
    updates_.feed.set(manifest_path, c.answer);
    auto offer = checker.check();
    ASSERT_FALSE(offer.has_value()) << c.name;
    EXPECT_THAT(offer.error(), HasSubstr(c.error)) << c.name;
  }
}

// 256 shifted left by 20 is 256 × 1,048,576 = 268,435,456 bytes, 256 MiB.
constexpr std::uint64_t flood_bytes = std::uint64_t{256} << 20;

// A flood of `flood_bytes` must have been cut off long before its end.
void expect_flood_cut_off(Feed& feed, const std::string& path, const Feed::Answer& answer) {
  // Only flood answers have an end to wait for; a plain body returns at once.
  if (!answer.flood) return;
  const Feed::FloodEnd end = feed.wait_for_flood_end(path);
  // The one-byte-past flood is small enough to finish, so only the full-size flood is checked for
  // being cut short.
  if (answer.flood->bytes != flood_bytes) return;
  EXPECT_FALSE(end.completed) << path;
  // Less than a quarter of it, 64 MiB, must have gone out, which shows the connection was closed
  // long before the end.
  EXPECT_LT(end.sent, flood_bytes / 4) << path;
}

// A body past the limit is cut off, not taken: a feed that sends without end
// gets little further than the limit before the connection is gone.
TEST_F(UpdaterFlow, RefusesAManifestLargerThanOneMiBWithoutTakingTheRest) {
  start(settings());
  const std::string release = manifest("0.1.39", keys_.sign(installer_script(), "version:0.1.39")).dump();
  // Pads the real manifest with trailing spaces, which JSON ignores, to exactly size bytes; size
  // must be at least release.size().
  const auto padded = [&](std::size_t size) { return release + std::string(size - release.size(), ' '); };
  constexpr std::size_t limit = 1024 * 1024;
  struct Case {
    std::string name;
    Feed::Answer answer;
    bool offered;
  };
  // Both a body whose announced length is over the limit and a chunked one that only crosses it
  // while streaming must be refused; exactly 1 MiB still passes.
  const std::vector<Case> cases = {
      {"one byte past the limit, announced", {.status = 200, .body = padded(limit + 1), .drip = false}, false},
      {"one byte past the limit, chunked",
       {.status = 200, .body = "", .drip = false, .flood = Feed::Flood{.bytes = limit + 1, .announced = false}},
       false},
      {"without end, chunked",
       {.status = 200, .body = "", .drip = false, .flood = Feed::Flood{.bytes = flood_bytes, .announced = false}},
       false},
      {"without end, announced",
       {.status = 200, .body = "", .drip = false, .flood = Feed::Flood{.bytes = flood_bytes, .announced = true}},
       false},
      {"as large as the limit", {.status = 200, .body = padded(limit), .drip = false}, true},
  };
  const Updater checker = updater();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    updates_.feed.set(manifest_path, c.answer);
    auto offer = checker.check();
    if (c.offered) {
      ASSERT_TRUE(offer.has_value()) << offer.error();
      ASSERT_TRUE(offer->has_value());
      EXPECT_EQ((*offer)->version, "0.1.39");
      continue;
    }
    ASSERT_FALSE(offer.has_value());
    EXPECT_EQ(offer.error(), "Checking for updates at " + updates_.server.url(manifest_path) +
                                 " failed: the release manifest is larger than 1 MiB.");
    expect_flood_cut_off(updates_.feed, manifest_path, c.answer);
  }
}

TEST_F(UpdaterFlow, RefusesAnInstallerPastItsSizeLimitWithoutTakingTheRestAndLeavesNothingBehind) {
  // A 256 KiB limit keeps the test installers small; the expected error names it as 256 KiB.
  constexpr std::uint64_t limit = 256 * 1024;
  start(settings(), limit);
  struct Case {
    std::string name;
    std::string content;  // what the signature in the manifest covers
    Feed::Answer installer;
    bool installed;
    // An announced length over the limit is refused from the headers, so no progress bytes are
    // reported for those cases.
    bool refused_before_body;
  };
  const auto flood = [](std::uint64_t bytes, bool announced) {
    return Feed::Answer{
        .status = 200, .body = "", .drip = false, .flood = Feed::Flood{.bytes = bytes, .announced = announced}};
  };
  // The over-limit script carries a matching signature, so only its size can cause the refusal.
  const std::string one_byte_more = installer_script(limit + 1);
  const std::string as_large = installer_script(limit);
  // For the floods the signature covers a plain script that is never served; the download is cut
  // off before any signature check.
  const std::vector<Case> cases = {
      {"one byte past the limit, announced",
       one_byte_more,
       {.status = 200, .body = one_byte_more, .drip = false},
       false,
       true},
      {"one byte past the limit, chunked", installer_script(), flood(limit + 1, false), false, false},
      {"without end, chunked", installer_script(), flood(flood_bytes, false), false, false},
      {"without end, announced", installer_script(), flood(flood_bytes, true), false, true},
      {"as large as the limit", as_large, {.status = 200, .body = as_large, .drip = false}, true, false},
  };
  const Updater installer = updater();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    publish(manifest("0.1.39", keys_.sign(c.content, "version:0.1.39")), c.installer);
    const UpdateOffer offer = checked_offer(installer);
    std::uint64_t received = 0;
    bool finished = false;
    auto installed = installer.download_and_install(
        offer, [&](std::size_t bytes, std::optional<std::uint64_t>) { received += bytes; }, [&] { finished = true; });

    if (c.installed) {
      ASSERT_TRUE(installed.has_value()) << installed.error();
      // The limit is inclusive: a body of exactly 256 KiB is received whole and installed.
      EXPECT_EQ(received, limit);
      EXPECT_EQ(support::files::read_file(marker()).value_or("not run"), "installed");
      continue;
    }
    ASSERT_FALSE(installed.has_value());
    EXPECT_EQ(installed.error(), "Downloading the update from " + updates_.server.url(installer_path) +
                                     " failed: the installer is larger than 256 KiB.");
    // The finish callback only runs for a complete download, so it must not run here.
    EXPECT_FALSE(finished);
    // Progress must never report more than the limit.
    EXPECT_LE(received, limit);
    if (c.refused_before_body) {
      EXPECT_EQ(received, 0U);
    }
    EXPECT_TRUE(starter_->starts().empty());
    EXPECT_FALSE(std::filesystem::exists(marker()));
    EXPECT_THAT(leftovers(), testing::IsEmpty());
    expect_flood_cut_off(updates_.feed, installer_path, c.installer);
  }
}

// A plain http endpoint is refused both by prepare_updater and by check on an Updater built
// directly from settings, and the plain server records no request.
TEST_F(UpdaterFlow, NeverAsksAnEndpointOverPlainHttp) {
  Feed plain_feed;
  // A second server without TLS, backed by its own feed, so its request count shows whether
  // anything reached it.
  test_support::http::LoopbackServer plain_server([&](httplib::Server& routes) {
    routes.Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
      plain_feed.serve(request, response);
    });
  });
  plain_feed.set(manifest_path, {.status = 200,
                                 .body = manifest("0.1.39", keys_.sign(installer_script(), "version:0.1.39")).dump(),
                                 .drip = false});
  start(settings(plain_server.url(manifest_path)));

  auto prepared = prepare_updater(harness_.app(), 30s);
  ASSERT_FALSE(prepared.has_value());
  EXPECT_THAT(prepared.error(), HasSubstr("does not use https"));

  // Settings that skipped the reading step are refused at the check too.
  auto settings_read = framework::updater::read_updater_settings(Json{{"updater", settings()}});
  ASSERT_TRUE(settings_read.has_value()) << settings_read.error();
  settings_read->endpoints = {plain_server.url(manifest_path)};
  // Built from the edited settings without going through prepare_updater, so only check itself can
  // refuse the endpoint.
  const Updater direct(harness_.app(), *settings_read, harness_.app().package_info().version, 30s, {});
  auto offer = direct.check();
  ASSERT_FALSE(offer.has_value());
  EXPECT_THAT(offer.error(), HasSubstr("does not use https"));
  // Zero requests: the refusal happens before any connection to the endpoint.
  EXPECT_EQ(plain_feed.requests(), 0);
}

TEST_F(UpdaterFlow, HoldsEachExchangeToTheTimeLimitUpToTheLastByte) {
  start(settings());
  // Every exchange of this Updater is limited to 1 s, well short of the 5 s drip.
  const Updater limited = updater(1s);

  // The drip sends a byte every 100 ms for 5 s, so no idle timeout fires and
  // only a limit on the whole exchange can end it first.
  updates_.feed.set(manifest_path, {.status = 200, .body = "", .drip = true});
  auto offer = limited.check();
  ASSERT_FALSE(offer.has_value());
  EXPECT_THAT(offer.error(), HasSubstr("did not finish within the time limit (1 s)"));

  // The manifest is now served at once, so the check succeeds; only the installer download drips.
  publish_release();
  const UpdateOffer release = checked_offer(limited);
  updates_.feed.set(installer_path, {.status = 200, .body = "", .drip = true});
  bool finished = false;
  auto installed = limited.download_and_install(release, {}, [&] { finished = true; });
  ASSERT_FALSE(installed.has_value());
  EXPECT_THAT(installed.error(), HasSubstr("Downloading the update from " + updates_.server.url(installer_path) +
                                           " did not finish within the time limit (1 s)"));
  EXPECT_FALSE(finished);
  EXPECT_FALSE(std::filesystem::exists(marker()));
  // The folder of the partial download must be removed after the timeout.
  EXPECT_THAT(leftovers(), testing::IsEmpty());
}

TEST_F(UpdaterFlow, PrepareReportsBrokenSettings) {
  Json broken = settings();
  // A key file whose key line is far too short; the error must report its length against the 42
  // bytes the reader expects.
  broken["pubkey"] = test_support::updates::base64("untrusted comment: minisign public key 0000000000000000\nRWQ=\n");
  start(broken);
  auto prepared = prepare_updater(harness_.app(), 30s);
  ASSERT_FALSE(prepared.has_value());
  EXPECT_THAT(prepared.error(), HasSubstr("\"pubkey\" is not usable"));
  EXPECT_THAT(prepared.error(), HasSubstr("holds 2 bytes instead of 42"));
}

// Without the facility, preparation fails even though settings exist; with it, a zero time limit
// is refused.
TEST(UpdaterPreparation, NeedsTheFacilityAndAPositiveLimit) {
  HeadlessApp without;
  auto context = test_support::minimal_context();
  context.config.plugins["updater"] = Json::object();
  ASSERT_TRUE(without.start(framework::Builder(), context).has_value());
  auto prepared = prepare_updater(without.app(), 30s);
  ASSERT_FALSE(prepared.has_value());
  EXPECT_THAT(prepared.error(), HasSubstr("the updater facility was not added"));

  HeadlessApp with;
  framework::Builder builder;
  builder.facility(std::make_unique<UpdaterFacility>());
  ASSERT_TRUE(with.start(std::move(builder), context).has_value());
  auto no_time = prepare_updater(with.app(), 0s);
  ASSERT_FALSE(no_time.has_value());
  EXPECT_THAT(no_time.error(), HasSubstr("time limit"));
}

}  // namespace
