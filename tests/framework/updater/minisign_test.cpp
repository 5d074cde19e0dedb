/*
 * Tests minisign public key and signature parsing and verification against files made by the
 * MinisignKeys helper, in both the prehashed and legacy forms. The helpers split a file into
 * lines, replace one line, or decode a base64 line, edit its bytes and re-encode it, so each test
 * can change one field while the rest stay valid. verify_minisign checks content held in memory,
 * while verify_minisign_file reads from a descriptor. Refusals are checked by exact error text or
 * by substrings naming the reason.
 */
#include "framework/updater/minisign.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/temp_dir.hpp"
#include "common/updates/minisign_keys.hpp"
#include "framework/updater/base64.hpp"
#include "framework/updater/minisign_file.hpp"

namespace {

using framework::updater::decode_base64;
using framework::updater::key_id_text;
using framework::updater::MinisignAlgorithm;
using framework::updater::parse_minisign_public_key;
using framework::updater::parse_minisign_signature;
using framework::updater::verify_minisign;
using framework::updater::verify_minisign_file;
using test_support::updates::MinisignKeys;
using test_support::updates::SignatureForm;
using testing::HasSubstr;

const std::string data = "#!/bin/sh\necho installed\n";

// Splits on '\n' without keeping it. A trailing break adds no empty line and a last line without a
// break is still kept, so "a\nb\n" and "a\nb" both give {"a", "b"}.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Ends every line, the last one included, with `ending`, so joined(lines_of(f)) gives back f
// whenever f ended in a line break.
std::string joined(const std::vector<std::string>& lines, const std::string& ending = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + ending;
  return text;
}

// The file with its line `index` re-encoded after `change` edited the decoded bytes.
std::string with_bytes_changed(const std::string& file, std::size_t index,
                               const std::function<void(std::string&)>& change) {
  auto lines = lines_of(file);
  std::string bytes = decode_base64(lines.at(index)).value();
  change(bytes);
  lines.at(index) = test_support::updates::base64(bytes);
  return joined(lines);
}

std::string with_line(const std::string& file, std::size_t index, const std::string& line) {
  auto lines = lines_of(file);
  lines.at(index) = line;
  return joined(lines);
}

class Minisign : public testing::Test {
 protected:
  // Parses the fixture's key file again on each call. value() presumes the file parses, which the
  // first test checks.
  framework::updater::MinisignPublicKey public_key() const {
    return parse_minisign_public_key(keys_.public_key_file()).value();
  }

  // gtest builds a new fixture for each TEST_F, so every test gets its own key pair.
  MinisignKeys keys_;
};

TEST_F(Minisign, ReadsThePublicKeyFileTheToolWroteWithTheKeyIdItPrints) {
  auto key = parse_minisign_public_key(keys_.public_key_file());
  ASSERT_TRUE(key.has_value()) << key.error();
  // minisign prints the id as a number, without leading zeros.
  const std::string prefix = "untrusted comment: minisign public key ";
  const std::string comment = lines_of(keys_.public_key_file()).at(0);
  ASSERT_THAT(comment, testing::StartsWith(prefix));
  const std::string id = key_id_text(key->key_id);
  EXPECT_EQ(id.size(), 16u);
  // The comment line prints the id in hex without leading zeros, so both sides are read as
  // hexadecimal numbers rather than compared as text.
  EXPECT_EQ(std::stoull(comment.substr(prefix.size()), nullptr, 16), std::stoull(id, nullptr, 16));
}

TEST_F(Minisign, VerifiesBothSignatureFormsTheToolMakesAndRefusesOtherContent) {
  for (const auto& [form, algorithm] : {std::pair{SignatureForm::prehashed, MinisignAlgorithm::prehashed},
                                        std::pair{SignatureForm::legacy, MinisignAlgorithm::legacy}}) {
    // The trusted comment is signed together with the content. The parsed signature must report
    // the form it was made in and the signing key's id.
    const std::string signature_file = keys_.sign(data, "timestamp:1 version:0.1.39", form);
    auto signature = parse_minisign_signature(signature_file);
    ASSERT_TRUE(signature.has_value()) << signature.error();
    EXPECT_EQ(signature->algorithm, algorithm);
    EXPECT_EQ(signature->trusted_comment, "timestamp:1 version:0.1.39");
    EXPECT_EQ(signature->key_id, public_key().key_id);

    EXPECT_TRUE(verify_minisign(data, *signature, public_key()).has_value());
    auto other_content = verify_minisign(data + "echo tampered\n", *signature, public_key());
    ASSERT_FALSE(other_content.has_value());
    EXPECT_EQ(other_content.error(), "The signature does not match the signed content.");
    auto truncated = verify_minisign(data.substr(1), *signature, public_key());
    EXPECT_FALSE(truncated.has_value());
  }
}

// The file's descriptor, left at the file's end as a writer leaves it.
class WrittenFile {
 public:
  // Leaves the descriptor at the end of the content, where a writer would leave it, so
  // verify_minisign_file has to read from the start by itself. It throws if the open or the full
  // write fails, and O_TRUNC lets one path be reused for each case.
  WrittenFile(const std::filesystem::path& path, const std::string& content) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd_ < 0 || ::write(fd_, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
      throw std::runtime_error("could not write " + path.string());
  }
  ~WrittenFile() { ::close(fd_); }
  WrittenFile(const WrittenFile&) = delete;
  WrittenFile& operator=(const WrittenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

TEST_F(Minisign, VerifiesAFileOverAllOfItsBytesInEitherForm) {
  const test_support::TempDir folder;
  std::string large;  // read in several pieces, the last one partial
  // The bytes cycle through i * 31 % 251 (byte 9 is 279 % 251 = 28), giving 200'003 bytes of
  // varied content.
  for (int i = 0; i < 200'003; ++i) large.push_back(static_cast<char>(i * 31 % 251));
  for (const SignatureForm form : {SignatureForm::prehashed, SignatureForm::legacy}) {
    for (const std::string& content : {std::string(), data, large}) {
      SCOPED_TRACE((form == SignatureForm::legacy ? "legacy, " : "prehashed, ") + std::to_string(content.size()) +
                   " bytes");
      auto signature = parse_minisign_signature(keys_.sign(content, "version:0.1.39", form));
      ASSERT_TRUE(signature.has_value()) << signature.error();

      const WrittenFile same(folder / "same", content);
      auto verified = verify_minisign_file(same.fd(), *signature, public_key());
      EXPECT_TRUE(verified.has_value()) << verified.error();
      // Verifying must leave the descriptor's offset where the writer left it, at the end of the
      // content.
      EXPECT_EQ(::lseek(same.fd(), 0, SEEK_CUR), static_cast<off_t>(content.size()));

      // Three near misses: one byte appended, the last byte dropped, and the first byte replaced
      // by 'y'. For empty content they become "x", "x" and "y".
      for (const std::string& other : {content + "x", content.empty() ? "x" : content.substr(0, content.size() - 1),
                                       content.empty() ? "y" : "y" + content.substr(1)}) {
        const WrittenFile changed(folder / "changed", other);
        auto refused = verify_minisign_file(changed.fd(), *signature, public_key());
        ASSERT_FALSE(refused.has_value()) << other.size() << " bytes";
        EXPECT_EQ(refused.error(), "The signature does not match the signed content.");
      }
      // -1 is never a valid descriptor, so the read fails and the error carries the system's text
      // for that failure.
      auto unreadable = verify_minisign_file(-1, *signature, public_key());
      ASSERT_FALSE(unreadable.has_value());
      EXPECT_EQ(unreadable.error(), "The signed file could not be read: Bad file descriptor.");
    }
  }
}

TEST_F(Minisign, TellsTheFormFromTheAlgorithmBytesNotFromAGuess) {
  // A prehashed signature relabelled as legacy (and back) must not verify:
  // the signed message differs.
  const std::string prehashed = keys_.sign(data, "c");
  // Byte 1 of the decoded signature line is the second byte of the two-byte algorithm tag. Setting
  // it to 'd' turns the prehashed tag "ED" into the legacy tag "Ed", which the parser then reports
  // as legacy.
  const std::string relabelled = with_bytes_changed(prehashed, 1, [](std::string& bytes) { bytes[1] = 'd'; });
  auto signature = parse_minisign_signature(relabelled);
  ASSERT_TRUE(signature.has_value()) << signature.error();
  EXPECT_EQ(signature->algorithm, MinisignAlgorithm::legacy);
  EXPECT_FALSE(verify_minisign(data, *signature, public_key()).has_value());

  // Nor may the relabelled signature pass off the signed file's hash, which
  // is exactly what its signature covers, as content of its own.
  std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
  crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                     nullptr, 0);
  const std::string hash_as_content(reinterpret_cast<const char*>(hash.data()), hash.size());
  auto hash_verified = verify_minisign(hash_as_content, *signature, public_key());
  ASSERT_FALSE(hash_verified.has_value());
  EXPECT_EQ(hash_verified.error(), "The signature does not match the signed content.");
}

TEST_F(Minisign, RefusesATrustedCommentChangedAfterSigning) {
  for (const SignatureForm form : {SignatureForm::prehashed, SignatureForm::legacy}) {
    const std::string file = keys_.sign(data, "version:0.1.39", form);
    auto signature = parse_minisign_signature(with_line(file, 2, "trusted comment: version:9.9.9"));
    ASSERT_TRUE(signature.has_value()) << signature.error();
    auto verified = verify_minisign(data, *signature, public_key());
    ASSERT_FALSE(verified.has_value());
    EXPECT_EQ(verified.error(), "The signature's trusted comment does not match its global signature.");
  }
}

TEST_F(Minisign, RefusesASignatureByAnotherKeyNamingBothKeyIds) {
  const MinisignKeys other;
  auto signature = parse_minisign_signature(other.sign(data, "version:0.1.39"));
  ASSERT_TRUE(signature.has_value()) << signature.error();
  auto verified = verify_minisign(data, *signature, public_key());
  ASSERT_FALSE(verified.has_value());
  // The error must name both ids, the one on the signature and the one of the expected key.
  EXPECT_THAT(verified.error(), HasSubstr("key id " + key_id_text(signature->key_id)));
  EXPECT_THAT(verified.error(), HasSubstr("key id " + key_id_text(public_key().key_id)));

  // Only the key id was different: the same signature checks out with its own key.
  EXPECT_TRUE(
      verify_minisign(data, *signature, parse_minisign_public_key(other.public_key_file()).value()).has_value());
}

TEST_F(Minisign, AcceptsWindowsLineEndingsAndAMissingFinalLineBreak) {
  const std::string file = keys_.sign(data, "version:0.1.39");
  // Two variants: every line ended with "\r\n", and the file without its last character, its final
  // line break.
  for (const std::string& variant : {joined(lines_of(file), "\r\n"), file.substr(0, file.size() - 1)}) {
    auto signature = parse_minisign_signature(variant);
    ASSERT_TRUE(signature.has_value()) << signature.error();
    EXPECT_EQ(signature->trusted_comment, "version:0.1.39");
    EXPECT_TRUE(verify_minisign(data, *signature, public_key()).has_value());
  }
  auto key = parse_minisign_public_key(joined(lines_of(keys_.public_key_file()), "\r\n"));
  ASSERT_TRUE(key.has_value()) << key.error();
  EXPECT_EQ(key->key, public_key().key);
}

TEST_F(Minisign, RefusesMalformedSignatureFiles) {
  const std::string file = keys_.sign(data, "version:0.1.39");
  const auto lines = lines_of(file);
  struct Case {
    std::string name;
    std::string text;
    std::string reason;
  };
  // A signature file has four lines: untrusted comment, signature, trusted comment and global
  // signature. The signature line decodes to 74 bytes and the global signature to 64. Empty text
  // has no lines and is reported as not having four lines.
  const std::vector<Case> cases = {
      {"three lines", joined({lines[0], lines[1], lines[2]}), "four lines"},
      {"five lines", file + "extra\n", "four lines"},
      {"no untrusted prefix", with_line(file, 0, "comment: x"), "untrusted comment: "},
      {"no trusted prefix", with_line(file, 2, "trusted: version:0.1.39"), "trusted comment: "},
      {"signature not base64", with_line(file, 1, "not*base64"), "not valid base64"},
      {"signature too short", with_bytes_changed(file, 1, [](std::string& b) { b.pop_back(); }),
       "73 bytes instead of 74"},
      {"unknown algorithm", with_bytes_changed(file, 1, [](std::string& b) { b[0] = 'X'; }),
       "neither \"Ed\" nor \"ED\""},
      {"global signature too long", with_bytes_changed(file, 3, [](std::string& b) { b += 'x'; }),
       "65 bytes instead of 64"},
      {"empty", "", "four lines"},
  };
  for (const Case& c : cases) {
    auto signature = parse_minisign_signature(c.text);
    ASSERT_FALSE(signature.has_value()) << c.name;
    EXPECT_THAT(signature.error(), HasSubstr("is not a minisign signature")) << c.name;
    EXPECT_THAT(signature.error(), HasSubstr(c.reason)) << c.name;
  }
}

TEST_F(Minisign, RefusesMalformedPublicKeyFiles) {
  const std::string file = keys_.public_key_file();
  const auto lines = lines_of(file);
  struct Case {
    std::string name;
    std::string text;
    std::string reason;
  };
  // A key file has two lines, a comment and a base64 key of 42 decoded bytes. Dropping the key
  // line's first character must be reported as invalid base64, and setting byte 1 to 'D' makes the
  // algorithm tag something other than Ed25519.
  const std::vector<Case> cases = {
      {"key line only", lines[1] + "\n", "two lines"},
      {"three lines", file + "x\n", "two lines"},
      {"no comment prefix", with_line(file, 0, "minisign public key"), "untrusted comment: "},
      {"key not base64", with_line(file, 1, lines[1].substr(1)), "not valid base64"},
      {"key too short", with_bytes_changed(file, 1, [](std::string& b) { b.pop_back(); }), "41 bytes instead of 42"},
      {"not Ed25519", with_bytes_changed(file, 1, [](std::string& b) { b[1] = 'D'; }), "not Ed25519"},
  };
  for (const Case& c : cases) {
    auto key = parse_minisign_public_key(c.text);
    ASSERT_FALSE(key.has_value()) << c.name;
    EXPECT_THAT(key.error(), HasSubstr("is not a minisign public key")) << c.name;
    EXPECT_THAT(key.error(), HasSubstr(c.reason)) << c.name;
  }
}

}  // namespace
