#pragma once
// `RendererCore`: the stage's 3-D renderer behind the public `Renderer`. It
// keeps two scene slots so that a new scene can be crossfaded in over the one
// on screen, the pipelines and meshes they share, and the pass timing;
// `render` draws one frame of it into the caller's view with one command
// encoder and one submission. Used from one thread only. A GPU object that
// cannot be made comes back as the error of the call that needed it.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <span>
#include <vector>

#include "base/clock.hpp"
#include "base/thread_keeper.hpp"
#include "core/music_frame.hpp"
#include "core/text.hpp"
#include "gpu/gpu.hpp"
#include "render/detail/cine/dancers/dancers.hpp"
#include "render/detail/cine/drive/show_director.hpp"
#include "render/detail/cine/elements/emit_rows.hpp"
#include "render/detail/cine/elements/mesh_samples.hpp"
#include "render/detail/cine/pipelines.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/resources.hpp"
#include "render/detail/cine/text/layer.hpp"
#include "render/detail/cine_pipeline_share.hpp"
#include "render/detail/classic/buffers.hpp"
#include "render/detail/classic/pipelines.hpp"
#include "render/detail/classic/post_chain.hpp"
#include "render/detail/clip_layers.hpp"
#include "render/detail/frame/instances.hpp"
#include "render/detail/frame/prep.hpp"
#include "render/detail/lyrics/lyrics.hpp"
#include "render/detail/models/model_load.hpp"
#include "render/detail/models/upload.hpp"
#include "render/detail/preload.hpp"
#include "render/detail/scene_fade.hpp"
#include "render/detail/scene_services.hpp"
#include "render/detail/subjects.hpp"
#include "render/frame_timing.hpp"
#include "render/renderer.hpp"

namespace render {

struct SceneSlot {
  classic::SceneBuffers buffers;  // frame, particles, post and instance buffers, and the LDR target
  std::vector<frame::Draw> draws;
  std::vector<ParticleU> particle_list;
  std::optional<frame::PreparedScene> prep;
  std::optional<classic::PostChain> post;
  std::vector<ClipState> clips;
  std::uint32_t accum_parity = 0;  // which accumulation image the next frame writes
  bool has_history = false;        // the accumulation images hold a previous frame
  // A cinematic scene's folder, model entries and scene, for re-fitting its models.
  struct Source {
    std::filesystem::path dir;
    CineModelEntries entries;
    std::shared_ptr<const core::scene::Scene> scene;
  };
  std::optional<Source> source;
  // The buffers of the cinematic path, made for the first cinematic scene
  // the slot shows and kept while the slot exists.
  std::optional<cine::CineResources> cine;
  std::optional<cine::prep::CineScene> cine_scene;  // the scene's cinematic elements, built when it is set

  bool shows_classic() const { return prep && prep->any; }
  // A prepared cinematic scene with the buffers to draw it.
  bool shows_cinematic() const { return cine && cine_scene; }
  // A scene of its own to draw.
  bool shows_scene() const { return shows_classic() || shows_cinematic(); }
  bool occupied() const { return shows_scene() || !clips.empty(); }
};

// One uploaded model of the cache.
struct CachedModel {
  std::optional<models::Stamp> stamp;  // of the file when it was loaded
  std::size_t slot = 0;                // in the mesh table
  std::uint64_t bytes = 0;
  std::uint64_t last_used = 0;         // the scene generation that last used it
};

class RendererCore {
 public:
  static constexpr std::uint64_t kCacheBudget = 536'870'912;

  // A renderer of `width` x `height` (0 reads as 1) whose cinematic
  // pipelines, once needed, are built from `cine_sources`.
  static std::expected<RendererCore, std::string> create(const gpu::Gpu& gpu, std::uint32_t width,
                                                         std::uint32_t height, const RenderOptions& options,
                                                         cine::CineSources cine_sources = cine::CineSources::builtin());

  // Recreates the LDR targets, post chains and output groups for a new size;
  // nothing when the size is unchanged. On an error nothing has changed.
  std::expected<void, std::string> resize(const gpu::Gpu& gpu, std::uint32_t width, std::uint32_t height);
  // Draws one frame into `target` (a view at the renderer's size) and submits it.
  std::expected<void, std::string> render(const gpu::Gpu& gpu, const core::features::MusicFrame& frame,
                                          const gpu::TextureView& target);

  // Replaces the stage's text cue (none clears it); the layer is made on first need.
  void set_text(const gpu::Gpu& gpu, std::optional<core::text::TextCue> cue);
  // Returns once the word meshes of `texts` and of the text set now shown are built.
  void wait_text(const gpu::Gpu& gpu, std::span<const core::text::Text> texts);
  // Makes the text layer when there is none; false when it cannot be made,
  // which the next frame reports. Each call tries again.
  bool ensure_text_layer(const gpu::Gpu& gpu);
  // Turns the GPU pass timing on or off; nothing when it already is.
  std::expected<void, std::string> set_cine_timing(const gpu::Gpu& gpu, bool on);
  CineTiming* cine_timing() { return timing_ ? &*timing_ : nullptr; }

  // The cinematic pipeline set: built on the first call, the same set after.
  std::expected<const cine::CinePipelines*, std::string> ensure_cine_pipelines(const gpu::Gpu& gpu);
  bool has_cine_pipelines() const { return cine_pipelines_ != nullptr; }
  // The cinematic quality level (1 at creation), clamped to 0.25..1 when a frame uses it.
  void set_cine_level(float level) { cine_level_ = level; }
  float cine_level() const { return cine_level_; }

  // Loads everything `scene` needs (paths joined to `dir`), fills a slot and
  // puts it on screen: with a crossfade of `seconds` when above 0 and a scene
  // is showing, else at once. A model or clip that cannot be loaded returns
  // its message with both slots as they were; a cinematic scene whose effects
  // fail to build returns the message with the slot already switched.
  std::expected<void, std::string> set_scene(const gpu::Gpu& gpu, const core::scene::Scene& scene,
                                             const std::filesystem::path& dir, float seconds);
  // No fade, both slots empty.
  void clear_scenes();
  // Re-fits the model entry of the cinematic scene on screen to the subject
  // model of `subject_scene` and rebuilds its effects.
  std::expected<void, std::string> refit_subject_model(const gpu::Gpu& gpu,
                                                       const core::scene::Scene& subject_scene,
                                                       const std::filesystem::path& dir);
  // Sets each scene and draws it offscreen once in each slot, then empties
  // both slots, so its first frame on screen does not wait for pipelines or
  // uploads. Returns the first failure as "{scene name}: {message}".
  std::expected<void, std::string> prewarm(const gpu::Gpu& gpu, std::span<const core::scene::Scene> scenes,
                                           const std::filesystem::path& dir);
  // Creates the output pipelines the frame composition will ask for when
  // writing into views of `format`.
  std::expected<void, std::string> prewarm_pipes(const gpu::Gpu& gpu, gpu::TextureFormat format);

  // The mesh-table slot of the model `key` names, loading and uploading it
  // unless the cache holds it for an unchanged file.
  std::expected<std::size_t, std::string> load_model_cached(const gpu::Gpu& gpu, std::string_view key);
  // Whether the cache holds `key` and its file is unchanged (or unreadable now).
  bool model_is_fresh(std::string_view key) const;
  // Stores an uploaded mesh under `key`; an earlier entry stays as "{key}#stale{slot}".
  std::size_t install_mesh(std::string_view key, models::MeshGpu mesh, std::optional<models::Stamp> stamp);
  // The mesh-table slot of `key` when the cache holds it fresh, marked as used by this scene.
  std::optional<std::size_t> use_cached(std::string_view key);
  void add_scene_file(std::string path) { scene_files_.push_back(std::move(path)); }

  // Whether every model and piece `scene` needs is in memory (loaded, or a
  // load's result or message waiting); starts one loader thread for each
  // that is neither loaded nor loading. Never waits.
  bool scene_ready(const core::scene::Scene& scene, const std::filesystem::path& dir);
  Preload& preload() { return preload_; }

  // The folder the stage's assets are installed in: searches for shared
  // files (the dancers' cast) go no higher. None known: no such limit.
  void set_assets_folder(std::filesystem::path folder) { assets_folder_ = std::move(folder); }
  const std::filesystem::path& assets_folder() const { return assets_folder_; }
  // Loads the stage dancers and their dance from the character assets
  // above `dir` (up to the assets folder), once per renderer; a failure is
  // reported on standard error and never retried.
  void prepare_dancers(const gpu::Gpu& gpu, const std::filesystem::path& dir);
  // Replaces the dancers (dropping their dance); on failure they stay as they were.
  std::expected<void, std::string> load_dancers(const gpu::Gpu& gpu, std::span<const std::filesystem::path> heroes);
  const std::optional<cine::dancers::Dancers>& dancers() const { return dancers_; }
  const std::optional<cine::dancers::StageDance>& stage_dance() const { return stage_dance_; }
  bool dancers_failed() const { return dancers_failed_; }

  subjects::Swapper& swapper() { return swapper_; }
  subjects::PointCache& point_cache() { return *point_cache_; }
  const std::optional<subjects::PendingSwap>& pending_swap() const { return pending_swap_; }
  const std::optional<core::scene::Scene>& swapped_scene() const { return swapped_scene_; }

  // Empties a slot's scene, clips and cinematic source; its GPU objects stay for reuse.
  void clear_slot(std::uint32_t slot);

  SceneServices& services() { return services_; }
  // The warnings the renderer's loads and builds have told, each once.
  const OnceLog& once_log() const { return once_log_; }
  void set_cache_budget(std::uint64_t bytes) { cache_budget_ = bytes; }
  const std::map<std::string, CachedModel>& model_cache() const { return model_cache_; }
  const std::vector<std::string>& scene_files() const { return scene_files_; }
  std::uint64_t generation() const { return generation_; }
  bool has_floor() const { return has_floor_; }

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  std::uint32_t scale() const { return scale_; }
  float density() const { return density_; }
  std::uint32_t shown() const { return shown_; }
  SceneSlot& slot(std::uint32_t index) { return slots_[index]; }
  const SceneFade& fade() const { return fade_; }
  // The show director's record, which every scene's frame reads.
  cine::drive::ShowDirector& director() { return director_; }
  std::vector<std::optional<models::MeshGpu>>& meshes() { return meshes_; }
  classic::ScenePipelines& pipelines() { return pipelines_; }
  const std::optional<cine::text::TextLayer>& text_layer() const { return text_; }
  // The lyric band drawn over each frame while it is here; empty at creation.
  std::optional<lyrics::Lyrics>& lyrics() { return lyrics_; }

 private:
  RendererCore() = default;
  // The output stage's bind groups over the two slots' LDR images: index = the slot on screen.
  std::array<gpu::BindGroup, 2> present_groups(const gpu::Device& device, const gpu::TextureView& slot0,
                                               const gpu::TextureView& slot1) const;
  // The frame's steps throw `detail::CreationFailed` for a GPU object they
  // cannot make or write; `render` returns it as its error.
  void frame_body(const gpu::Gpu& gpu, const core::features::MusicFrame& frame, gpu::CommandEncoder& encoder,
                  const gpu::TextureView& target);
  void slot_frame(const gpu::Gpu& gpu, gpu::CommandEncoder& encoder, std::uint32_t index,
                  const core::features::MusicFrame& frame);
  // The frame's text layer step: the stage's cue or the scene's text element.
  void update_text(const gpu::Gpu& gpu, const core::features::MusicFrame& frame);
  struct ModelPieces {
    std::vector<LoadedGearPiece> face_gear;
    ElementPieces elements;
  };
  ModelPieces prepare_model_pieces(const gpu::Gpu& gpu, const std::filesystem::path& dir,
                                   const core::scene::Model& model, std::size_t model_slot);
  std::expected<void, std::string> load_elements(const gpu::Gpu& gpu, const core::scene::Scene& scene,
                                                 const std::filesystem::path& dir,
                                                 std::vector<std::size_t>& model_slots,
                                                 std::vector<ModelPieces>& pieces, std::vector<ClipState>& clips);
  std::expected<void, std::string> set_cinematic(const gpu::Gpu& gpu, const core::scene::Scene& scene,
                                                 const std::filesystem::path& dir,
                                                 std::span<const std::size_t> model_slots,
                                                 std::span<const ModelPieces> pieces, SceneSlot& slot);
  CineModelEntries cine_entries(const core::scene::Scene& scene, std::span<const std::size_t> model_slots,
                                std::span<const ModelPieces> pieces) const;
  void refresh_subject_points(const core::scene::Scene& scene, const std::filesystem::path& dir);
  std::optional<models::Placement> model_placement(std::string_view key) const;
  std::vector<PreloadJob> preload_jobs(const core::scene::Scene& scene, const std::filesystem::path& dir) const;
  // The subject swap, stepped once per frame before the crossfade.
  void swap_step(const gpu::Gpu& gpu, const core::features::MusicFrame& frame);
  void ask_swap(const core::scene::Scene& on_screen, const std::filesystem::path& dir, const std::string& target);
  // Takes the pending swap's morph points, then waits for its assets, then starts it.
  void poll_swap(const gpu::Gpu& gpu, const core::features::MusicFrame& frame, SceneSlot& slot);
  std::array<float, 4> head_frame(const core::scene::Scene& to_scene, std::optional<std::size_t> index,
                                  const std::filesystem::path& dir) const;
  void ease_subject_face(SceneSlot& slot, float progress);
  void reset_swap();
  void carry_swap_over(const gpu::Gpu& gpu, const core::scene::Scene& scene, const std::filesystem::path& dir);
  void evict_models();
  void classic_frame(const gpu::Gpu& gpu, gpu::CommandEncoder& encoder, SceneSlot& slot,
                     const core::features::MusicFrame& frame);
  void cinematic_frame(const gpu::Gpu& gpu, gpu::CommandEncoder& encoder, std::uint32_t index,
                       const core::features::MusicFrame& frame);
  // The face-FX state of the slot on screen, kept in its cinematic state.
  void store_face_fx(const core::features::MusicFrame& frame);

  classic::ScenePipelines pipelines_;
  cine::CineSources cine_sources_;
  std::shared_ptr<CinePipelineShare> cine_share_;   // never null: the renderer's own when it was given none
  std::shared_ptr<const cine::CinePipelines> cine_pipelines_;  // built once, on first need
  float cine_level_ = 1.0f;
  cine::elements::VocalBlock cine_carry_{};  // the vocal values handed to every cinematic frame
  std::vector<std::optional<models::MeshGpu>> meshes_;  // the built-in meshes first, then loaded models
  std::vector<std::size_t> free_meshes_;               // slots emptied by eviction, reused first
  std::map<std::string, CachedModel> model_cache_;     // by key in path form
  std::uint64_t cache_budget_ = kCacheBudget;
  std::uint64_t generation_ = 0;                       // advanced once per scene set
  std::vector<std::string> scene_files_;               // the files the current scene was built from
  bool has_floor_ = false;
  OnceLog once_log_;  // before the services, which warn in it
  SceneServices services_ = default_scene_services(once_log_);
  std::array<SceneSlot, 2> slots_;
  gpu::Buffer present_params_;                 // "present": the output stage's uniform
  std::array<gpu::BindGroup, 2> present_groups_;  // index: the slot on screen, shown as tex_b
  std::optional<CineTiming> timing_;
  std::optional<cine::text::TextLayer> text_;
  std::optional<std::string> text_failed_;  // why the layer could not be made, for the next frame
  std::optional<lyrics::Lyrics> lyrics_;
  SceneFade fade_;
  std::int8_t next_wipe_ = 0;
  std::uint64_t next_wipe_seed_ = 0;
  std::uint32_t shown_ = 0;
  std::uint32_t scale_ = 1;
  float density_ = 1.0f;
  std::shared_ptr<base::Clock> clock_ = base::system_clock();
  cine::drive::ShowDirector director_;  // the director's overrides for the whole show
  bool prewarming_ = false;
  std::uint32_t width_ = 1;
  std::uint32_t height_ = 1;
  Preload preload_;
  std::optional<cine::dancers::Dancers> dancers_;
  std::optional<cine::dancers::StageDance> stage_dance_;
  bool dancers_failed_ = false;
  std::filesystem::path assets_folder_;
  subjects::Swapper swapper_;
  std::shared_ptr<subjects::PointCache> point_cache_ = subjects::make_point_cache();
  // The sampled mesh surfaces of every scene the renderer builds, kept across scene sets.
  std::unique_ptr<cine::elements::SurfaceCaches> surfaces_ = std::make_unique<cine::elements::SurfaceCaches>();
  std::optional<subjects::PendingSwap> pending_swap_;
  std::optional<core::scene::Scene> swapped_scene_;
  std::optional<std::pair<core::scene::FaceLook, core::scene::FaceLook>> swap_faces_;  // outgoing, incoming
  std::optional<subjects::SubjectRequest> last_request_;
  // Threads hold only shared or copied state; the renderer joins them when it is dropped.
  base::ThreadKeeper loader_threads_;   // one per preloaded model or piece
  base::ThreadKeeper morph_threads_;    // one per subject swap
  base::ThreadKeeper refresh_threads_;  // point-cache refreshes
};

// The post uniform of a classic slot frame.
Post post_uniform(const core::scene::Post& settings, const core::features::MusicFrame& frame,
                  std::uint32_t scale, bool has_history, std::uint32_t width, std::uint32_t height);

// The face-FX state byte of the slot on screen, from the active set of each
// face in order (none where a face has no active set): 0 face only, 1 the
// background grid only, 2 both, 255 left to the grid's own schedule.
struct FaceFxLevels {
  std::size_t effect_count = 0;
  float face = 0.0f;
  float grid = 0.0f;
};
std::uint8_t face_fx_state(std::span<const std::optional<FaceFxLevels>> faces);

}  // namespace render
