#pragma once

// The page files compiled into the program, as the framework's asset scheme
// reads them. Files stay compressed: every lookup decompresses its file into
// a new buffer, and nothing is cached.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "configuration/file_table.hpp"
#include "framework/assets.hpp"

namespace configuration {

class EmbeddedAssets final : public framework::Assets {
 public:
  using PageDigests = std::map<std::string, std::vector<std::string>>;

  EmbeddedAssets(FileTable table, std::vector<std::string> global_digests, PageDigests page_digests);

  // The files and script digests made at build time.
  static EmbeddedAssets compiled();

  // None as well when a stored stream does not decompress to its recorded size.
  std::optional<std::string> get(const std::string& key) const override;
  // In byte order.
  std::vector<std::string> keys() const override;
  // The page's own hash sources, then those for every page.
  std::vector<std::string> csp_hashes(const std::string& key) const override;

  // The stored files as they are, in key order.
  std::vector<StoredFile> entries() const;
  const std::vector<std::string>& global_digests() const { return global_digests_; }
  const PageDigests& page_digests() const { return page_digests_; }

 private:
  FileTable table_;
  std::vector<std::string> global_digests_;
  PageDigests page_digests_;
};

}  // namespace configuration
