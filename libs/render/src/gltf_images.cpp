/*
 * Turns the PNG and JPEG pictures of a glTF model into 8-bit RGBA, in the form of a tinygltf image
 * callback. read_image checks where the bytes lie, decode picks a decoder by the leading bytes,
 * and both decoders learn the size and pass it to refuse before they allocate pixels. The
 * ImageReading behind the callback's user pointer carries the pixel budget from one picture to the
 * next, so a picture's fate can depend on those read before it.
 */
#include "gltf_images.hpp"

#include <tiny_gltf.h>
#include <turbojpeg.h>

#include <algorithm>
#include <expected>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "png_decode/decode.hpp"

namespace render::models {
namespace {

// What libpng may hold for one chunk (text, colour profiles) while it reads.
constexpr std::size_t kPngChunkBytes = 8u << 20;

struct Pixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<unsigned char> rgba;
};

// The texture cap, then the file's budget; takes the pixels from the budget.
std::optional<std::string> refuse(std::uint32_t width, std::uint32_t height, ImageReading& reading) {
  if (auto refusal = png_decode::refuse_size("texture", width, height, kTextureCap)) return refusal;
  // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits and pass the budget.
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (pixels > reading.pixels_left)
    return "the model's textures hold more than " + std::to_string(kModelTexturePixels) + " pixels";
  // Taken before the pixels are decoded and not given back, so a picture that fails later has
  // still used its share.
  reading.pixels_left -= pixels;
  return std::nullopt;
}

// The lambda gets the layout from the header and answers with the buffer for the rows, or with a
// refusal that ends the decoding.
std::expected<Pixels, std::string> decode_png(std::span<const std::uint8_t> bytes, ImageReading& reading) {
  Pixels out;
  // libpng's own side limit stays wide so that the cap's refusal is the one read.
  const png_decode::Options options{png_decode::Steps::ExpandRgba, 1'000'000, kPngChunkBytes};
  auto layout = png_decode::decode(bytes, options, [&](const png_decode::Layout& layout)
                                                       -> std::expected<std::span<std::uint8_t>, std::string> {
    if (auto refusal = refuse(layout.width, layout.height, reading)) return std::unexpected(std::move(*refusal));
    // Sized only after refuse has agreed, so a huge size in a header costs no memory.
    out.rgba.resize(layout.row_bytes * layout.height);
    return out.rgba;
  });
  if (!layout) return std::unexpected(std::move(layout.error()));
  out.width = layout->width;
  out.height = layout->height;
  return out;
}

// Lets unique_ptr free the TurboJPEG handle on each return path of decode_jpeg.
struct TjCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};

std::expected<Pixels, std::string> decode_jpeg(std::span<const std::uint8_t> bytes, ImageReading& reading) {
  const std::unique_ptr<void, TjCloser> tj(tjInitDecompress());
  if (!tj) return std::unexpected(std::string("cannot start the JPEG reader"));
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  if (tjDecompressHeader3(tj.get(), bytes.data(), bytes.size(), &width, &height, &subsampling, &colourspace) != 0)
    return std::unexpected(std::string(tjGetErrorStr2(tj.get())));
  // Must come before the casts to unsigned, where a negative side would turn into a huge one.
  if (width <= 0 || height <= 0) return std::unexpected(std::string("texture has no pixels"));
  Pixels out{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
  if (auto refusal = refuse(out.width, out.height, reading)) return std::unexpected(std::move(*refusal));
  // Four bytes per pixel and no padding between rows, which is what the pitch of 0 below means to
  // TurboJPEG: 100 x 50 pixels take 20,000 bytes.
  out.rgba.resize(std::size_t{out.width} * out.height * 4);
  // Progressive files with thousands of scans would otherwise cost minutes.
  if (tjDecompress2(tj.get(), bytes.data(), bytes.size(), out.rgba.data(), width, 0, height, TJPF_RGBA,
                    TJFLAG_LIMITSCANS) != 0)
    return std::unexpected(std::string(tjGetErrorStr2(tj.get())));
  return out;
}

// The length is compared first, so that input shorter than the magic is not read past its end.
bool starts_with(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// Goes by the content alone; the picture's name and declared type play no part.
std::expected<Pixels, std::string> decode(std::span<const std::uint8_t> bytes, ImageReading& reading) {
  if (starts_with(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'})) return decode_png(bytes, reading);
  if (starts_with(bytes, {0xff, 0xd8, 0xff})) return decode_jpeg(bytes, reading);
  return std::unexpected(std::string("not a PNG or JPEG picture"));
}

// tinygltf hands an image kept in a buffer view over without checking that
// the view lies inside its buffer.
bool view_inside_buffer(const tinygltf::Image& image, const tinygltf::Model& model) {
  // A negative index means the picture is not kept in a buffer view, so there is no range to
  // check.
  if (image.bufferView < 0) return true;
  const tinygltf::BufferView& view = model.bufferViews.at(static_cast<std::size_t>(image.bufferView));
  const std::size_t size = model.buffers.at(static_cast<std::size_t>(view.buffer)).data.size();
  // Subtracts instead of adding, so a huge length cannot wrap round. With 100 bytes and offset 90,
  // a length of 20 fails against the 10 left; the first test keeps the subtraction from going
  // below zero.
  return view.byteOffset <= size && view.byteLength <= size - view.byteOffset;
}

}  // namespace

// reading_data must point to an ImageReading whose model is set. On failure the image's fields
// stay as they were, and the message is appended to what error already holds.
bool read_image(tinygltf::Image* image, int index, std::string* error, std::string*, int, int,
                const unsigned char* bytes, int size, void* reading_data) {
  auto& reading = *static_cast<ImageReading*>(reading_data);
  auto pixels = [&]() -> std::expected<Pixels, std::string> {
    // The view is checked before anything reads through bytes, which may point into that view.
    if (!view_inside_buffer(*image, *reading.model)) return std::unexpected(std::string("buffer view past its buffer"));
    if (size <= 0) return std::unexpected(std::string("no bytes"));
    return decode(std::span(bytes, static_cast<std::size_t>(size)), reading);
  }();
  if (!pixels) {
    if (error != nullptr) *error += "image " + std::to_string(index) + ": " + pixels.error() + "\n";
    return false;
  }
  image->width = static_cast<int>(pixels->width);
  image->height = static_cast<int>(pixels->height);
  // Describes the decoded pixels, not the file: a grey JPEG is also reported as four channels of 8
  // bits.
  image->component = 4;
  image->bits = 8;
  image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  image->image = std::move(pixels->rgba);
  return true;
}

}  // namespace render::models
