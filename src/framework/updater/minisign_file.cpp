#include "framework/updater/minisign_file.hpp"

#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/updater/sodium_library.hpp"
#include "support/os_error.hpp"

namespace framework::updater {

namespace {

constexpr std::size_t read_piece_bytes = 64 * 1024;

std::unexpected<std::string> read_failure(int error_number) {
  return support::fail("The signed file could not be read: " + support::os_error_text(error_number) + ".");
}

support::Result<MinisignHash> hash_of_file(int fd) {
  TRY(ensure_sodium_initialized());
  crypto_generichash_state state;
  MinisignHash hash{};
  crypto_generichash_init(&state, nullptr, 0, hash.size());
  std::vector<unsigned char> piece(read_piece_bytes);
  off_t offset = 0;
  while (true) {
    const ssize_t got = ::pread(fd, piece.data(), piece.size(), offset);
    if (got < 0) {
      if (errno == EINTR) continue;
      return read_failure(errno);
    }
    if (got == 0) break;
    crypto_generichash_update(&state, piece.data(), static_cast<unsigned long long>(got));
    offset += got;
  }
  crypto_generichash_final(&state, hash.data(), hash.size());
  return hash;
}

// The whole file, mapped read-only; unmapped when dropped.
class ReadOnlyMapping {
 public:
  static support::Result<ReadOnlyMapping> of(int fd) {
    struct stat file {};
    if (::fstat(fd, &file) != 0) return read_failure(errno);
    if (!S_ISREG(file.st_mode)) return support::fail("The signed file could not be read: it is not a regular file.");
    const auto size = static_cast<std::size_t>(file.st_size);
    // An empty file cannot be mapped, and has nothing to map.
    if (size == 0) return ReadOnlyMapping(nullptr, 0);
    void* start = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (start == MAP_FAILED) return read_failure(errno);
    return ReadOnlyMapping(start, size);
  }

  ~ReadOnlyMapping() {
    if (start_ != nullptr) ::munmap(start_, size_);
  }
  ReadOnlyMapping(ReadOnlyMapping&& other) noexcept
      : start_(std::exchange(other.start_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  ReadOnlyMapping& operator=(ReadOnlyMapping&&) = delete;
  ReadOnlyMapping(const ReadOnlyMapping&) = delete;
  ReadOnlyMapping& operator=(const ReadOnlyMapping&) = delete;

  std::string_view bytes() const {
    return start_ != nullptr ? std::string_view(static_cast<const char*>(start_), size_) : std::string_view();
  }

 private:
  ReadOnlyMapping(void* start, std::size_t size) : start_(start), size_(size) {}

  void* start_;
  std::size_t size_;
};

}  // namespace

support::Status verify_minisign_file(int fd, const MinisignSignature& signature, const MinisignPublicKey& key) {
  if (signature.algorithm == MinisignAlgorithm::prehashed) {
    TRY_ASSIGN(const MinisignHash hash, hash_of_file(fd));
    return verify_minisign_message(std::string_view(reinterpret_cast<const char*>(hash.data()), hash.size()), signature,
                                   key);
  }
  // A legacy signature is Ed25519 over the whole file, and libsodium checks
  // Ed25519 only over a message in one piece (its multi-part API is
  // Ed25519ph, another signature). So the file is mapped read-only rather
  // than read: its pages are the page cache's, read in as the check passes
  // over them and reclaimable by the kernel at any time, not a heap copy.
  TRY_ASSIGN(const ReadOnlyMapping mapping, ReadOnlyMapping::of(fd));
  return verify_minisign_message(mapping.bytes(), signature, key);
}

}  // namespace framework::updater
