// The shader texts of the cinematic path, the rule that joins them into
// modules, the built-in world table, and the neighbouring pieces the
// pipeline set is made of: the world shapes, the world pipelines and the
// skinning pipeline.
#include <array>

#include <fmt/format.h>

#include "base/panic.hpp"
#include "render/detail/cine/materials/materials.hpp"
#include "render/detail/cine/pipelines.hpp"
#include "render/detail/cine/shaders.hpp"
#include "render/detail/creation.hpp"

namespace render::cine {

namespace cs = render::cine_shaders;

namespace {

// Looks for an exact name match and panics when there is none, so a missing text stops the program
// with its name and never turns into an empty shader. The result is a view, not a copy.
std::string_view shipped(std::string_view name) {
  for (const cine::build::CineFile& file : cine::build::files()) {
    if (file.name == name) return file.text;
  }
  base::panic(fmt::format("no cinematic shader text {}", name));
}

// Returns a pointer to member, so one name table serves both builtin(), which writes through it,
// and module_text(), which reads through it. A new text field needs a row here before kModules can
// name it, otherwise the lookup panics.
std::string CineSources::* text_named(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string CineSources::*> kTexts[] = {
      {"common", &CineSources::common}, {"geom", &CineSources::geom},       {"particles", &CineSources::particles},
      {"post", &CineSources::post},     {"vfx", &CineSources::vfx},         {"eyes", &CineSources::eyes},
      {"inner", &CineSources::inner},   {"bggrid", &CineSources::bggrid},   {"worlds", &CineSources::worlds},
      {"materials", &CineSources::materials}};
  for (const auto& [text, member] : kTexts) {
    if (text == name) return member;
  }
  base::panic(fmt::format("no cinematic shader text {}", name));
}

}  // namespace

std::span<const BuiltinWorld> builtin_worlds() {
  // A function-local static is built on the first call and lives until the program ends, so the
  // returned span stays valid and the text lookups run once. The first field is the world's own
  // name, while the text is looked up under the .glsl name. A world's two entry names must exist
  // in its text.
  static const BuiltinWorld kWorlds[] = {
      {"world_tunnel.wgsl", shipped("world_tunnel.glsl"), "vs_tunnel", "fs_tunnel", &world_pipeline},
      {"world_prism.wgsl", shipped("world_prism.glsl"), "vs_prism", "fs_prism", &world_pipeline},
      {"world_march.wgsl", shipped("world_march.glsl"), "vs_march", "fs_march", &world_pipeline}};
  return kWorlds;
}

CineSources CineSources::builtin() {
  CineSources s;
  for (const char* name : {"common", "geom", "particles", "post", "vfx", "eyes", "inner", "bggrid"}) {
    // "geom" reads geom.glsl into s.geom. The worlds and materials fields are not in this list
    // because they are put together from other tables below.
    s.*text_named(name) = shipped(fmt::format("{}.glsl", name));
  }
  for (const BuiltinWorld& world : builtin_worlds()) {
    // The newline goes between texts only, which keeps the last line of one world from running
    // into the first line of the next. The order is that of the table: tunnel, prism, march.
    if (!s.worlds.empty()) s.worlds += '\n';
    s.worlds += world.text;
  }
  s.materials = cine::materials::material_snippets().text;
  const auto compiled = cine::build::compiled();
  s.compiled.assign(compiled.begin(), compiled.end());
  return s;
}

std::string module_text(const CineSources& sources, std::string_view label) {
  struct Parts {
    std::string_view label;
    std::array<std::string_view, 6> texts;  // unused places left empty
  };
  // Parts are joined in the order listed. GLSL needs a name declared before it is used, so
  // "common" must stay ahead of the parts that build on it.
  static constexpr Parts kModules[] = {
      {"cine geom", {"common", "geom", "eyes", "bggrid", "worlds", "materials"}},
      {"cine particles", {"common", "particles"}},
      {"cine post", {"common", "post"}},
      {"vfx", {"vfx"}},
      {"inner light", {"common", "geom", "eyes", "inner", "materials"}}};
  for (const Parts& module : kModules) {
    if (module.label != label) continue;
    std::string text;
    for (const std::string_view part : module.texts) {
      // Places not listed are empty views, and the first one ends the module: "cine particles"
      // becomes common, a newline, then particles.
      if (part.empty()) break;
      // This compares names, not positions, so the first part's name must not appear twice in a
      // module or its second copy would join without a newline.
      if (part != module.texts.front()) text += '\n';
      text += sources.*text_named(part);
    }
    return text;
  }
  base::panic(fmt::format("no cinematic module {}", label));
}

std::expected<SkinningPipeline, std::string> skinning_pipeline(const gpu::Device& device) {
  return detail::guarded([&] {
    using detail::made;
    std::vector<gpu::BindGroupLayoutEntry> entries;
    for (std::uint32_t binding = 0; binding < 5; ++binding) {
      // Bindings 0 to 2 are read-only inputs and 3 and 4 are writable. The numbers and access must
      // agree with what the skin shader declares.
      const auto type = binding < 3 ? gpu::BufferBindingType::ReadOnlyStorage : gpu::BufferBindingType::Storage;
      entries.push_back({binding, gpu::ShaderStageBit::Compute, gpu::BufferBindingLayout{type, false, 0}});
    }
    SkinningPipeline skin;
    skin.layout = made(device.create_bind_group_layout({"skin", std::move(entries)}), "bind group layout skin");
    auto module = made(device.create_shader_module({"skin", cs::skin_comp()}), "shader module skin");
    // The pipeline layout is given the address of skin.layout, so the bind group layout has to be
    // created first. The module and this layout are locals, and only the bind group layout and the
    // pipeline are handed back.
    auto layout = made(device.create_pipeline_layout({"skin", {&skin.layout}}), "pipeline layout skin");
    skin.pipeline = made(device.create_compute_pipeline({"skin", &layout, &module, "main"}), "pipeline skin");
    return skin;
  });
}

// The builtin table stores this function's address for each world. Both stages come from the one
// geom module, which works because the "cine geom" module contains the joined world texts.
std::expected<gpu::RenderPipeline, std::string> world_pipeline(const gpu::Device& device, const CineModule& geom,
                                                               const gpu::PipelineLayout& layout,
                                                               const BuiltinWorld& world) {
  // The vertex entry also serves as the pipeline's name. The colour and depth formats must match
  // the pass that draws the world. LessEqual lets a fragment at depth 1.0 pass over a stored depth
  // of 1.0, which Less would reject.
  return create_pipeline(device, {std::string(world.vertex_entry),
                                  &geom,
                                  &layout,
                                  std::string(world.vertex_entry),
                                  std::string(world.fragment_entry),
                                  {},
                                  {{gpu::TextureFormat::Rgba16Float, {}}},
                                  gpu::DepthState{gpu::TextureFormat::Depth32Float, true, gpu::CompareFunction::LessEqual}});
}

}  // namespace render::cine
