#pragma once
// The wire face of a head model: the polygon cage named by its face look
// turned, once per scene build, into the list of wire primitives the wire
// shader draws (cage segments, vertex dots and rays, halo and eye rings,
// shoulder sparks), and the bursts derived from that list. Everything that
// moves the wire later is computed on the GPU from the seeds stored here.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "render/detail/wire/cage.hpp"
#include "render/detail/wire/inst.hpp"

namespace render::wire {

// The seed function of the wire face and the head motion: a number in [0, 1)
// with 24 bits, from a 64-bit key and a stream.
float unit_hash(std::uint64_t key, std::uint64_t stream);

// The stream of every seed stored in the wire records.
inline constexpr std::uint64_t kWireSeedStream = 0x3b69f3fbca42480full;

// The face fit: points are stored as (p - origin) / scale; a scale that is
// not positive leaves them as they are.
struct FaceFit {
  std::array<float, 3> origin{};
  float scale = 0.0f;
};

struct WireMesh {
  std::vector<WireInst> instances;
  std::array<float, 3> nose{};  // in normalized space
  float height = 0.0f;          // of the cage, in normalized space
};

struct WireMeshRequest {
  std::filesystem::path cage;
  FaceFit fit;
  std::uint32_t segments = 1;  // pieces per cage edge; 0 reads as 1
  std::optional<std::filesystem::path> skin;  // the face model's own mesh file
  float row = 0.0f;   // the face model's row in the element table
  float snap = 0.0f;  // how far a subdivided point may move onto the skin; 0: no snapping
};

// The records: edges x segments segments, then a dot and a ray per cage
// vertex, 192 ring pieces and 96 sparks. Fails only when the cage or the
// skin cannot be read.
std::expected<WireMesh, std::string> build_wire_mesh(const WireMeshRequest& request, const ModelReader& read_model);

// The bursts of a face: copies of the dots at the side and back of the head
// that break off on kicks, at most `burst_count`. `nose_and_height` is the
// nose and height `build_wire_mesh` returned.
std::vector<WireInst> wire_inputs(std::span<const WireInst> instances, const std::array<float, 4>& nose_and_height,
                                  std::uint32_t burst_count);

}  // namespace render::wire
