/*
 * Decodes a GKDL dance pack into a Library, or returns a text saying why it was refused. One
 * ByteCursor passes through the section readers in file order, each starting where the one before
 * stopped, so their order is the file format. Counts from the header and the take table are
 * validated first, because the later sections size their arrays and index by them.
 */
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "base/text.hpp"
#include "character/byte_cursor.hpp"
#include "character/dance/pack.hpp"
#include "dance_channels.hpp"

namespace character::dance::pack {
namespace {

constexpr std::string_view kTruncated = "gkdl truncated";
constexpr std::size_t kSineEntries = 1024;

// Holds either a value or the error text; with void it reports success alone.
template <typename T = void>
using Result = std::expected<T, std::string>;

std::unexpected<std::string> fail(std::string_view text) { return std::unexpected(std::string(text)); }

// Plain, without member initialisers: libc++ 16's std::expected (which the
// fuzz targets build with) keeps its has-value flag in the tail padding of a
// type that has them, where constructing the value overwrites it.
struct Header {
  std::uint16_t bones, takes, edges_per_node;
  std::uint32_t beats, frames;
  float rate, hip_height;
  std::uint8_t exponent;

  // A NaN rate or hip height fails these comparisons too. The limit on beats keeps all 2 × beats
  // node numbers below 65536, so an edge target fits its 16 bits.
  bool in_range() const {
    return bones >= 1 && bones <= 255 && beats <= 32767 && frames <= 50'000'000 && rate >= 1.0f && rate <= 1000.0f &&
           hip_height >= 0.1f && hip_height <= 5.0f && exponent <= 6;
  }
};

Result<Header> read_header(ByteCursor& cursor) {
  std::array<char, 4> magic{};
  if (!cursor.read(magic[0], magic[1], magic[2], magic[3])) return fail(kTruncated);
  // Magic and version are judged before the remaining fields are read, so a short file of another
  // kind is reported as such and not as truncated.
  if (std::string_view(magic.data(), 4) != "GKDL") return fail("not an gkdl file");
  std::uint16_t version = 0;
  if (!cursor.read(version)) return fail(kTruncated);
  if (version != 1) return fail(fmt::format("gkdl version {}, expected {}", version, 1));
  Header h{};
  if (!cursor.read(h.bones, h.takes, h.edges_per_node, h.beats, h.frames, h.rate, h.hip_height, h.exponent))
    return fail(kTruncated);
  if (!h.in_range()) return fail("gkdl header out of range");
  return h;
}

// The list's order matters: read_motion expects the rotation channels in the same order. Each
// index is checked here because it later selects a track without a further check.
Result<std::vector<std::uint8_t>> read_animated_bones(ByteCursor& cursor, std::size_t bones) {
  std::uint16_t count = 0;
  if (!cursor.read(count)) return fail(kTruncated);
  const auto list = cursor.take(count);
  if (!list) return fail(kTruncated);
  std::vector<std::uint8_t> animated;
  animated.reserve(count);
  for (std::byte b : *list) animated.push_back(std::to_integer<std::uint8_t>(b));
  if (std::ranges::any_of(animated, [&](std::uint8_t bone) { return bone >= bones; }))
    return fail("gkdl animated bone out of range");
  return animated;
}

Result<std::vector<math::Quat>> read_default_pose(ByteCursor& cursor, std::size_t bones) {
  // Checked once for the whole section, before the vector is sized, so the reads in the loop
  // cannot run out.
  if (!cursor.holds(bones, 8)) return fail(kTruncated);
  std::vector<math::Quat> pose(bones);
  for (math::Quat& q : pose) {
    std::int16_t x = 0, y = 0, z = 0, w = 0;
    cursor.read(x, y, z, w);
    // The components are stored as scaled, without being normalised.
    q = {x / 32767.0f, y / 32767.0f, z / 32767.0f, w / 32767.0f};
  }
  return pose;
}

Result<std::vector<std::int16_t>> read_sine(ByteCursor& cursor) {
  if (!cursor.holds(kSineEntries, 2)) return fail(kTruncated);
  std::vector<std::int16_t> sine(kSineEntries);
  for (std::int16_t& entry : sine) cursor.read(entry);
  return sine;
}

// Reads the takes and gives each its first frame and beat from running sums: takes of 300 and 200
// frames start at 0 and 300.
Result<std::vector<Take>> read_takes(ByteCursor& cursor, const Header& header) {
  std::vector<Take> takes;
  std::uint32_t frame_sum = 0, beat_sum = 0;
  for (std::size_t t = 0; t < header.takes; ++t) {
    Take take;
    std::uint8_t name_length = 0;
    if (!cursor.read(take.tempo_class, name_length)) return fail(kTruncated);
    const auto name = cursor.take(name_length);
    if (!name || !cursor.read(take.frames, take.beats, take.beat_ms)) return fail(kTruncated);
    take.name = base::to_valid_utf8({reinterpret_cast<const char*>(name->data()), name->size()});
    take.frame_start = frame_sum;
    take.beat_start = beat_sum;
    // A wrapped sum could match the header's total by chance and leave takes pointing at wrong
    // frames, so overflow is refused on its own.
    if (__builtin_add_overflow(frame_sum, take.frames, &frame_sum)) return fail("gkdl frame count overflow");
    if (__builtin_add_overflow(beat_sum, take.beats, &beat_sum)) return fail("gkdl beat count overflow");
    takes.push_back(std::move(take));
  }
  // The totals must match exactly, since contacts, roots and tracks are sized by the header but
  // indexed through the takes. At least one frame per take keeps frames - 1 from wrapping in
  // read_beats, and the ten-beat minimum also means an accepted pack has beats.
  const bool adds_up = beat_sum == header.beats && frame_sum == header.frames && !takes.empty() &&
                       std::ranges::all_of(takes, [](const Take& t) { return t.frames >= 1 && t.beats >= 10; });
  if (!adds_up) return fail("gkdl take table does not add up");
  return takes;
}

// Reads `column` of every beat, in beat order.
template <typename T>
void read_column(ByteCursor& cursor, std::vector<Beat>& beats, T Beat::*column) {
  for (Beat& beat : beats) cursor.read(beat.*column);
}

// The table is stored by column: the frame positions of all beats, then all energies, and so on,
// 13 bytes per beat in total.
Result<std::vector<Beat>> read_beats(ByteCursor& cursor, std::span<const Take> takes, std::size_t count) {
  constexpr std::uint64_t kBytesPerBeat = 4 + 1 + 2 + 2 + 2 + 2;
  if (!cursor.holds(count, kBytesPerBeat)) return fail(kTruncated);
  std::vector<Beat> beats(count);
  read_column(cursor, beats, &Beat::frame);
  read_column(cursor, beats, &Beat::energy);
  read_column(cursor, beats, &Beat::side);
  read_column(cursor, beats, &Beat::forward);
  read_column(cursor, beats, &Beat::turn);
  read_column(cursor, beats, &Beat::facing);
  // Beats follow take order, so the index just moves forward. It stays inside the list because the
  // takes' beats add up to count.
  std::size_t t = 0;
  for (std::size_t i = 0; i < count; ++i) {
    while (i >= std::size_t{takes[t].beat_start} + takes[t].beats) ++t;
    beats[i].take = static_cast<std::uint16_t>(t);
    const float frame = beats[i].frame;
    // The position is relative to the beat's own take, with the take's last frame as the upper
    // limit.
    if (!std::isfinite(frame) || frame < 0 || frame > static_cast<float>(takes[t].frames - 1))
      return fail("gkdl beat frame out of range");
  }
  return beats;
}

// The first target at or past `nodes` among the first `count` of `targets`.
bool target_out_of_range(std::span<const std::byte> targets, std::uint64_t count, std::uint32_t nodes) {
  ByteCursor cursor(targets);
  for (std::uint64_t k = 0; k < count; ++k) {
    std::uint16_t target = 0;
    // The caller limits count to the targets present, so this read does not fail.
    cursor.read(target);
    if (target >= nodes) return true;
  }
  return false;
}

// Reads a fixed number of edges per node, for the plain nodes and then the mirrored ones. With 100
// beats and 4 edges there are 200 nodes and 800 edges: 1600 bytes of targets followed by 800 bytes
// of weights.
Result<std::vector<Edge>> read_edges(ByteCursor& cursor, std::uint32_t beats, std::uint16_t per_node) {
  const std::uint32_t nodes = 2 * beats;
  const std::uint64_t count = std::uint64_t{nodes} * per_node;
  // The targets are checked in order before the table is sized; a file that
  // ends inside the table still reports the first bad target it holds.
  if (target_out_of_range(cursor.rest(), std::min<std::uint64_t>(count, cursor.left() / 2), nodes))
    return fail("gkdl edge out of range");
  // Two bytes of target and one of weight per edge. Passing this bounds the allocation below by
  // the file's size.
  if (!cursor.holds(count, 3)) return fail(kTruncated);
  std::vector<Edge> edges(count);
  for (Edge& edge : edges) {
    std::uint16_t target = 0;
    cursor.read(target);
    edge.target = target;
  }
  for (Edge& edge : edges) cursor.read(edge.weight);
  return edges;
}

// Three delta-coded channels of `frames` samples each, or nothing when the
// data ends first.
std::optional<std::span<const std::byte>> take_channels(ByteCursor& cursor, std::size_t frames) {
  // Three channels of 16-bit samples make 6 bytes per frame.
  if (!cursor.holds(frames, 6)) return std::nullopt;
  return cursor.take(std::uint64_t{frames} * 6);
}

// Fills the root positions and one rotation track per animated bone. The library's takes and bone
// count must already be set, because the decoder restarts its prediction at each take and the
// tracks are sized by bone.
Result<> read_motion(ByteCursor& cursor, std::span<const std::uint8_t> animated, std::uint8_t exponent,
                     std::size_t frames, Library& library) {
  const auto root = take_channels(cursor, frames);
  if (!root) return fail(kTruncated);
  library.roots.resize(frames);
  detail::decode_channels(*root, library.takes, frames, [&](std::size_t f, std::int16_t x, std::int16_t y, std::int16_t z) {
    // Stored in thousandths, so a sample of 1500 becomes 1.5.
    library.roots[f] = math::Vec3{float(x), float(y), float(z)} * 0.001f;
  });
  // A bone that is not in the animated list keeps an empty track.
  library.tracks.resize(library.bones);
  for (std::uint8_t bone : animated) {
    const auto channels = take_channels(cursor, frames);
    if (!channels) return fail(kTruncated);
    // A bone listed again replaces its earlier track.
    auto& track = library.tracks[bone];
    track.resize(frames);
    detail::decode_channels(*channels, library.takes, frames,
                            [&](std::size_t f, std::int16_t x, std::int16_t y, std::int16_t z) {
                              track[f] = detail::rotation_from_vector(x, y, z, exponent);
                            });
  }
  return {};
}

}  // namespace

// Takes have to be in the library before beats and motion are read, since both are interpreted
// through them. On failure the partly filled library is dropped. Bytes after the last track are
// ignored.
std::expected<Library, std::string> read(std::span<const std::byte> file) {
  ByteCursor cursor(file);
  const auto header = read_header(cursor);
  if (!header) return std::unexpected(header.error());
  Library library;
  library.bones = header->bones;
  library.edges_per_node = header->edges_per_node;
  library.rate = header->rate;
  library.ref_hip_height = header->hip_height;

  const auto animated = read_animated_bones(cursor, header->bones);
  if (!animated) return std::unexpected(animated.error());
  auto pose = read_default_pose(cursor, header->bones);
  if (!pose) return std::unexpected(pose.error());
  library.default_pose = std::move(*pose);
  auto sine = read_sine(cursor);
  if (!sine) return std::unexpected(sine.error());
  library.sine = std::move(*sine);
  auto takes = read_takes(cursor, *header);
  if (!takes) return std::unexpected(takes.error());
  library.takes = std::move(*takes);
  auto beats = read_beats(cursor, library.takes, header->beats);
  if (!beats) return std::unexpected(beats.error());
  library.beats = std::move(*beats);
  auto edges = read_edges(cursor, header->beats, header->edges_per_node);
  if (!edges) return std::unexpected(edges.error());
  library.edges = std::move(*edges);

  // One byte per frame, indexed by a take's first frame plus the frame within it.
  const auto contacts = cursor.take(header->frames);
  if (!contacts) return fail(kTruncated);
  library.contacts.reserve(contacts->size());
  for (std::byte b : *contacts) library.contacts.push_back(std::to_integer<std::uint8_t>(b));
  if (auto motion = read_motion(cursor, *animated, header->exponent, header->frames, library); !motion)
    return std::unexpected(motion.error());
  return library;
}

}  // namespace character::dance::pack
