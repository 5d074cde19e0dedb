#pragma once

// Throw-away minisign key pairs for tests, made and used with the real
// `minisign` command (found on PATH). Throws std::runtime_error when the
// command is missing or fails.

#include <string>
#include <string_view>

#include "common/temp_dir.hpp"

namespace test_support::updates {

enum class SignatureForm { prehashed, legacy };

class MinisignKeys {
 public:
  MinisignKeys();

  // The public key file's text, as `minisign -G` wrote it.
  const std::string& public_key_file() const { return public_key_file_; }
  // What the updater settings' "pubkey" holds: base64 of that file.
  std::string public_key_setting() const;

  // The .minisig file's text for `bytes`.
  std::string sign(std::string_view bytes, const std::string& trusted_comment,
                   SignatureForm form = SignatureForm::prehashed) const;

 private:
  test_support::TempDir folder_;
  std::string public_key_file_;
};

// Standard base64 with padding, as the updater settings and manifests carry it.
std::string base64(std::string_view bytes);

}  // namespace test_support::updates
