/*
 * Decodes a GKAN animation clip from memory and words the errors for files it refuses. The bytes
 * are a 20-byte header, a name padded to four bytes, then per frame one root translation and one
 * quaternion per bone. The exact file length is checked before the name or a frame is read, which
 * is why the later cursor reads go unchecked.
 */
#include "character/clip.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <string_view>

#include "base/text.hpp"
#include "character/byte_cursor.hpp"

namespace character::clip {
namespace {

using E = ClipError;

constexpr std::size_t kHeaderSize = 20;

math::Quat read_rotation(ByteCursor& cursor) {
  std::int16_t x = 0, y = 0, z = 0, w = 0;
  cursor.read(x, y, z, w);
  // -32768 scales to slightly below -1; the normalise call below absorbs that along with the
  // 16-bit rounding.
  const auto scaled = [](std::int16_t v) { return static_cast<float>(v) / 32767; };
  return math::normalise({scaled(x), scaled(y), scaled(z), scaled(w)});
}

}  // namespace

std::string ClipError::display() const {
  if (std::holds_alternative<Truncated>(value)) return "truncated clip";
  if (std::holds_alternative<BadMagic>(value)) return "not an GKAN file";
  if (const auto* e = std::get_if<BadVersion>(&value)) return fmt::format("unsupported gkan version {}", e->version);
  if (const auto* e = std::get_if<BadHeader>(&value)) return fmt::format("bad gkan header: {}", e->field);
  // The last alternative is taken without a test: a new error kind without its own branch above
  // would make std::get throw here.
  const auto& e = std::get<BadLength>(value);
  return fmt::format("gkan length {}, expected {}", e.found, e.expected);
}

std::expected<DecodedClip, ClipError> read(std::span<const std::byte> file) {
  if (file.size() < kHeaderSize) return std::unexpected(E::Truncated{});
  ByteCursor cursor(file);
  std::array<char, 4> magic{};
  std::uint16_t version = 0, bones = 0;
  std::uint32_t frames = 0, name_length = 0;
  float fps = 0;
  cursor.read(magic[0], magic[1], magic[2], magic[3], version, bones, frames, fps, name_length);
  if (std::string_view(magic.data(), 4) != "GKAN") return std::unexpected(E::BadMagic{});
  if (version != 1) return std::unexpected(E::BadVersion{version});
  if (bones == 0 || bones > 255) return std::unexpected(E::BadHeader{"bone count"});
  if (frames == 0) return std::unexpected(E::BadHeader{"frame count"});
  if (!std::isfinite(fps) || !(fps > 0)) return std::unexpected(E::BadHeader{"fps"});

  // At most 2^32 + 20 and 2^32 × 2052: no overflow in 64 bits.
  const std::uint64_t header_end = kHeaderSize + (std::uint64_t{name_length} + 3) / 4 * 4;
  const std::uint64_t frame_size = 12 + 8 * std::uint64_t{bones};
  const std::uint64_t expected = header_end + frames * frame_size;
  // Both shorter and longer files are refused. With a 5-byte name, 30 bones and 10 frames,
  // header_end is 20 + 8 = 28, a frame takes 12 + 240 = 252 bytes, and the file must hold 2548.
  if (file.size() != expected) return std::unexpected(E::BadLength{static_cast<std::size_t>(expected), file.size()});

  const auto name = *cursor.take(name_length);
  const std::string_view name_text(reinterpret_cast<const char*>(name.data()), name.size());
  if (!base::is_valid_utf8(name_text)) return std::unexpected(E::BadHeader{"name"});
  cursor.skip(header_end - cursor.offset());

  DecodedClip clip;
  clip.name = name_text;
  clip.bone_count = bones;
  clip.fps = fps;
  clip.roots.reserve(frames);
  // Bounded by the file's real size, since the length check has passed. Bone b of frame f ends up
  // at f * bones + b.
  clip.rotations.reserve(std::size_t{frames} * bones);
  for (std::uint32_t f = 0; f < frames; ++f) {
    math::Vec3 root;
    cursor.read(root.x, root.y, root.z);
    if (!math::is_finite(root)) return std::unexpected(E::BadHeader{"root translation"});
    clip.roots.push_back(root);
    for (std::uint16_t b = 0; b < bones; ++b) clip.rotations.push_back(read_rotation(cursor));
  }
  return clip;
}

}  // namespace character::clip
