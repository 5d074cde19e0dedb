/*
 * Creates a fresh minisign key pair in folder_ at construction and keeps the text of the public
 * key file. sign writes the bytes to a fixed file in the same folder, runs minisign with the
 * secret key, and returns the signature file's text, so each call overwrites the previous call's
 * files. Every failure, from a missing program to a non-zero exit or an unreadable file, throws
 * runtime_error.
 */
#include "common/updates/minisign_keys.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "support/files/read_file.hpp"
#include "support/process/run.hpp"
#include "support/text/base64.hpp"

namespace test_support::updates {

namespace {

// Searches the PATH folders in order; with PATH unset "/usr/bin:/bin" tries /usr/bin/minisign,
// then /bin/minisign, then gives up.
std::filesystem::path minisign_program() {
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
  while (!folders.empty()) {
    const std::size_t end = folders.find(':');
    const std::filesystem::path candidate = std::filesystem::path(folders.substr(0, end)) / "minisign";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string_view::npos) break;
    folders.remove_prefix(end + 1);
  }
  throw std::runtime_error("the minisign command is not installed (Debian package minisign)");
}

void run_minisign(std::vector<std::string> args) {
  support::process::Command command;
  command.program = minisign_program();
  command.args = std::move(args);
  auto output = support::process::run_to_completion(std::move(command));
  if (!output) throw std::runtime_error("minisign could not be run: " + output.error());
  // Both streams go into the message, since minisign may report on either.
  if (output->status != 0) throw std::runtime_error("minisign failed: " + output->stderr_bytes + output->stdout_bytes);
}

std::string read_or_throw(const std::filesystem::path& path) {
  auto bytes = support::files::read_file(path);
  if (!bytes) throw std::runtime_error("could not read " + path.string() + ": " + bytes.error());
  return *bytes;
}

}  // namespace

MinisignKeys::MinisignKeys() {
  // -G generates a key pair and -W leaves the secret key unencrypted, so later signing needs no
  // password prompt.
  run_minisign({"-G", "-W", "-p", (folder_ / "key.pub").string(), "-s", (folder_ / "key.sec").string()});
  public_key_file_ = read_or_throw(folder_ / "key.pub");
}

// The setting is the base64 of the whole public key file, comment line included, not just the key.
std::string MinisignKeys::public_key_setting() const { return base64(public_key_file_); }

std::string MinisignKeys::sign(std::string_view bytes, const std::string& trusted_comment, SignatureForm form) const {
  const std::filesystem::path data = folder_ / "signed-data";
  const std::filesystem::path signature = folder_ / "signed-data.minisig";
  {
    // trunc keeps a shorter payload from leaving an earlier one's tail, and the block closes the
    // file before minisign reads it.
    std::ofstream out(data, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("could not write the data to sign");
  }
  std::vector<std::string> args = {
      "-S", "-s", (folder_ / "key.sec").string(), "-m", data.string(), "-x", signature.string(), "-t", trusted_comment};
  // -l goes right after -S, giving the legacy signature form.
  if (form == SignatureForm::legacy) args.insert(args.begin() + 1, "-l");
  run_minisign(std::move(args));
  return read_or_throw(signature);
}

std::string base64(std::string_view bytes) { return support::text::encode_base64(bytes); }

}  // namespace test_support::updates
