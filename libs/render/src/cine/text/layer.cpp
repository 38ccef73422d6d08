/*
 * Shows one text at a time: it picks a cue, fetches the word's mesh from a worker, uploads it, and
 * writes per-letter rows and a uniform for the current moment. A cue given through set takes
 * precedence over the one that follows the scene. Update must run before the drawing calls of a
 * frame, since they read the counts, bind group and ready flag it leaves behind. The flag drops at
 * the start of update and rises only at its end, so a frame with no cue, no mesh yet or a failed
 * write draws no text.
 */
#include "render/detail/cine/text/layer.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "render/detail/cine/text/site_text.hpp"
#include "render/detail/creation.hpp"

namespace render::cine::text {
namespace {

using detail::made;
using gpu::BufferUsageBit;
using gpu::ShaderStageBit;

constexpr std::uint64_t kVertexBytes = 1'048'576;
constexpr std::uint64_t kSampleBytes = sizeof(render_text::mesh::Sample);
// Mixed into the scene's seed before hashing, so the letters do not get the plain hash of that
// seed.
constexpr std::uint64_t kSceneSeedTag = 0x7e4700000000ull;

// Visible to all three stages because one bind group serves both the geometry pipeline and the
// particle compute pipeline.
gpu::BindGroupLayoutEntry buffer_entry(std::uint32_t binding, gpu::BufferBindingType type) {
  return {binding, ShaderStageBit::Vertex | ShaderStageBit::Fragment | ShaderStageBit::Compute,
          gpu::BufferBindingLayout{type, false, 0}};
}

// The record as the scene cue compares it: every field, floats as numbers.
bool same_record(const core::text::Text& a, const core::text::Text& b) { return a == b; }

// The first text in element order wins and later ones are ignored. The pointer refers into the
// scene and is valid only as long as its elements stay put.
const core::text::Text* first_text(const core::scene::Scene& scene) {
  for (const core::scene::Element& element : scene.elements)
    if (const auto* text = std::get_if<core::text::Text>(&element)) return text;
  return nullptr;
}

template <typename T>
std::span<const std::byte> bytes_of(const std::vector<T>& items) {
  return std::as_bytes(std::span(items));
}

}  // namespace

std::expected<TextLayer, std::string> TextLayer::create(const gpu::Device& device) {
  return create(device, render_text::mesh::Worker::spawn());
}

std::expected<TextLayer, std::string> TextLayer::create(const gpu::Device& device, render_text::mesh::Worker worker) {
  return detail::guarded([&] {
    auto layout = made(device.create_bind_group_layout(
                           {"text",
                            {buffer_entry(0, gpu::BufferBindingType::Uniform),
                             buffer_entry(1, gpu::BufferBindingType::ReadOnlyStorage)}}),
                       "text bind group layout");
    auto uniform = made(device.create_buffer({"text uniform", sizeof(TextU), BufferUsageBit::Uniform | BufferUsageBit::CopyDst}),
                        "text uniform");
    auto vertices = made(GrowBuffer::create(device, "text vertices", kVertexBytes, BufferUsageBit::Vertex));
    // One buffer holds two regions: letter rows in the first kRowsBytes, mesh samples after them.
    // Rows change with each update, while samples change only with the mesh.
    auto data = made(GrowBuffer::create(device, "text data", kRowsBytes + kVertexBytes, BufferUsageBit::Storage));
    return TextLayer(std::move(worker), std::move(layout), std::move(uniform), std::move(vertices), std::move(data));
  });
}

TextLayer::TextLayer(render_text::mesh::Worker worker, gpu::BindGroupLayout layout, gpu::Buffer uniform,
                     GrowBuffer vertices, GrowBuffer data)
    : worker_(std::move(worker)),
      layout_(std::move(layout)),
      uniform_buffer_(std::move(uniform)),
      vertices_(std::move(vertices)),
      data_(std::move(data)) {
  // Room for a full set of rows up front, so words of up to kGlyphRows letters cause no allocation
  // per frame.
  poses_.reserve(kGlyphRows);
  rows_.reserve(kGlyphRows);
}

// The moves and the destructor are defined here, where SiteState is a complete type, as destroying
// it through site_ requires.
TextLayer::TextLayer(TextLayer&&) noexcept = default;
TextLayer& TextLayer::operator=(TextLayer&&) noexcept = default;
TextLayer::~TextLayer() = default;

// An empty cue removes the own one, which lets the scene's cue show again. The poll has to come
// before the move, which empties the cue it reads; its result is dropped, as update polls again.
void TextLayer::set(std::optional<core::text::TextCue> cue, std::uint64_t seed) {
  if (!cue) {
    own_.reset();
    return;
  }
  (void)render_text::mesh::poll_text_meshes(worker_, cue->text);
  own_ = SeededCue{std::move(*cue), seed};
}

// Covers the given records and the own cue, but not the scene's cue: a caller that needs the
// scene's text must pass its record.
void TextLayer::wait(std::span<const core::text::Text> records) {
  for (const core::text::Text& record : records) (void)render_text::mesh::wait_text_meshes(worker_, record);
  if (own_) (void)render_text::mesh::wait_text_meshes(worker_, own_->cue.text);
}

void TextLayer::prepare(std::span<const core::text::Text> records) {
  for (const core::text::Text& record : records) (void)render_text::mesh::poll_text_meshes(worker_, record);
}

// Losing the scene or its text drops the cue, so the same text coming back later counts as new.
void TextLayer::follow_scene(const core::scene::Scene* scene) {
  const core::text::Text* element = scene ? first_text(*scene) : nullptr;
  if (!element) {
    scene_cue_.reset();
    return;
  }
  // An unchanged record keeps its cue, seed and start: a new scene seed alone
  // does not reshuffle the letters.
  if (scene_cue_ && same_record(scene_cue_->cue.text, *element)) return;
  std::uint64_t state = scene->seed ^ kSceneSeedTag;
  const std::uint64_t seed = render_text::mesh::splitmix64(state);
  scene_cue_ = SeededCue{core::text::TextCue{*element, std::nullopt, element->from}, seed};
}

// An own cue blocks the scene's even while its clock yields nothing; there is no fallback between
// them. The result points into this layer, so it must be used before set or follow_scene replaces
// the cue.
std::optional<ShownCue> TextLayer::shown(float bar) const {
  const SeededCue* cue = own_ ? &*own_ : scene_cue_ ? &*scene_cue_ : nullptr;
  if (!cue) return std::nullopt;
  const auto clock = cue->cue.clock(bar);
  if (!clock) return std::nullopt;
  return ShownCue{cue, *clock};
}

std::expected<void, std::string> TextLayer::upload(const gpu::Gpu& gpu, const render_text::mesh::WordMesh& mesh) {
  // Meshes are recognised by key, so a word that stays on screen is uploaded once.
  if (uploaded_ && *uploaded_ == mesh.key) return {};
  return detail::guarded([&] {
    made(ensure_buffer_capacity(vertices_, gpu.device, sizeof(render_text::mesh::TVertex) * mesh.vertices.size()));
    // Counting at least one sample keeps the sample region from being empty for a mesh that has
    // none.
    const std::uint64_t samples = std::max<std::uint64_t>(mesh.samples.size(), 1);
    // A true result means the buffer was replaced, and the bind group still refers to the old one.
    // Dropping it makes update build another. The vertex buffer needs no such step because it is
    // bound afresh at each draw.
    if (made(ensure_buffer_capacity(data_, gpu.device, kRowsBytes + kSampleBytes * samples))) group_.reset();
    if (!mesh.vertices.empty())
      made(gpu.queue.write_buffer(vertices_.buffer, 0, bytes_of(mesh.vertices)), "text vertices");
    if (!mesh.samples.empty())
      made(gpu.queue.write_buffer(data_.buffer, kRowsBytes, bytes_of(mesh.samples)), "text data");
    // Recorded after both writes, so a mesh whose upload failed is tried again on the next update.
    uploaded_ = mesh.key;
  });
}

std::expected<void, std::string> TextLayer::update(const gpu::Gpu& gpu, const CineLayouts* layouts,
                                                   const core::features::MusicFrame& music,
                                                   std::optional<std::span<const std::string>> palette,
                                                   const core::scene::Scene* scene) {
  ready_ = false;
  // Runs even while an own cue is showing, so the scene's cue stays current underneath it.
  follow_scene(scene);
  const auto now = shown(music.bar);
  if (!now) return {};
  const SeededCue& cue = *now->cue;
  const core::text::Text& record = cue.cue.text;
  render_text::mesh::SharedWordMesh mesh = render_text::mesh::poll_text_meshes(worker_, record);
  // The mesh is not available yet: this is no error, the text merely stays hidden until a later
  // update finds it.
  if (!mesh) return {};
  return detail::guarded([&] {
    // Without layouts the geometry and particle pipelines are not built here, yet draw_site can
    // still work, as it brings its own pipeline.
    if (layouts) made(build_pipelines(gpu.device, *layouts));
    made(upload(gpu, *mesh));
    // Must follow upload, which may have dropped the group.
    if (!group_)
      group_ = made(gpu.device.create_bind_group({"text",
                                                  &layout_,
                                                  {{0, gpu::BufferBinding{&uniform_buffer_}},
                                                   {1, gpu::BufferBinding{&data_.buffer}}}}),
                    "text bind group");

    const WordPose word = letter_poses(poses_, cue, now->clock, music, mesh->letters, mesh->width);
    rows_.clear();
    // Stops at kGlyphRows because the samples begin right after the row region; letters beyond
    // that get no row.
    for (std::size_t i = 0; i < poses_.size() && i < mesh->letters.size() && i < kGlyphRows; ++i)
      rows_.push_back(glyph_row(poses_[i], mesh->letters[i], record.glow));
    if (!rows_.empty()) made(gpu.queue.write_buffer(data_.buffer, 0, bytes_of(rows_)), "text rows");

    const auto main = resolve_text_colour(palette, scene, record.color);
    const auto accent = resolve_text_colour(palette, scene, record.color2);
    uniform_ = text_uniform(record, *mesh, main, accent, cue.seed, word);
    made(gpu.queue.write_buffer(uniform_buffer_, 0, std::as_bytes(std::span(&uniform_, 1))), "text uniform");

    // One letter above the threshold is enough to run all samples of the mesh; if none is, the
    // count is zero.
    const bool shows_particles =
        std::ranges::any_of(rows_, [](const GlyphU& row) { return row.b[0] > 0.001f; });
    particle_count_ = shows_particles ? static_cast<std::uint32_t>(mesh->samples.size()) : 0;
    vertex_count_ = static_cast<std::uint32_t>(mesh->vertices.size());
    visibility_ = word.visibility;
    mesh_ = std::move(mesh);
    ready_ = true;
  });
}

// Builds once: after a success, later calls return at once and ignore the layouts passed in. A
// failure leaves pipelines_ empty, so the next update tries again.
std::expected<void, std::string> TextLayer::build_pipelines(const gpu::Device& device, const CineLayouts& layouts) {
  if (pipelines_) return {};
  auto built = text_pipelines(device, layouts, layout_);
  if (!built) return std::unexpected(std::move(built.error()));
  pipelines_ = std::move(*built);
  return {};
}

// Binds only group 2. The pipeline's layout also has frame and geometry groups at 0 and 1, which
// the caller must have set on the pass.
void TextLayer::draw_text_geometry(gpu::RenderPassEncoder& pass) const {
  if (!ready_ || !pipelines_ || !group_ || vertex_count_ == 0) return;
  pass.set_pipeline(pipelines_->geom);
  pass.set_bind_group(2, *group_);
  pass.set_vertex_buffer(0, vertices_.buffer);
  pass.draw(vertex_count_);
}

// Check the ready flag before the count: after an update that showed nothing, the count is still
// that of an earlier frame. The pointers refer into this layer and are null until their objects
// exist.
TextParticles TextLayer::particles() const {
  return {ready_, particle_count_, pipelines_ ? &pipelines_->particles : nullptr, group_ ? &*group_ : nullptr};
}

// Can be called ahead of time, so that the first draw_site does not have to create the pipeline.
std::expected<void, std::string> TextLayer::prepare_site(const gpu::Device& device) {
  if (site_) return {};
  auto site = SiteState::create(device, layout_);
  if (!site) return std::unexpected(std::move(site.error()));
  site_ = std::make_unique<SiteState>(std::move(*site));
  return {};
}

std::expected<void, std::string> TextLayer::draw_site(const gpu::Device& device, const gpu::Queue& queue,
                                                      gpu::CommandEncoder& encoder, std::span<const float> globals,
                                                      std::uint32_t width, std::uint32_t height,
                                                      const gpu::TextureView& colour, const gpu::TextureView& aux) {
  if (!ready_ || !group_) return {};
  // site_frame_uniform reads the values without bounds checks, so a short span has to be refused
  // here.
  if (globals.size() < site_global::kRead)
    return std::unexpected(fmt::format("site text: {} site values, at least {} needed", globals.size(),
                                       site_global::kRead));
  return detail::guarded([&] {
    made(prepare_site(device));
    const Frame frame = site_frame_uniform(globals, width, height);
    made(queue.write_buffer(site_->frame, 0, std::as_bytes(std::span(&frame, 1))), "site text frame");
    if (vertex_count_ == 0) return;
    const gpu::TextureView& depth = *made(site_->depth_view(device, width, height));
    // Both colour targets are loaded, so the letters go on top of what is there. Depth is the
    // layer's own, cleared to 1 and discarded afterwards: letters hide each other but are not
    // hidden by the site's geometry. Width and height must match colour and aux, as attachments of
    // one pass share a size.
    auto pass = encoder.begin_render_pass(
        {"site text",
         {{&colour, nullptr, gpu::LoadOp::Load, gpu::StoreOp::Store, {}},
          {&aux, nullptr, gpu::LoadOp::Load, gpu::StoreOp::Store, {}}},
         gpu::RenderPassDepthAttachment{&depth, gpu::LoadOp::Clear, gpu::StoreOp::Discard, 1.0f, false}});
    pass.set_pipeline(site_->pipeline);
    pass.set_bind_group(0, site_->frame_group);
    pass.set_bind_group(1, site_->empty_group);
    pass.set_bind_group(2, *group_);
    pass.set_vertex_buffer(0, vertices_.buffer);
    pass.draw(vertex_count_);
    pass.end();
  });
}

}  // namespace render::cine::text
