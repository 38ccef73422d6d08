/*
 * Turns a cage into the flat list of instances a wire is drawn from, and picks burst instances out
 * of such a list. build_wire_mesh loads the cage, gathers its graph, normals, nose, distances,
 * regions and mirror twins in a CageData, then appends segments, dots, rays, rings and sparks from
 * it. Each instance carries its row in a's fourth value and its kind in b's. Random values are
 * hashes of stable keys, so the same request over the same files gives the same mesh, and mirrored
 * parts can share a seed.
 */
#include "render/detail/wire/mesh.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numbers>
#include <queue>
#include <unordered_map>
#include <unordered_set>

#include "base/numeric.hpp"
#include "render/detail/wire/points.hpp"
#include "render/detail/wire/snap.hpp"

namespace render::wire {
namespace {

using frame::math::Vec3;

// Must stay below the step of 16 between region codes in CageData::band.
constexpr float kMaxDistance = 15.0f;

// The cage's graph: edges (lower index first) in order of first appearance
// and each vertex's neighbours.
struct Edges {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> list;
  std::vector<std::vector<std::uint32_t>> neighbours;
};

// Needs polygon indices that lie inside cage.vertices, since they index neighbours unchecked.
Edges edges_of(const Cage& cage) {
  Edges edges;
  edges.neighbours.resize(cage.vertices.size());
  std::unordered_set<std::uint64_t> seen;
  for (const auto& polygon : cage.polygons) {
    for (std::size_t k = 0; k < polygon.size(); ++k) {
      const std::uint32_t i = polygon[k];
      // The wrap closes the polygon. A polygon of two indices yields the same edge twice, and the
      // seen set drops the second.
      const std::uint32_t j = polygon[(k + 1) % polygon.size()];
      if (i == j) continue;
      const auto [lo, hi] = std::minmax(i, j);
      // Both indices fit in one 64-bit key, lower one in the high half, so an edge shared by two
      // polygons is listed once whichever way each runs.
      if (!seen.insert(std::uint64_t{lo} << 32 | hi).second) continue;
      edges.list.emplace_back(lo, hi);
      edges.neighbours[lo].push_back(hi);
      edges.neighbours[hi].push_back(lo);
    }
  }
  return edges;
}

// Newell normals summed per vertex (larger polygons weigh more), normalized.
std::vector<Vec3> vertex_normals(const Cage& cage) {
  std::vector<Vec3> sums(cage.vertices.size());
  for (const auto& polygon : cage.polygons) {
    // For a polygon of two vertices the two terms cancel, so a bare line adds no normal.
    Vec3 n;
    for (std::size_t k = 0; k < polygon.size(); ++k) {
      const Vec3 a = cage.vertices[polygon[k]];
      const Vec3 b = cage.vertices[polygon[(k + 1) % polygon.size()]];
      n.x += (a.y - b.y) * (a.z + b.z);
      n.y += (a.z - b.z) * (a.x + b.x);
      n.z += (a.x - b.x) * (a.y + b.y);
    }
    for (std::uint32_t v : polygon) sums[v] = sums[v] + n;
  }
  // A vertex with no polygon area round it has no direction to normalize and falls back to Vec3{}.
  for (Vec3& n : sums) n = frame::math::normalize_or(n, Vec3{});
  return sums;
}

// Floats in IEEE total order, as signed integers.
std::int32_t total_order_key(float value) {
  auto bits = std::bit_cast<std::int32_t>(value);
  // For negative values this flips the lower 31 bits, so that a larger magnitude gives a smaller
  // integer. Positive values keep their bits: -0.0 maps to -1 and +0.0 to 0.
  return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
}

// The vertex with the largest z; on a tie the later one.
std::uint32_t nose_of(const std::vector<Vec3>& vertices) {
  std::uint32_t nose = 0;
  for (std::uint32_t i = 1; i < vertices.size(); ++i) {
    // Integer keys give every pair of values an order, NaN included, and the >= lets the later
    // vertex win a tie.
    if (total_order_key(vertices[i].z) >= total_order_key(vertices[nose].z)) nose = i;
  }
  return nose;
}

float height_of(const std::vector<Vec3>& vertices) {
  float low = std::numeric_limits<float>::infinity();
  float high = -low;
  for (const Vec3& v : vertices) {
    if (std::isnan(v.y)) continue;
    low = std::min(low, v.y);
    high = std::max(high, v.y);
  }
  // The floor keeps later divisions by the height away from zero for a flat cage, and also when
  // every y is NaN.
  return std::max(high - low, 0.000001f);
}

// Shortest paths over the edges from the nose; unreached vertices take the
// largest finite distance found.
std::vector<float> surface_distances(const Cage& cage, const Edges& edges, std::uint32_t nose) {
  constexpr float kUnreached = std::numeric_limits<float>::infinity();
  std::vector<float> distance(cage.vertices.size(), kUnreached);
  using Entry = std::pair<float, std::uint32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
  // The nose must be a valid index, so the cage needs at least one vertex.
  distance[nose] = 0.0f;
  queue.emplace(0.0f, nose);
  while (!queue.empty()) {
    const auto [d, v] = queue.top();
    queue.pop();
    // The queue cannot lower an entry in place, so a shorter path is pushed as a new one. Older
    // entries for the same vertex surface later and are skipped here.
    if (d > distance[v]) continue;
    for (std::uint32_t w : edges.neighbours[v]) {
      const float through = d + frame::math::length(cage.vertices[v] - cage.vertices[w]);
      if (through < distance[w]) {
        distance[w] = through;
        queue.emplace(through, w);
      }
    }
  }
  // Islands not joined to the nose would otherwise keep an infinite distance, which would spoil
  // the interpolation along their edges.
  float largest = 0.0f;
  for (float d : distance) {
    if (std::isfinite(d)) largest = std::max(largest, d);
  }
  for (float& d : distance) {
    if (!std::isfinite(d)) d = largest;
  }
  return distance;
}

// Each vertex's nearest vertex to its mirror image across the nose's x,
// searched in the 27 cells of edge h / 40 round it; itself when none is near.
std::vector<std::uint32_t> mirror_indices(const std::vector<Vec3>& vertices, float nose_x, float height) {
  using Cell = std::array<std::int64_t, 3>;
  const float edge = height / 40.0f;
  const auto cell_of = [&](Vec3 p) {
    return Cell{base::saturate_cast<std::int64_t>(std::floor(p.x / edge)),
                base::saturate_cast<std::int64_t>(std::floor(p.y / edge)),
                base::saturate_cast<std::int64_t>(std::floor(p.z / edge))};
  };
  std::map<Cell, std::vector<std::uint32_t>> grid;
  for (std::uint32_t i = 0; i < vertices.size(); ++i) grid[cell_of(vertices[i])].push_back(i);
  std::vector<std::uint32_t> twins(vertices.size());
  for (std::uint32_t i = 0; i < vertices.size(); ++i) {
    // Reflects x alone: with the nose at 1, a vertex at 3 has its mirror point at -1.
    const Vec3 mirror{2.0f * nose_x - vertices[i].x, vertices[i].y, vertices[i].z};
    const Cell centre = cell_of(mirror);
    std::optional<std::uint32_t> best;
    float best_distance = 0.0f;
    // One cell each way covers every vertex within one cell edge of the mirror point, even when
    // that point lies at a cell border.
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        for (std::int64_t dz = -1; dz <= 1; ++dz) {
          const auto found = grid.find({centre[0] + dx, centre[1] + dy, centre[2] + dz});
          if (found == grid.end()) continue;
          for (std::uint32_t j : found->second) {
            const Vec3 d = vertices[j] - mirror;
            const float squared = frame::math::dot(d, d);
            // The strict comparison keeps the first candidate found on a tie, so the result
            // depends on scan order and not on chance.
            if (!best || squared < best_distance) {
              best = j;
              best_distance = squared;
            }
          }
        }
      }
    }
    twins[i] = best.value_or(i);
  }
  return twins;
}

// Gives 0 within a hundredth of the height of the nose's x, else the sign of the side. With height
// 2 the middle strip reaches 0.02 each way.
float side_of(float x, float nose_x, float height) {
  const float v = (x - nose_x) / height;
  if (std::abs(v) < 0.01f) return 0.0f;
  return v > 0.0f ? 1.0f : -1.0f;
}

float seed(std::uint64_t key) { return unit_hash(key, kWireSeedStream); }

std::array<float, 4> point(Vec3 p, float w) { return {p.x, p.y, p.z, w}; }

// Everything the records of one cage are made from.
struct CageData {
  // Held by reference, so the cage must outlive this struct.
  const Cage& cage;
  Edges edges;
  std::vector<Vec3> normals;
  Vec3 nose;
  float height = 0.0f;
  std::vector<float> distance;
  std::vector<float> region;  // region code as a float
  std::vector<std::uint32_t> twin_key;
  Vec3 origin;
  float scale = 1.0f;
  float row = 0.0f;

  Vec3 normalized(Vec3 p) const { return (p - origin) * (1.0f / scale); }
  // Packs two values in one float: region 2 at distance 3.5 gives 35.5. The distance is capped at
  // 15, so region 2 ends at 47 and cannot run into region 3, which begins at 48.
  float band(float region_code, float surface_distance) const {
    return region_code * 16.0f + std::min(surface_distance / scale, kMaxDistance);
  }
};

CageData cage_data(const Cage& cage, const FaceFit& fit, float row) {
  CageData data{cage, edges_of(cage), vertex_normals(cage), {}, 0.0f, {}, {}, {}, {}, 1.0f, row};
  const std::uint32_t nose = nose_of(cage.vertices);
  data.nose = cage.vertices[nose];
  data.height = height_of(cage.vertices);
  data.distance = surface_distances(cage, data.edges, nose);
  for (const Vec3& v : cage.vertices) {
    // Offsets are taken from the nose in units of cage height, so the regions do not depend on the
    // cage's size.
    const Region region = face_region((v.x - data.nose.x) / data.height, (v.y - data.nose.y) / data.height);
    data.region.push_back(static_cast<float>(region));
  }
  const auto twins = mirror_indices(cage.vertices, data.nose.x, data.height);
  // Two vertices that are each other's twin get the same key, the lower index: 12 and 40 both get
  // 12. Seeds made from it match on both sides of the face.
  for (std::uint32_t i = 0; i < twins.size(); ++i) data.twin_key.push_back(std::min(i, twins[i]));
  // Without a positive fit scale the origin and scale set above stay, and positions keep the
  // cage's own coordinates.
  if (fit.scale > 0.0f) {
    data.origin = frame::math::vec3(fit.origin);
    data.scale = fit.scale;
  }
  return data;
}

// Splits each edge into equal pieces and appends one instance per piece. Snapping works in cage
// coordinates, so points are normalized just when they are written out. A null skin leaves the
// edges straight.
void add_segments(const CageData& data, std::uint32_t segments, detail::SkinGrid* skin, float snap,
                  std::vector<WireInst>& out) {
  std::vector<Vec3> points(segments + 1);
  std::vector<Vec3> normals(segments + 1);
  for (const auto& [a, b] : data.edges.list) {
    const Vec3 pa = data.cage.vertices[a];
    const Vec3 pb = data.cage.vertices[b];
    const Vec3 na = data.normals[a];
    const Vec3 nb = data.normals[b];
    points[0] = pa;
    normals[0] = na;
    for (std::uint32_t k = 1; k <= segments; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(segments);
      points[k] = pa * (1.0f - t) + pb * t;
      // Opposite end normals can cancel in the middle; the first end's normal is used there.
      normals[k] = frame::math::normalize_or(na * (1.0f - t) + nb * t, na);
      // Just the inner points move. The ends stay on their vertices, so edges that share a vertex
      // still meet there.
      if (skin && k < segments) {
        if (const auto moved = skin->snap_distance(points[k], normals[k], snap)) points[k] = points[k] + normals[k] * *moved;
      }
    }
    // Sorting the twin keys makes the seed independent of edge direction, so mirrored edges get
    // the same one. Keys 5 and 2 give 2 * 1000003 + 5 = 2000011.
    const auto [lo, hi] = std::minmax(data.twin_key[a], data.twin_key[b]);
    const float pair_seed = seed(std::uint64_t{lo} * 1000003 + hi);
    const auto end_band = [&](float t) {
      // The region switches at the middle instead of blending, because a value between two codes
      // would read as some other region. The distance is interpolated along the edge.
      const float region = t < 0.5f ? data.region[a] : data.region[b];
      return data.band(region, data.distance[a] + (data.distance[b] - data.distance[a]) * t);
    };
    for (std::uint32_t k = 1; k <= segments; ++k) {
      const float t0 = static_cast<float>(k - 1) / static_cast<float>(segments);
      const float t1 = static_cast<float>(k) / static_cast<float>(segments);
      // The side comes from the middle of the piece after snapping, so one edge that crosses the
      // nose's x can have pieces on both sides.
      const float side = side_of((points[k - 1].x + points[k].x) / 2.0f, data.nose.x, data.height);
      out.push_back({point(data.normalized(points[k - 1]), data.row),
                     point(data.normalized(points[k]), static_cast<float>(WireKind::Segment)),
                     point(normals[k - 1], end_band(t0)), point(normals[k], end_band(t1)),
                     {pair_seed, side, pair_seed, 0.0f}});
    }
  }
}

void add_dots_and_rays(const CageData& data, std::vector<WireInst>& out) {
  for (std::uint32_t i = 0; i < data.cage.vertices.size(); ++i) {
    const Vec3 p = data.normalized(data.cage.vertices[i]);
    const float band = data.band(data.region[i], data.distance[i]);
    // The first seed is shared by twins, while the third is keyed by the vertex's own index and so
    // can differ between them.
    const std::array<float, 4> s{seed(data.twin_key[i]), side_of(data.cage.vertices[i].x, data.nose.x, data.height),
                                 seed(77777 + std::uint64_t{i}), 0.0f};
    for (WireKind kind : {WireKind::Dot, WireKind::Ray}) {
      out.push_back({point(p, data.row), point(p, static_cast<float>(kind)), point(data.normals[i], band),
                     point(data.normals[i], band), s});
    }
  }
}

void add_rings(float row, std::vector<WireInst>& out) {
  // The starts lie 101 apart and each ring uses 64 keys, so no two rings share a key.
  constexpr std::array<std::uint64_t, 3> kRingKeys{10000, 10101, 10202};
  constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
  for (std::uint32_t r = 0; r < 3; ++r) {
    for (std::uint32_t l = 0; l < 64; ++l) {
      const float from = kTurn * static_cast<float>(l) / 64.0f;
      const float to = kTurn * static_cast<float>(l + 1) / 64.0f;
      const float s = seed(kRingKeys[r] + l);
      // The fourth value of the normal carries the ring number here, where segments and dots carry
      // their band.
      const std::array<float, 4> normal{0.0f, 0.0f, 1.0f, static_cast<float>(r)};
      out.push_back({{std::cos(from), std::sin(from), 0.0f, row},
                     {std::cos(to), std::sin(to), 0.0f, static_cast<float>(WireKind::Ring)},
                     normal,
                     normal,
                     {s, 0.0f, s, 0.0f}});
    }
  }
}

void add_sparks(float row, std::vector<WireInst>& out) {
  for (std::uint32_t m = 0; m < 96; ++m) {
    const std::array<float, 4> normal{0.0f, 1.0f, 0.0f, 0.0f};
    // Neighbouring sparks form pairs: 6 and 7 both seed from 20003 and take sides 1 and -1, while
    // the third seed is their own.
    out.push_back({{0.0f, 0.0f, 0.0f, row},
                   {0.0f, 0.0f, 0.0f, static_cast<float>(WireKind::Spark)},
                   normal,
                   normal,
                   {seed(20000 + m / 2), m % 2 == 0 ? 1.0f : -1.0f, seed(30000 + std::uint64_t{m}), 0.0f}});
  }
}

}  // namespace

// Mixes key and stream, then keeps the top 24 bits and divides by 2 to the 24th. A float holds 24
// bits exactly, so the result is never rounded up to 1 and lies in [0, 1).
float unit_hash(std::uint64_t key, std::uint64_t stream) {
  std::uint64_t x = key * 0x9e3779b97f4a7c15ull;
  x ^= stream;
  x = ((x ^ (x >> 31)) * 0x94d049bb133111ebull) >> 40;
  return static_cast<float>(x) * 0x1p-24f;
}

std::expected<WireMesh, std::string> build_wire_mesh(const WireMeshRequest& request, const ModelReader& read_model) {
  auto cage = load_wire_cage(request.cage, read_model);
  if (!cage) return std::unexpected(cage.error());
  const std::uint32_t segments = std::max(request.segments, 1u);
  std::optional<detail::SkinGrid> skin;
  // A single segment has no inner points to snap, so the skin is not loaded at all. When it is
  // needed, a failed load fails the whole mesh.
  if (segments >= 2 && request.snap > 0.0f && request.skin) {
    auto skin_cage = load_wire_cage(*request.skin, read_model);
    if (!skin_cage) return std::unexpected(skin_cage.error());
    skin.emplace(*skin_cage, request.snap);
    // An empty grid offers nothing to snap to, so the edges are built as if no skin was given.
    if (skin->empty()) skin.reset();
  }

  const CageData data = cage_data(*cage, request.fit, request.row);
  WireMesh mesh;
  // Two instances per vertex, one per edge piece, and room for the 3 * 64 ring arcs and 96 sparks,
  // 288 together.
  mesh.instances.reserve(2 * cage->vertices.size() + data.edges.list.size() * segments + 300);
  add_segments(data, segments, skin ? &*skin : nullptr, request.snap, mesh.instances);
  add_dots_and_rays(data, mesh.instances);
  add_rings(request.row, mesh.instances);
  add_sparks(request.row, mesh.instances);
  const Vec3 nose = data.normalized(data.nose);
  mesh.nose = {nose.x, nose.y, nose.z};
  // Divided by the same scale as the positions, so nose and height share the instances' units.
  mesh.height = data.height / data.scale;
  return mesh;
}

std::vector<WireInst> wire_inputs(std::span<const WireInst> instances, const std::array<float, 4>& nose_and_height,
                                  std::uint32_t burst_count) {
  const Vec3 nose{nose_and_height[0], nose_and_height[1], nose_and_height[2]};
  const auto candidates = wire_points(instances, nose, std::max(nose_and_height[3], 0.0001f));
  if (candidates.empty() || burst_count == 0) return {};
  const std::uint64_t n = candidates.size();
  // The number of copies is the burst count over the candidates, rounded up and held to 1 to 4.
  // For 250 bursts and 100 candidates that is 3 copies, and a share of 250 / 300, about 0.83.
  const std::uint64_t copies = std::clamp<std::uint64_t>((burst_count + n - 1) / n, 1, 4);
  const float share = std::min(static_cast<float>(burst_count) / static_cast<float>(copies * n), 1.0f);
  std::vector<WireInst> bursts;
  for (std::size_t at : candidates) {
    const WireInst& c = instances[at];
    // The seed decides which candidates are kept, so those with equal seeds, such as mirrored
    // ones, pass or fail together. The negated test also drops NaN.
    if (!(c.s[0] <= share)) continue;
    // The share is met just on average, so the size check holds the hard limit; the result can
    // also end up shorter than burst_count.
    for (std::uint64_t j = 0; j < copies && bursts.size() < burst_count; ++j) {
      bursts.push_back({c.a, {c.a[0], c.a[1], c.a[2], static_cast<float>(WireKind::Burst)}, c.na, c.nb,
                        {c.s[0], c.s[1], static_cast<float>(j), 0.0f}});
    }
  }
  return bursts;
}

}  // namespace render::wire
