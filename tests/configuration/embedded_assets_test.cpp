// The page files compiled into the program: stored as brotli streams only,
// decompressed on each lookup, served by the asset scheme, and the digest of
// the page's script.

#include <brotli/decode.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/headless/headless_app.hpp"
#include "common/headless/page_calls.hpp"
#include "configuration/compiled_data.hpp"
#include "configuration/generated_context.hpp"
#include "configuration/generator/compression.hpp"
#include "support/files/read_file.hpp"
#include "support/text/ascii.hpp"

namespace {

using configuration::EmbeddedAssets;
using configuration::StoredFile;

// Reads a source page file from the folder VANTO_UI_FOLDER names. On failure it marks the test
// failed and returns an empty string, so the comparisons fail rather than crash.
std::string ui_file(const std::string& key) {
  auto bytes = support::files::read_file(std::string(VANTO_UI_FOLDER) + key);
  EXPECT_TRUE(bytes) << bytes.error();
  return bytes.value_or("");
}

// The start of a brotli stream (RFC 7932, 9.1 and 9.2): the window size and
// the header of its first meta-block.
struct StreamStart {
  int window_bits = 0;
  bool last = false;       // the first meta-block is the final one
  std::size_t length = 0;  // bytes the first meta-block holds
};

// Reads bits least significant first, byte by byte, and builds each value with its first bit
// lowest, as brotli lays out its header. For the byte 0x0b, take(1) gives 1 and then take(3) gives
// 5.
class BitReader {
 public:
  explicit BitReader(std::span<const unsigned char> bytes) : bytes_(bytes) {}
  unsigned take(int count) {
    unsigned value = 0;
    for (int i = 0; i < count; ++i, ++at_) {
      const unsigned bit = (bytes_[at_ / 8] >> (at_ % 8)) & 1u;
      value |= bit << i;
    }
    return value;
  }

 private:
  std::span<const unsigned char> bytes_;
  std::size_t at_ = 0;
};

// Decodes WBITS, then ISLAST, then ISLASTEMPTY only when the block is last, then MNIBBLES. A
// 22-bit window is written as a 1 bit followed by n = 5.
StreamStart read_stream_start(std::span<const unsigned char> stream) {
  BitReader bits(stream);
  StreamStart start;
  if (bits.take(1) == 0) {
    start.window_bits = 16;
  } else if (unsigned n = bits.take(3); n != 0) {
    start.window_bits = static_cast<int>(17 + n);
  } else {
    unsigned m = bits.take(3);
    start.window_bits = m == 0 ? 17 : static_cast<int>(8 + m);
  }
  start.last = bits.take(1) == 1;
  if (start.last && bits.take(1) == 1) return start;  // an empty final meta-block
  const unsigned nibbles_code = bits.take(2);
  if (nibbles_code == 3) return start;  // a metadata block
  // MNIBBLES codes 0, 1 and 2 mean 4, 5 or 6 nibbles holding the length minus one. Code 0 thus
  // reads 16 bits and allows up to 65536 bytes.
  start.length = bits.take(static_cast<int>(4 * (nibbles_code + 4))) + 1;
  return start;
}

// Decodes with the brotli library alone, not through EmbeddedAssets, into a buffer of capacity
// bytes. BrotliDecoderDecompress sets size to the decoded length. A stream that does not decode,
// or does not fit, yields the marker text, so the comparison reports a mismatch.
std::string decompress_independently(const StoredFile& file, std::size_t capacity) {
  std::string bytes(capacity, '\0');
  std::size_t size = bytes.size();
  if (BrotliDecoderDecompress(file.brotli.size(), file.brotli.data(), &size,
                              reinterpret_cast<std::uint8_t*>(bytes.data())) != BROTLI_DECODER_RESULT_SUCCESS) {
    return "<not a brotli stream>";
  }
  bytes.resize(size);
  return bytes;
}

// Returns the first of the longest lines, measured with any trailing carriage return, which is
// stripped afterwards. The executable is searched for this text, so it has to be long enough to be
// distinctive.
std::string longest_line(const std::string& text) {
  std::string longest;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end - start > longest.size()) longest = text.substr(start, end - start);
    start = end + 1;
  }
  while (!longest.empty() && longest.back() == '\r') longest.pop_back();
  return longest;
}

// Listed in the order that entries() and keys() are expected to give them.
const std::vector<std::string> page_keys{"/index.html", "/launcher.js"};

TEST(EmbeddedAssets, HoldsEachPageFileAsOneSmallerBrotliStream) {
  const auto assets = EmbeddedAssets::compiled();
  const auto entries = assets.entries();
  ASSERT_EQ(entries.size(), page_keys.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(page_keys[i]);
    const StoredFile& entry = entries[i];
    const std::string original = ui_file(page_keys[i]);
    EXPECT_EQ(entry.key, page_keys[i]);
    EXPECT_EQ(entry.size, original.size());
    // A stream shorter than the file shows the file was compressed, not stored as it is.
    EXPECT_LT(entry.brotli.size(), original.size());
    // Twice the original size leaves room, so a stream that decodes to more than the file is
    // caught by the comparison.
    EXPECT_EQ(decompress_independently(entry, original.size() * 2), original);

    const StreamStart start = read_stream_start(entry.brotli);
    // A 2^22-byte window. The last flag and the length check together show the whole file sits in
    // one final meta-block.
    EXPECT_EQ(start.window_bits, 22);
    EXPECT_TRUE(start.last);
    EXPECT_EQ(start.length, original.size());
  }
}

TEST(EmbeddedAssets, EveryLookupAnswersTheWholeFileAndKeysMatchExactly) {
  const auto assets = EmbeddedAssets::compiled();
  EXPECT_EQ(assets.keys(), page_keys);
  for (const auto& key : page_keys) {
    SCOPED_TRACE(key);
    auto first = assets.get(key);
    auto second = assets.get(key);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, ui_file(key));
    // Repeated lookups of a key give the same text, so a lookup neither uses up nor alters the
    // stored stream.
    EXPECT_EQ(*second, *first);
  }
  // Keys are compared exactly; the asset scheme does any fallback.
  for (const auto& unknown : {"", "/", "index.html", "/index", "/INDEX.HTML", "/index.html/", "/launcher.js "}) {
    SCOPED_TRACE(unknown);
    EXPECT_EQ(assets.get(unknown), std::nullopt);
  }
}

std::span<const unsigned char> as_bytes(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

TEST(EmbeddedAssets, EveryLookupDecompressesTheStoredStreamAgain) {
  // A table whose one slot the test can change between lookups: a cache
  // would keep answering what the first lookup decompressed.
  const std::string first = "first page", second = "other page";
  // Both texts are 10 bytes long, so the size in the slot stays right when the stream is swapped.
  auto first_stream = configuration::generator::compress(first);
  auto second_stream = configuration::generator::compress(second);
  ASSERT_TRUE(first_stream && second_stream);
  std::array<StoredFile, 1> slots{StoredFile{"/page.html", as_bytes(*first_stream), first.size()}};
  // The test changes slots[0] after this and expects later lookups to follow the change.
  const EmbeddedAssets assets(configuration::FileTable{slots, 0}, {}, {});

  EXPECT_EQ(assets.get("/page.html"), first);
  slots[0].brotli = as_bytes(*second_stream);
  EXPECT_EQ(assets.get("/page.html"), second);
  // A stream made only of 0xff bytes does not decode; the lookup then answers nullopt instead of
  // stale or partial text.
  const std::string damaged(second_stream->size(), '\xff');
  slots[0].brotli = as_bytes(damaged);
  EXPECT_EQ(assets.get("/page.html"), std::nullopt);
}

// The stored files keep CRLF line ends, which the digest rule below undoes.
TEST(EmbeddedAssets, ThePageFilesEndTheirLinesWithCrLf) {
  for (const auto& key : page_keys) {
    SCOPED_TRACE(key);
    const std::string text = ui_file(key);
    const auto line_feeds = std::count(text.begin(), text.end(), '\n');
    EXPECT_GT(line_feeds, 1);
    std::size_t crlf = 0;
    // Counts CRLF pairs, stepping past each one. A count equal to the number of line feeds means
    // there is no bare LF.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++crlf;
    EXPECT_EQ(static_cast<std::ptrdiff_t>(crlf), line_feeds);
  }
}

TEST(EmbeddedAssets, TheScriptDigestCoversTheScriptWithLineFeedsOnly) {
  std::string script = ui_file("/launcher.js");
  // Removes the CR of each pair. The next search starts at the LF that now sits at that position,
  // so pairs next to each other are all found.
  for (std::size_t at = script.find("\r\n"); at != std::string::npos; at = script.find("\r\n", at)) script.erase(at, 1);
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(script.data()), script.size());
  // The length includes the terminating NUL, so the array holds 45 chars for the 44 that encode a
  // 32-byte digest.
  std::array<char, sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)> base64{};
  sodium_bin2base64(base64.data(), base64.size(), digest.data(), digest.size(), sodium_base64_VARIANT_ORIGINAL);
  const std::string expected = "'sha256-" + std::string(base64.data()) + "'";
  // 8 for "'sha256-", 44 base64 characters and one closing quote make 53.
  ASSERT_EQ(expected.size(), 53u);

  const auto assets = EmbeddedAssets::compiled();
  // The digest is held as a global one, not tied to a page, and it makes up index.html's CSP
  // hashes on its own.
  EXPECT_EQ(assets.global_digests(), std::vector<std::string>{expected});
  EXPECT_TRUE(assets.page_digests().empty());
  EXPECT_EQ(assets.csp_hashes("/index.html"), std::vector<std::string>{expected});
}

TEST(EmbeddedAssets, APagesOwnDigestsComeBeforeTheGlobalOnes) {
  EmbeddedAssets assets(configuration::compiled::file_table, {"'sha256-global'"}, {{"/index.html", {"'sha256-own'"}}});
  EXPECT_EQ(assets.csp_hashes("/index.html"), (std::vector<std::string>{"'sha256-own'", "'sha256-global'"}));
  // launcher.js has no entry in the page map, so it gets only the global digest.
  EXPECT_EQ(assets.csp_hashes("/launcher.js"), (std::vector<std::string>{"'sha256-global'"}));
}

// The program carries the page compressed only: no line of it appears in
// plain text in the executable, while the global scripts, which are kept as
// texts, do.
TEST(EmbeddedAssets, TheProgramHoldsNoPlainCopyOfThePage) {
  // /proc/self/exe is the running test executable on Linux, which carries the compiled assets.
  auto program = support::files::read_file("/proc/self/exe");
  ASSERT_TRUE(program) << program.error();
  for (const auto& key : page_keys) {
    const std::string line = longest_line(ui_file(key));
    SCOPED_TRACE(key + ": " + line);
    // A line of 40 bytes or fewer might turn up by chance, so the test does not rely on one.
    ASSERT_GT(line.size(), 40u);
    EXPECT_EQ(program->find(line), std::string::npos);
  }
  auto context = configuration::generated_context(EmbeddedAssets::compiled());
  ASSERT_TRUE(context);
  const std::string script_line = longest_line(context->global_scripts.front());
  ASSERT_GT(script_line.size(), 40u);
  // The global script is kept as text, so its line must be found; this also shows the search
  // itself works.
  EXPECT_NE(program->find(script_line), std::string::npos);
}

class ServedAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    auto context = configuration::generated_context(EmbeddedAssets::compiled());
    ASSERT_TRUE(context) << context.error();
    ASSERT_TRUE(harness.start(framework::Builder(), std::move(*context)));
  }

  // Requests a URI on the "app" scheme as the launcher web view. On error it records a failure and
  // returns an empty response, so the checks after it fail too.
  framework::SchemeResponse get(const std::string& uri) {
    auto response = test_support::request_and_wait(harness.platform(), "launcher", "app", uri);
    EXPECT_TRUE(response) << response.error();
    return response.value_or(framework::SchemeResponse{});
  }

  test_support::HeadlessApp harness;
};

std::vector<std::string> header_names(const framework::SchemeResponse& response) {
  std::vector<std::string> names;
  // Names are lowered so the check does not depend on how a header name is cased.
  for (const auto& header : response.headers) names.push_back(support::text::to_ascii_lower(header.name));
  return names;
}

// Returns the value of the first content-type header, matched case-insensitively, or an empty
// string when there is none.
std::string content_type(const framework::SchemeResponse& response) {
  for (const auto& header : response.headers) {
    if (support::text::to_ascii_lower(header.name) == "content-type") return header.value;
  }
  return "";
}

TEST_F(ServedAssets, TheLauncherWindowLoadsTheEmbeddedPage) {
  EXPECT_EQ(harness.platform().webview("launcher")->url, "app://localhost/index.html");
  const std::string page = ui_file("/index.html");
  EXPECT_THAT(page, ::testing::HasSubstr("<script defer src=\"/launcher.js\"></script>"));

  struct Case {
    const char* uri;
    const char* key;
    const char* type;
  };
  // Forms that EmbeddedAssets::get refuses are mapped by the scheme to stored files. The empty
  // path, "/", "/index" and unknown paths give index.html, and a trailing slash after launcher.js
  // is ignored.
  const std::vector<Case> cases{
      {"app://localhost/index.html", "/index.html", "text/html"},
      {"app://localhost/", "/index.html", "text/html"},
      {"app://localhost", "/index.html", "text/html"},
      {"app://localhost/index", "/index.html", "text/html"},
      {"app://localhost/launcher.js", "/launcher.js", "text/javascript"},
      {"app://localhost/projects/missing.ufo", "/index.html", "text/html"},
      {"app://localhost/launcher.js/", "/launcher.js", "text/javascript"},
  };
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.uri);
    const auto response = get(expected.uri);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(content_type(response), expected.type);
    EXPECT_EQ(response.body, ui_file(expected.key));
    EXPECT_THAT(header_names(response), ::testing::Not(::testing::Contains("content-security-policy")));
  }
}

}  // namespace
