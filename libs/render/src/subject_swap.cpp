/*
 * Replaces one subject of the shown slot with another over several frames, driven by swap_step. A
 * new request reaches ask_swap, which starts the point work on a thread and leaves a pending swap;
 * poll_swap collects the answer, waits for the target scene to be ready and starts the swapper.
 * Its ticks then move the spark weights, refit the model at the crossing and ease the face.
 * pending_swap_, swapped_scene_, swap_faces_ and the slot's second_sparks carry this between
 * frames, until the swap ends, is reset or is carried over to another scene.
 */
#include <cstdio>
#include <fmt/format.h>
#include <variant>

#include "base/log.hpp"
#include "core/subject.hpp"
#include "render/detail/cine/frame_fills.hpp"
#include "render/detail/cine/state.hpp"
#include "render/detail/creation.hpp"
#include "render/detail/model_key.hpp"
#include "render/detail/renderer_core.hpp"

namespace render {
namespace {

namespace scene = core::scene;
using subjects::SwapMorph;
using subjects::TickState;

// The face look of element `index` of `of`, when that element is a model with one.
std::optional<scene::FaceLook> face_at(const scene::Scene& of, std::optional<std::size_t> index) {
  if (!index || *index >= of.elements.size()) return std::nullopt;
  const auto* model = std::get_if<scene::Model>(&of.elements[*index]);
  if (model == nullptr || !model->face) return std::nullopt;
  return *model->face;
}

// The morph particles on, with the two weights at the swap's progress.
void run_morph(cine::SecondSparks& morph, float progress) {
  const std::array<float, 2> weights = subjects::morph_weights(progress);
  morph.enabled = true;
  morph.value = weights[0];
  morph.strength = weights[1];
}

}  // namespace

void RendererCore::ask_swap(const scene::Scene& on_screen, const std::filesystem::path& dir, const std::string& target) {
  const auto from = services_.subject_points(on_screen, dir, swapper_.current);
  auto to_scene = services_.scene_with(on_screen, target);
  const auto to = services_.subject_points(on_screen, dir, target);
  // scene_with can fail or succeed with no scene, so both layers are tested. Any missing piece
  // refuses the swap, and the queued name is cleared with it.
  if (!to_scene || !*to_scene || !from || !to) {
    base::log_error(
        fmt::format("swap: {} refused: {}", target, to_scene ? std::string("no model") : to_scene.error()));
    swapper_.queued.reset();
    return;
  }
  auto receiver = subjects::spawn_points(morph_threads_, point_cache_, *from, *to);
  // The points start out empty and are filled in by poll_swap. A swap that was still pending is
  // replaced, along with its receiver.
  pending_swap_ = subjects::PendingSwap{std::move(receiver), std::move(**to_scene), std::nullopt};
}

std::array<float, 4> RendererCore::head_frame(const scene::Scene& to_scene, std::optional<std::size_t> index,
                                          const std::filesystem::path& dir) const {
  if (!index || *index >= to_scene.elements.size()) return {0, 0, 0, 1};
  const auto* model = std::get_if<scene::Model>(&to_scene.elements[*index]);
  if (model == nullptr) return {0, 0, 0, 1};
  const std::string key = model_key(dir, *model);
  std::optional<models::Placement> placement;
  if (const auto cached = model_cache_.find(path_form(key)); cached != model_cache_.end()) {
    const std::size_t slot = cached->second.slot;
    if (slot < meshes_.size() && meshes_[slot]) placement = meshes_[slot]->placement;
  }
  // Written as a negated comparison so that a NaN scale is refused as well as zero and negative
  // ones; the reciprocal below needs a positive scale.
  if (!placement || !(placement->scale > 0.0f)) placement = preload_.placement(key);
  if (!placement || !(placement->scale > 0.0f)) return {0, 0, 0, 1};
  // A head point goes into the posed model as (point - centre) * w.
  return {placement->center[0], placement->center[1], placement->center[2], 1.0f / placement->scale};
}

void RendererCore::poll_swap(const gpu::Gpu& gpu, const core::features::MusicFrame& frame, SceneSlot& slot) {
  // The pending swap is taken out of the member, and each return that still has to wait puts it
  // back. Call only when pending_swap_ and slot.source are set.
  subjects::PendingSwap pending = std::move(*pending_swap_);
  pending_swap_.reset();
  if (!pending.points) {
    // Read before the value: the thread sends its answer, then ends, so an end
    // seen first means its answer is already there to take. Read after, an end
    // between the two reads would drop an answer that came.
    const bool ended = pending.receiver->closed();
    if (auto received = pending.receiver->try_recv()) {
      if (*received) {
        pending.points = std::move(**received);
      } else {
        base::log_error(fmt::format("swap: no morph points: {}", received->error()));
        // An empty morph counts as an answer: the swap goes on without sparks instead of being
        // dropped.
        pending.points = SwapMorph{};
      }
    } else if (ended) {
      pending.points = SwapMorph{};  // the thread ended without an answer
    } else {
      pending_swap_ = std::move(pending);
      return;
    }
  }
  // Points that have arrived stay in the pending swap while the scene loads, so the receiver isn't
  // asked again.
  if (!scene_ready(pending.scene, slot.source->dir)) {
    pending_swap_ = std::move(pending);
    return;
  }
  const scene::Scene& on_screen = *slot.source->scene;
  const auto index = services_.subject_slot(pending.scene);
  auto from_scene = services_.scene_with(on_screen, swapper_.current);
  const auto outgoing = from_scene && *from_scene ? face_at(**from_scene, index) : std::nullopt;
  const auto incoming = face_at(pending.scene, index);
  swap_faces_.reset();
  // The face is eased only when both the outgoing and the incoming model have a look.
  if (outgoing && incoming) swap_faces_.emplace(*outgoing, *incoming);
  const std::array<float, 4> frame_of_head = head_frame(pending.scene, index, slot.source->dir);
  if (slot.cine && !pending.points->points.empty()) {
    slot.cine->state->second_sparks = cine::SecondSparks{
        .system = detail::made(
            classic::create_intro_pipeline(gpu.device, pending.points->points, pending.points->to_frame, "vs_pt")),
        .vector = frame_of_head,
        .start_frame = pending.points->from_frame};
  }
  // The swap counts from this frame's beat, not from the request, so waiting for points and models
  // takes nothing off its length.
  swapper_.start(frame.beat, subjects::swap_bars(on_screen.subjects, swapper_.queued.value_or(""), swapper_.current));
  // Moved last, because the face and head frame above still read the pending scene.
  swapped_scene_ = std::move(pending.scene);
}

void RendererCore::swap_step(const gpu::Gpu& gpu, const core::features::MusicFrame& frame) {
  SceneSlot& slot = slots_[shown_];
  std::optional<subjects::SubjectRequest> request;
  const std::optional<subjects::SubjectRequest>* asked = slot.cine ? &slot.cine->state->swap.request : nullptr;
  // A request can stand in the state for many frames; the comparison with last_request_ lets it
  // act once.
  if (slot.source && asked && *asked && *asked != last_request_) {
    request = *asked;
    last_request_ = request;
  }
  // A swap that is queued or active is still stepped when the scene on screen lists no subjects.
  if (!slot.source || (slot.source->scene->subjects.empty() && !swapper_.queued && !swapper_.active)) return;
  // Holding the pointer keeps the scene alive for the references passed on to ask and ask_swap.
  const std::shared_ptr<const scene::Scene> on_screen = slot.source->scene;
  if (auto target = swapper_.ask(on_screen->subjects, request)) ask_swap(*on_screen, slot.source->dir, *target);
  if (pending_swap_) poll_swap(gpu, frame, slot);

  // Comes after poll_swap, so a swap started in this frame also gets its first tick in it.
  const subjects::Tick tick = swapper_.tick(frame.beat);
  if (tick.state == TickState::NotRunning) return;
  // The morph lives with the cinematic frame that draws it; a slot without one has none.
  std::optional<cine::SecondSparks>* morph = slot.cine ? &slot.cine->state->second_sparks : nullptr;
  if (tick.state == TickState::Crossing && swapped_scene_) {
    const scene::Scene variant = *swapped_scene_;
    if (morph && *morph) {
      // The sparks start from the face as the last frame saw it, when one is tracked.
      const cine::CineState& state = *slot.cine->state;
      const std::optional<cine::FaceBlock> anchor =
          slot.cine_scene ? cine::face_block(state.view.previous_camera, slot.cine_scene->sparks_face, state.elems,
                                                slot.cine_scene->sparks_vector)
                          : std::nullopt;
      (*morph)->override_on = anchor.has_value();
      // With no anchor the override is off and the old block is left in place.
      if (anchor) (*morph)->override_block = *anchor;
      run_morph(**morph, tick.progress);
    }
    // A failed refit is logged and the swap still runs to its end.
    if (auto refit = refit_subject_model(gpu, variant, slot.source->dir); !refit) {
      base::log_error(fmt::format("swap: {}", refit.error()));
    }
  }
  ease_subject_face(slot, tick.progress);
  // The tick that ends the swap finds active already empty. Its progress has been used for the
  // face just above, so the looks can be dropped only here.
  if (swapper_.active) {
    if (morph && *morph) run_morph(**morph, tick.progress);
  } else {
    if (morph) morph->reset();
    swapped_scene_.reset();
    swap_faces_.reset();
  }
}

// Blends between the two stored looks, not from the last frame's face, so errors don't add up. The
// scene is copied and the pointer exchanged, which leaves other holders of the old scene with an
// unchanged one.
void RendererCore::ease_subject_face(SceneSlot& slot, float progress) {
  if (!slot.source || !swap_faces_) return;
  const auto index = services_.subject_slot(*slot.source->scene);
  if (!index || *index >= slot.source->scene->elements.size()) return;
  if (!std::holds_alternative<scene::Model>(slot.source->scene->elements[*index])) return;
  auto eased = std::make_shared<scene::Scene>(*slot.source->scene);
  std::get<scene::Model>(eased->elements[*index]).face =
      services_.ease_face(swap_faces_->first, swap_faces_->second, progress);
  slot.source->scene = std::move(eased);
}

// Leaves swapper_.current alone: the swap in progress is forgotten, not which subject is on
// screen.
void RendererCore::reset_swap() {
  swapper_.active.reset();
  swapper_.queued.reset();
  pending_swap_.reset();
  swapped_scene_.reset();
  swap_faces_.reset();
  if (SceneSlot& slot = slots_[shown_]; slot.cine) slot.cine->state->second_sparks.reset();
}

void RendererCore::carry_swap_over(const gpu::Gpu& gpu, const scene::Scene& scene, const std::filesystem::path& dir) {
  const std::optional<std::string> name = swapper_.active ? std::optional(swapper_.active->target) : swapper_.queued;
  // With no swap under way this is a successful but empty result, which leads to the reset below.
  auto variant = name ? services_.scene_with(scene, *name) : std::expected<std::optional<scene::Scene>, std::string>();
  if (name && variant && *variant) {
    // An active swap gets its target scene rebuilt from the new scene; a pending one has it
    // replaced and keeps its points. A name that is only queued stays queued.
    if (swapper_.active) {
      swapped_scene_ = std::move(**variant);
    } else if (pending_swap_) {
      pending_swap_->scene = std::move(**variant);
    }
  } else {
    reset_swap();
  }
  // Set to "back" first, so every early return below leaves that name; the old one is restored
  // only once its model has been refitted into the new scene.
  const std::string old = std::exchange(swapper_.current, "back");
  if (core::subject::is_base(old)) return;
  auto kept = services_.scene_with(scene, old);
  if (!kept) {
    base::log_error(fmt::format("swap: {} not kept: {}", old, kept.error()));
    return;
  }
  // The new scene has no variant for the old subject, which is no error, so nothing is logged.
  if (!*kept) return;
  if (auto refit = refit_subject_model(gpu, **kept, dir); !refit) {
    base::log_error(fmt::format("swap: {} not kept: {}", old, refit.error()));
    return;
  }
  swapper_.current = old;
}

}  // namespace render
