#pragma once
// The shader texts of the cinematic path (`CineSources`), the rule that joins
// them into the five modules, and the entry points compiled from those
// modules at build time.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gpu/objects.hpp"

namespace render::cine {

struct CineModule;

enum class CineStage { Vertex, Fragment, Compute };

// One entry point of an assembled module, compiled ahead: GLSL has one `main`
// per stage, so each entry point is its own SPIR-V program. `text_hash` is
// the FNV-1a hash of the module text it was compiled from.
struct CineCompiled {
  std::string_view module;  // the module label, "cine geom"
  std::string_view entry;   // "vs_geom"
  CineStage stage = CineStage::Vertex;
  std::uint64_t text_hash = 0;
  std::span<const std::uint32_t> spirv;
};

// The ten texts in their fixed order, and the compiled entry points of the
// modules made from them.
struct CineSources {
  std::string common, geom, particles, post, vfx, eyes, inner, bggrid, worlds, materials;
  std::vector<CineCompiled> compiled;
  static CineSources builtin();
};

// The text of module `label`: its texts joined with one newline between
// neighbours ("cine geom", "cine particles", "cine post", "vfx", "inner light").
// An unknown label is a programming fault.
std::string module_text(const CineSources& sources, std::string_view label);

// The module labels in build order.
inline constexpr std::string_view kCineModules[] = {"cine geom", "cine particles", "cine post", "vfx", "inner light"};

// A built-in world: its table name, program text, entry points and the
// constructor of its world pass (for now its pipeline in "cine geom").
struct BuiltinWorld;
using WorldPassMaker = std::expected<gpu::RenderPipeline, std::string> (*)(const gpu::Device& device,
                                                                          const CineModule& geom,
                                                                          const gpu::PipelineLayout& layout,
                                                                          const BuiltinWorld& world);
struct BuiltinWorld {
  std::string_view name;  // "world_tunnel.wgsl"
  std::string_view text;
  std::string_view vertex_entry;
  std::string_view fragment_entry;
  WorldPassMaker make_pass = nullptr;
};
std::span<const BuiltinWorld> builtin_worlds();

namespace build {
// A shader source file as shipped, without its final newline; a text kept as a
// folder of subject files is one entry, joined, named after the folder ("geom.glsl").
struct CineFile {
  std::string_view name;
  std::string_view text;
};
std::span<const CineFile> files();
std::span<const CineCompiled> compiled();
}  // namespace build

}  // namespace render::cine
