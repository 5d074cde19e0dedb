#pragma once

#include <filesystem>

#include "common/temp_dir.hpp"

namespace test_support::http {

// A throw-away TLS identity for 127.0.0.1 and localhost: a self-signed
// certificate and its key as PEM files in a temporary folder, made with the
// `openssl` command. Throws std::runtime_error when it cannot be made.
class SelfSignedCertificate {
 public:
  SelfSignedCertificate();

  // Also the file a client trusts to accept this certificate.
  const std::filesystem::path& certificate_file() const { return certificate_file_; }
  const std::filesystem::path& key_file() const { return key_file_; }

 private:
  TempDir folder_;
  std::filesystem::path certificate_file_;
  std::filesystem::path key_file_;
};

}  // namespace test_support::http
