/*
 * Compresses a page file into one brotli stream at the header's quality and window size. It then
 * proves the stream by decompressing it into a buffer of the original's size and comparing byte
 * for byte, so a library failure or mismatch becomes a failed result instead of bad stored data.
 */
#include "configuration/generator/compression.hpp"

#include <brotli/decode.h>
#include <brotli/encode.h>

namespace configuration::generator {

namespace {

const std::uint8_t* as_bytes(const std::string& text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }
std::uint8_t* as_bytes(std::string& text) { return reinterpret_cast<std::uint8_t*>(text.data()); }

}  // namespace

support::Result<std::string> compress(const std::string& bytes) {
  // The buffer starts at brotli's worst-case bound, so the one-shot encoder cannot run out of
  // room; a bound of zero means the input is too large for brotli, which the check below treats as
  // a failure.
  std::string stream(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  std::size_t stream_size = stream.size();
  if (stream_size == 0 || !BrotliEncoderCompress(brotli_quality, brotli_window_bits, BROTLI_MODE_GENERIC, bytes.size(),
                                                 as_bytes(bytes), &stream_size, as_bytes(stream))) {
    return support::fail("brotli could not compress a file of " + std::to_string(bytes.size()) + " bytes");
  }
  stream.resize(stream_size);

  // The decoder may write at most the original size, so a stream that would decode to more bytes
  // fails instead of being cut short.
  std::string again(bytes.size(), '\0');
  std::size_t again_size = again.size();
  if (BrotliDecoderDecompress(stream.size(), as_bytes(stream), &again_size, as_bytes(again)) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      again_size != bytes.size() || again != bytes) {
    return support::fail("brotli's stream does not decompress to the file it was made from");
  }
  return stream;
}

}  // namespace configuration::generator
