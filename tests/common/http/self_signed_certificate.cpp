#include "common/http/self_signed_certificate.hpp"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace test_support::http {

// Both paths are built from `folder_`, which is declared first and so exists before they are.
SelfSignedCertificate::SelfSignedCertificate()
    : certificate_file_(folder_ / "certificate.pem"), key_file_(folder_ / "key.pem") {
  // -nodes leaves the key unencrypted, and the paths are single-quoted for the shell.
  const std::string command =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
      " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1,DNS:localhost"
      " -keyout '" +
      key_file_.string() + "' -out '" + certificate_file_.string() + "' 2>/dev/null";
  // Requires both a zero exit status and both files on disk.
  if (std::system(command.c_str()) != 0 || !std::filesystem::exists(certificate_file_) ||
      !std::filesystem::exists(key_file_))
    throw std::runtime_error("could not make a self-signed certificate with the openssl command");
}

}  // namespace test_support::http
