/*
 * Serves the page files compiled into the program, and their script hash sources, to the
 * framework. get finds a file through the FileTable's perfect hash and decompresses its single
 * brotli stream into a new buffer. keys and entries scan every slot, drop the free ones and sort
 * the rest by key. csp_hashes joins a page's own digests with the global ones.
 */
#include "configuration/embedded_assets.hpp"

#include <brotli/decode.h>

#include <algorithm>

#include "configuration/compiled_data.hpp"

namespace configuration {

namespace {

// The buffer is sized to the recorded length. A stream that decodes longer does not fit and fails,
// and one that decodes shorter leaves size smaller; both give none.
std::optional<std::string> decompress(const StoredFile& file) {
  std::string bytes(file.size, '\0');
  std::size_t size = bytes.size();
  const auto result = BrotliDecoderDecompress(file.brotli.size(), file.brotli.data(), &size,
                                              reinterpret_cast<std::uint8_t*>(bytes.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != file.size) return std::nullopt;
  return bytes;
}

}  // namespace

EmbeddedAssets::EmbeddedAssets(FileTable table, std::vector<std::string> global_digests, PageDigests page_digests)
    : table_(table), global_digests_(std::move(global_digests)), page_digests_(std::move(page_digests)) {}

EmbeddedAssets EmbeddedAssets::compiled() {
  PageDigests pages;
  for (const auto& page : compiled::page_digests) {
    pages.emplace(std::string(page.page), std::vector<std::string>(page.digests.begin(), page.digests.end()));
  }
  return EmbeddedAssets(compiled::file_table,
                        std::vector<std::string>(compiled::global_digests.begin(), compiled::global_digests.end()),
                        std::move(pages));
}

std::optional<std::string> EmbeddedAssets::get(const std::string& key) const {
  const StoredFile* file = table_.find(key);
  if (file == nullptr) return std::nullopt;
  return decompress(*file);
}

std::vector<std::string> EmbeddedAssets::keys() const {
  std::vector<std::string> keys;
  for (const auto& file : entries()) keys.emplace_back(file.key);
  return keys;
}

std::vector<std::string> EmbeddedAssets::csp_hashes(const std::string& key) const {
  std::vector<std::string> hashes;
  // Example: a page with digests A and B, plus global digests G, gives A, B, G. A key with no
  // entry of its own gives G alone.
  if (auto own = page_digests_.find(key); own != page_digests_.end()) hashes = own->second;
  hashes.insert(hashes.end(), global_digests_.begin(), global_digests_.end());
  return hashes;
}

std::vector<StoredFile> EmbeddedAssets::entries() const {
  std::vector<StoredFile> files;
  std::copy_if(table_.slots.begin(), table_.slots.end(), std::back_inserter(files),
               [](const StoredFile& slot) { return !slot.key.empty(); });
  std::sort(files.begin(), files.end(), [](const StoredFile& a, const StoredFile& b) { return a.key < b.key; });
  return files;
}

}  // namespace configuration
