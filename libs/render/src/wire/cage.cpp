/*
 * Loads a wire cage, a list of vertices and the polygons that index them, from an OBJ text or a
 * glTF model. load_wire_cage picks the reader by file extension: models go through cage_of_mesh,
 * which undoes the placement and welds vertices, and other files go through read_obj_cage.
 * Failures travel up as strings, and the first bad line or index fails the whole cage.
 */
#include "render/detail/wire/cage.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/read_capped.hpp"
#include "base/text.hpp"
#include "render/detail/wire/points.hpp"
#include "render/detail/wire/remap.hpp"

namespace render::wire {
namespace {

using frame::math::Vec3;

// An OBJ cage is read whole: a few hundred thousand vertices and faces, far
// more than a wire cage of a face or a model is drawn with.
constexpr std::uint64_t kCageFileCap = 16ull << 20;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Runs of spaces count as one gap, so no token is empty and a blank line gives an empty list.
std::vector<std::string_view> tokens_of(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && is_space(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !is_space(line[at])) ++at;
    if (at > start) tokens.push_back(line.substr(start, at - start));
  }
  return tokens;
}

// A 32-bit float written as a decimal number, "inf" or "nan", with an optional sign.
std::optional<float> parse_float(std::string_view token) {
  std::string_view digits = token;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  // from_chars takes a minus sign itself, so without this check "--1" or "+-1" would pass as a
  // number.
  if (digits.empty() || digits.front() == '+' || digits.front() == '-') return std::nullopt;
  double value = 0.0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The number must fill the whole token; "1.5x" is refused rather than read as 1.5.
  if (end != digits.data() + digits.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    value = std::abs(value) < 1.0 ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (error != std::errc{}) {
    return std::nullopt;
  }
  if (negative) value = -value;
  if (std::abs(value) > std::numeric_limits<float>::max()) return std::copysign(INFINITY, static_cast<float>(value));
  return static_cast<float>(value);
}

// A face index: an optional sign, then decimal digits that fit 64 bits.
std::optional<std::int64_t> parse_index(std::string_view text) {
  std::string_view digits = text;
  // from_chars accepts a leading minus but no plus, so the plus is stripped by hand and "+-3" is
  // then refused.
  if (digits.starts_with('+')) {
    digits.remove_prefix(1);
    if (digits.starts_with('-')) return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// Tokens after the third coordinate are ignored, whatever they hold.
std::expected<Vec3, std::string> vertex_of(std::span<const std::string_view> tokens) {
  if (tokens.size() < 4) return std::unexpected("short vertex");
  std::array<float, 3> xyz{};
  for (std::size_t k = 0; k < 3; ++k) {
    const auto value = parse_float(tokens[k + 1]);
    if (!value) return std::unexpected("invalid float literal");
    xyz[k] = *value;
  }
  return Vec3{xyz[0], xyz[1], xyz[2]};
}

std::expected<std::vector<std::uint32_t>, std::string> face_of(std::span<const std::string_view> tokens,
                                                              std::size_t vertex_count) {
  std::vector<std::uint32_t> polygon;
  for (std::string_view token : tokens.subspan(1)) {
    // Keeps what stands before the first slash: "5/2/1" gives 5.
    const std::string_view text = token.substr(0, token.find('/'));
    const auto number = parse_index(text);
    if (!number) return std::unexpected(fmt::format("bad face index {}", text));
    const auto count = static_cast<std::int64_t>(vertex_count);
    // OBJ indices start at 1, and negative ones count back from the newest vertex. With 8 vertices
    // read, 1 becomes 0 and -1 becomes 7; 0 becomes -1 and fails the range check.
    const std::int64_t index = *number < 0 ? *number + count : *number - 1;
    if (index < 0 || index >= count) return std::unexpected(fmt::format("face index {} out of range", *number));
    polygon.push_back(static_cast<std::uint32_t>(index));
  }
  return polygon;
}

}  // namespace

std::expected<Cage, std::string> read_obj_cage(std::string_view text) {
  Cage cage;
  std::size_t start = 0;
  // A last line without a newline is still read: end is then text.size(), start moves one past it
  // and the loop stops.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    const auto tokens = tokens_of(line);
    if (tokens.empty()) continue;
    if (tokens[0] == "v") {
      auto vertex = vertex_of(tokens);
      if (!vertex) return std::unexpected(vertex.error());
      cage.vertices.push_back(*vertex);
    } else if (tokens[0] == "f") {
      // The count is of vertices read so far, so a face can refer just to vertices above it in the
      // file.
      auto polygon = face_of(tokens, cage.vertices.size());
      if (!polygon) return std::unexpected(polygon.error());
      // Two indices are enough to draw one edge; shorter faces are dropped, though their index has
      // been checked.
      if (polygon->size() >= 2) cage.polygons.push_back(std::move(*polygon));
    }
  }
  if (cage.vertices.empty()) return std::unexpected("no vertices");
  return cage;
}

std::expected<Cage, std::string> cage_of_mesh(const models::MeshData& mesh) {
  const models::Placement& fit = mesh.placement;
  // With a positive scale, the pair below inverts scaling followed by a shift to the centre: scale
  // 2 and centre 4 give 0.5 and -2. Otherwise positions are left as they are.
  const bool scaled = fit.scale > 0.0f;
  const float scale = scaled ? 1.0f / fit.scale : 1.0f;
  const Vec3 offset = scaled ? frame::math::vec3(fit.center) * -scale : Vec3{};
  std::vector<Vec3> positions;
  positions.reserve(mesh.vertices.size());
  for (const models::Vertex& vertex : mesh.vertices) positions.push_back(frame::math::vec3(vertex.position));
  Cage cage;
  WeldMap map;
  const auto weld = weld_points(positions, scale, offset, map, cage.vertices);
  for (std::size_t p = 0; p < mesh.parts.size(); ++p) {
    const models::Part& part = mesh.parts[p];
    const std::size_t first = std::min<std::size_t>(part.first_index, mesh.indices.size());
    // Ranges are cut to the index buffer and to whole triangles. A part starting at 6 with 7
    // indices ends at 12; if the buffer holds 10, four indices remain and one triangle is used.
    const std::size_t end = std::min<std::size_t>(first + part.index_count / 3 * 3, mesh.indices.size());
    auto indices = remap_wire_indices(std::span(mesh.indices).subspan(first, (end - first) / 3 * 3), weld,
                                      part.base_vertex, p);
    if (!indices) return std::unexpected(indices.error());
    for (std::size_t i = 0; i + 3 <= indices->size(); i += 3) {
      cage.polygons.push_back({(*indices)[i], (*indices)[i + 1], (*indices)[i + 2]});
    }
  }
  return cage;
}

std::expected<Cage, std::string> load_wire_cage(const std::filesystem::path& path, const ModelReader& read_model) {
  // Lowercased so that ".GLB" is recognised too.
  const std::string extension = base::ascii_lowercase(path.extension().string());
  if (extension == ".gltf" || extension == ".glb") {
    auto mesh = read_model(path);
    if (!mesh) return std::unexpected(mesh.error());
    return cage_of_mesh(*mesh);
  }
  auto text = base::read_capped(path, kCageFileCap);
  if (!text) return std::unexpected(text.error().about(path));
  auto cage = read_obj_cage(*text);
  // The parser knows no file name, so the path is added here; the model reader's error is passed
  // on unchanged.
  if (!cage) return std::unexpected(fmt::format("{}: {}", path.string(), cage.error()));
  return cage;
}

}  // namespace render::wire
