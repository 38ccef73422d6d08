/*
 * Recognises PNG, JPEG and WebP bytes by their signature and decodes them to tightly packed
 * straight RGBA. In each of the three paths the size comes from the file's header, goes through
 * refuse, and only then is pixel memory taken with sized. A Failure's flag tells the two outcomes
 * apart: true when the caller's check turned the size down, false when the bytes themselves do not
 * decode.
 */
#include "picture_decode/picture.hpp"

#include <turbojpeg.h>
#include <webp/decode.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "picture_decode/png.hpp"

namespace picture_decode {
namespace {

std::unexpected<Failure> not_decoded(std::string text) { return std::unexpected(Failure{false, std::move(text)}); }

// The check's refusal, or a zero side the check let through.
std::optional<Failure> refuse(const SizeCheck& check, std::uint32_t width, std::uint32_t height) {
  // The caller's check is asked first, so a check that refuses zero sides itself gets its own text
  // and the true flag; otherwise a zero side fails here with false.
  if (auto refusal = check(width, height)) return Failure{true, std::move(*refusal)};
  if (width == 0 || height == 0) return Failure{false, "picture has no pixels"};
  return std::nullopt;
}

Rgba sized(std::uint32_t width, std::uint32_t height) {
  // Widening before the multiplication keeps the product out of 32 bits: 65535 x 65535 x 4 is
  // 17179344900 bytes.
  return Rgba{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
}

Decoded decode_png(std::span<const std::uint8_t> bytes, const SizeCheck& check, const Options& options) {
  Rgba out;
  // png::decode hands back only a text, so the whole Failure is kept here to carry its flag past
  // that call.
  std::optional<Failure> refusal;
  // libpng's own side limit stays at its widest, so that the check is what
  // refuses a size, before libpng sets up its rows.
  png::Options steps{png::Steps::ExpandRgba, std::numeric_limits<std::int32_t>::max(), options.png_chunk_bytes};
  steps.check_sides = [&](std::uint32_t width, std::uint32_t height) -> std::optional<std::string> {
    refusal = refuse(check, width, height);
    if (refusal) return refusal->text;
    return std::nullopt;
  };
  auto layout = png::decode(bytes, steps, [&](const png::Layout& layout)
                                              -> std::expected<std::span<std::uint8_t>, std::string> {
    // The span given to libpng points into out, so out must not be resized until the decode
    // returns. ExpandRgba makes rows of width x 4 bytes, which is what sized allocates.
    out = sized(layout.width, layout.height);
    return out.pixels;
  });
  // A recorded refusal wins over the returned text, since both hold the same words but only the
  // refusal has the true flag.
  if (!layout) return std::unexpected(refusal.value_or(Failure{false, std::move(layout.error())}));
  return out;
}

// Lets unique_ptr destroy the TurboJPEG handle on every return below; the error text is copied
// into the Failure before that happens.
struct JpegCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};

Decoded decode_jpeg(std::span<const std::uint8_t> bytes, const SizeCheck& check) {
  const std::unique_ptr<void, JpegCloser> tj(tjInitDecompress());
  if (!tj) return not_decoded("cannot start the JPEG reader");
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  if (tjDecompressHeader3(tj.get(), bytes.data(), bytes.size(), &width, &height, &subsampling, &colourspace) != 0)
    return not_decoded(tjGetErrorStr2(tj.get()));
  // A negative side becomes 0 and is refused as having no pixels, instead of turning into a huge
  // unsigned number.
  const auto w = static_cast<std::uint32_t>(std::max(width, 0));
  const auto h = static_cast<std::uint32_t>(std::max(height, 0));
  if (auto refusal = refuse(check, w, h)) return std::unexpected(std::move(*refusal));
  Rgba out = sized(w, h);
  // A pitch of 0 means packed rows. The scan limit stops progressive files with an excessive
  // number of scans, and data that ends early also gives a nonzero result, so partial pictures are
  // not returned.
  if (tjDecompress2(tj.get(), bytes.data(), bytes.size(), out.pixels.data(), width, 0, height, TJPF_RGBA,
                    TJFLAG_LIMITSCANS) != 0)
    return not_decoded(tjGetErrorStr2(tj.get()));
  return out;
}

Decoded decode_webp(std::span<const std::uint8_t> bytes, const SizeCheck& check) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) return not_decoded("not a WebP picture");
  const auto w = static_cast<std::uint32_t>(std::max(features.width, 0));
  const auto h = static_cast<std::uint32_t>(std::max(features.height, 0));
  if (auto refusal = refuse(check, w, h)) return std::unexpected(std::move(*refusal));
  // Pictures without alpha come out with alpha 255.
  Rgba out = sized(w, h);
  // libwebp is told the buffer's size as well as the row stride, so it can refuse to write past
  // the end.
  if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), out.pixels.data(), out.pixels.size(), static_cast<int>(w * 4)))
    return not_decoded("the WebP picture does not decode");
  return out;
}

bool starts_with(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view magic) {
  // The length is tested before any iterator is formed: 10 bytes with a 4-byte magic at 8 need 12,
  // so the answer is false. The cast matters where char is signed, as 0x89 would otherwise compare
  // as a negative number.
  return bytes.size() >= at + magic.size() &&
         std::equal(magic.begin(), magic.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
}

}  // namespace

std::optional<Kind> kind_of(std::span<const std::uint8_t> bytes) {
  if (starts_with(bytes, 0, "\x89PNG\r\n\x1a\n")) return Kind::Png;
  if (starts_with(bytes, 0, "\xff\xd8\xff")) return Kind::Jpeg;
  // RIFF also opens other formats such as WAVE, so the form name at offset 8 has to match too.
  if (starts_with(bytes, 0, "RIFF") && starts_with(bytes, 8, "WEBP")) return Kind::Webp;
  return std::nullopt;
}

// The signature is not looked at here: bytes of another kind fail inside the chosen decoder. The
// options reach only the PNG path.
Decoded decode(std::span<const std::uint8_t> bytes, Kind kind, const SizeCheck& check, const Options& options) {
  switch (kind) {
    case Kind::Png: return decode_png(bytes, check, options);
    case Kind::Jpeg: return decode_jpeg(bytes, check);
    case Kind::Webp: return decode_webp(bytes, check);
  }
  // Reached only by a Kind value outside the three enumerators.
  return not_decoded("not a PNG, JPEG or WebP picture");
}

Decoded decode(std::span<const std::uint8_t> bytes, const SizeCheck& check, const Options& options) {
  const std::optional<Kind> kind = kind_of(bytes);
  if (!kind) return not_decoded("not a PNG, JPEG or WebP picture");
  return decode(bytes, *kind, check, options);
}

}  // namespace picture_decode
