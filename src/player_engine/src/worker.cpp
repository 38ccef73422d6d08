/*
 * Runs the compose loop of a player: each tick waits for work, takes at most one command, catches
 * up with changed settings, composes at most one frame and presents it to the sink. Commands reach
 * the clip stage or the shot path, while changes in settings, cameras, scene and overlay are
 * noticed by comparing counters and keys kept from earlier ticks. compose() picks the picture
 * source and tells present() and apply_idle() what came of it. last_composed_ is the shared memory
 * of what is already drawn, so whatever alters the picture without a new camera frame must reset
 * it. Within a tick the order matters: refresh comes before composing, presenting before the idle
 * step.
 */
#include "player_engine/loop/worker.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "base/log.hpp"

namespace player_engine {
namespace {

using namespace std::chrono_literals;
using Duration = base::Clock::Duration;
using Instant = base::Clock::Instant;

constexpr Duration kLongestWait = 10ms;
constexpr Duration kLongestClipWait = 100ms;
constexpr Duration kDecodingWait = 2ms;
// An unpaced sink gets a new clip frame only when at least this long has passed since the last
// present; compose_clip() returns nothing before that.
constexpr Duration kUnpacedClipGap{14'667'000};
constexpr Duration kOutroGap{33'000'000};
// compose_on_grid() starts a frame up to this much early and sleeps off the rest: due in 1.5 ms it
// sleeps and composes, due in 3 ms it returns and leaves the time to the next tick.
constexpr Duration kGridSlack = 2ms;
constexpr Duration kKeepAlive = 500ms;
constexpr Duration kJpegInterval = 500ms;
constexpr Duration kCameraSilence = 1s;

// Clamped at zero, so a target already passed gives no wait rather than a negative one.
Duration until(Instant from, Instant to) { return to > from ? to - from : Duration::zero(); }

}  // namespace

namespace {

// Fills an empty pointer in place, so the parts struct and whoever receives the result share one
// object. A plain default passed along would leave p_ holding null for later readers.
template <typename T>
std::shared_ptr<T> or_own(std::shared_ptr<T>& shared) {
  if (!shared) shared = std::make_shared<T>();
  return shared;
}

}  // namespace

// The callbacks given to the clip stage capture this, so the worker must stay at one address while
// the stage lives. camera_has_frame reads main_slot_, which is set only after the stage is made,
// so a stage must not call it from its constructor.
Worker::Worker(WorkerParts parts)
    : p_(std::move(parts)),
      editor_(or_own(p_.draft), or_own(p_.scene_preview), player::scene::ShowOptions{.clock = p_.clock, .feed = or_own(p_.scene_feed)}) {
  ClipStageParts clip_parts{
      .write_state = [this](PlayerState s) { set_state(std::move(s)); },
      .clock = p_.clock,
      .ctl = p_.ctl,
      .camera_has_frame =
          [this] { return main_slot_->with_frame([](const vcam_core::DecodedFrame* f) { return f != nullptr; }); },
      .new_clip = [this](bool needs_key, bool power_clip) {
        p_.composer->update(player::compose::NewClip{.needs_key = needs_key, .may_be_light = power_clip});
      },
      .on_air = p_.neighbours.clip_on_air,
  };
  // Assigned only when given; otherwise the default that ClipStageParts brings stays in place.
  if (p_.no_keys) clip_parts.no_keys = p_.no_keys;
  clips_ = p_.make_clips ? p_.make_clips(std::move(clip_parts)) : std::make_unique<NoClips>(std::move(clip_parts));
  main_slot_ = p_.pool->get(std::nullopt);  // the default camera until the first refresh
  p_.composer->update(player::compose::StingerPlayer{p_.neighbours.stinger_step});
  if (!p_.thumbs) p_.thumbs = std::make_shared<SourceThumbs>();
  tiles_.emplace(p_.pool, p_.ctl, p_.thumbs, &vision::face::os::detector_set_up, or_own(p_.vision_threads));
}

bool Worker::make_thumbs(TileKind kind) { return tiles_->make(kind, p_.composer->tile_drawer(), p_.clock->now()); }

void Worker::follow_tile_demand(Instant now) {
  const TileDemandStep step = tile_demand_.tick(now, *p_.thumbs);
  for (const TileKind kind : {TileKind::Thumbnails, TileKind::Wall}) {
    const auto k = static_cast<std::size_t>(kind);
    // Stop comes before make, so a kind that is asked for both in one step ends up made.
    if (step.stop[k]) tiles_->stop(kind, p_.composer->tile_drawer());
    if (step.make[k]) make_thumbs(kind);
  }
  if (step.drop_snapshots) tiles_->drop_snapshots();
}

// The comparison and the write happen in one access to the shared state. The listener is called
// after that access has returned, and only when the state really changed, so writing the same
// state twice notifies once.
void Worker::set_state(PlayerState state) {
  const bool changed = p_.state->with([&](PlayerState& s) {
    if (s == state) return false;
    s = state;
    return true;
  });
  if (changed && p_.state_listener) p_.state_listener(state);
}

void Worker::run(CmdChannel& commands) {
  // A stop requested before the start skips the loop, but the sink is still set idle and the
  // channel closed below.
  if (!p_.stop.stop_requested()) {
    power_focus_ = p_.ctl->setup()->settings.power_focus;
    const Instant start = p_.clock->now();
    // With all three set to the start, the first frame is due at once, while the keep-alive and
    // camera silence times count from here.
    present_deadline_ = last_presented_ = camera_change_ = start;
    grid_ = FrameGrid{.count = 0, .rate = 60, .start = start};
    while (tick(commands) == TickEnd::Next && !p_.stop.stop_requested()) {
    }
  }
  exit();
  commands.close();
}

void Worker::exit() {
  p_.composer->release_gpu();
  (void)p_.sink->set_idle();
  clips_->drop_now();
}

// One pass of the loop. Exit is returned only when the channel is closed and drained; a stop
// request is checked by run() between ticks.
Worker::TickEnd Worker::tick(CmdChannel& commands) {
  Tick t;
  t.paced = p_.sink->paced();
  t.now = p_.clock->now();
  t.grid_mode = !t.paced && p_.ctl->setup()->settings.output && p_.composer->scene_shown();

  std::optional<ClipDue> due;
  // The due time is asked for before the wait because it bounds it: see longest_wait().
  if (clips_->on_air()) {
    due = clips_->next_due(t.now);
    if (!due) return TickEnd::Next;  // the stage ended the clip after a decode error
  }

  std::optional<Cmd> cmd = commands.try_recv();
  // A queued command skips the wait altogether, so a burst is handled one command per tick without
  // pauses.
  if (!cmd && !commands.closed()) {
    wait_for_work(t, longest_wait(t, due), commands);
    cmd = commands.try_recv();
  }
  if (!cmd && commands.closed()) {
    // A command may have been queued between the last look and the close, so the queue is looked
    // at once more before the loop ends.
    cmd = commands.try_recv();
    if (!cmd) return TickEnd::Exit;
  }

  // Read again because the wait may have taken up to 100 ms; the command, the refresh and the due
  // checks below use this time.
  t.now = p_.clock->now();
  if (cmd) handle(std::move(*cmd), t.now);
  refresh(t.now);

  const std::uint64_t pictures = main_slot_->pictures();
  if (last_counter_ != pictures) {
    last_counter_ = pictures;
    camera_change_ = t.now;
  }

  const std::shared_ptr<const player::setup::CameraSetup> camera_setup = p_.ctl->setup();
  // Layer mode cuts a clip without a fade. This runs after handle(), so a Play taken in this very
  // tick is dropped before it can be composed.
  if (camera_setup->settings.mode == player::setup::Mode::Layer && (clips_->on_air() || clips_->outro())) {
    clips_->drop_now();
    set_state(PlayerState{});
  }
  t.camera_takes_part = camera_setup->wanted();

  t.want_preview = p_.ctl->preview_shown.load() || p_.ctl->bar_shown.load() ||
                   (editor_air(t) && editor_.wants_air(scene_key_, t.now));
  const ClipShares shares = clips_->shares(t.now);
  // The camera path skips a picture it has already composed, so without this reset a blur change
  // would not show until the next camera picture.
  if (shares.blur != shares_.blur) last_composed_ = std::monostate{};  // compose anew
  shares_ = shares;
  t.format = p_.sink->format();
  // An unpaced sink has no frame times to wait for, so it counts as due in every tick.
  t.present_due = !t.paced || t.now >= present_deadline_;
  t.jpeg_due = !jpeg_time_ || p_.clock->since(*jpeg_time_) >= kJpegInterval;

  const Composed composed = compose(t);
  const bool presented = composed != Composed::Nothing;
  if (presented) present(t, composed == Composed::Repeat);
  apply_idle(t, presented);
  // Nothing is pushed while idle, so only this keeps a camera that came up
  // after the studio from staying unopened (and clips from refusing to play).
  if (idle_ && !p_.ctl->sink_open.load()) (void)p_.sink->set_idle();
  // The clock is read anew since composing and presenting took time, and the editor's budget is
  // what is left until the next frame.
  step_editor(p_.clock->now());
  follow_tile_demand(p_.clock->now());

  // The tiles are drawn on the GPU: it stays while they are made.
  if (idle_ && !t.want_preview && !clips_->on_air() && !clips_->outro() && !tile_demand_.active())
    p_.composer->release_gpu();
  return TickEnd::Next;
}

// Picks how long the tick may sleep. On the scene grid it is the time to the next grid step, at
// most 10 ms; otherwise a clip on air decides, then the paced frame time, then the 10 ms limit.
Duration Worker::longest_wait(const Tick& t, const std::optional<ClipDue>& due) const {
  if (t.grid_mode) return std::min(until(t.now, grid_.due()), kLongestWait);
  if (due) {
    switch (due->kind) {
      case ClipDue::Kind::At: {
        // A paced sink can't show the frame before its own frame time, so the later one counts: a
        // frame due in 3 ms with the deadline in 9 ms waits 9 ms. One due in 250 ms is cut to 100
        // ms, and the next tick waits again.
        const Instant target = t.paced ? std::max(due->at, present_deadline_) : due->at;
        return std::min(until(t.now, target), kLongestClipWait);
      }
      case ClipDue::Kind::Ended: return Duration::zero();
      // The next frame is not decoded yet, so there is no time to aim for and the stage is asked
      // again after a short wait.
      case ClipDue::Kind::Pending: return kDecodingWait;
    }
  }
  if (t.paced && present_deadline_ > t.now) return std::min(until(t.now, present_deadline_), kLongestWait);
  return kLongestWait;
}

void Worker::wait_for_work(const Tick& t, Duration wait, const CmdChannel& commands) {
  if (wait <= Duration::zero()) return;
  // The wait ends at its time, on a stop and, for an unpaced sink off the
  // scene grid, on a new camera picture, so that it is composed without delay
  // (a paced sink shows it at its next frame time). A queued command ends it
  // at the next look, and is looked for once more before a held test clock
  // moves on, so a command sent before the wait's end is handled at the time
  // it was sent.
  const std::optional<std::uint64_t> seen = t.grid_mode || t.paced ? std::nullopt : last_counter_;
  (void)main_slot_->wait(*p_.clock, t.now + wait, p_.stop, [&] {
    return commands.size() > 0 || commands.closed() || (seen && main_slot_->pictures() != *seen);
  });
}

// The last branch takes whatever is not Play, Sound or Stop and expects a reply member, so a new
// command type needs its own branch before it.
void Worker::handle(Cmd cmd, Instant now) {
  std::visit(
      [&](auto&& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, Play>) clips_->play(std::move(c), now);
        else if constexpr (std::is_same_v<T, Sound>) clips_->sound(c, now);
        else if constexpr (std::is_same_v<T, Stop>) clips_->stop(now);
        else shoot(c.reply);
      },
      cmd);
}

void Worker::shoot(const ShotReply& reply) {
  // The frame is copied out inside with_frame and the shot is made after it returns, so the slot
  // is not held for the length of the drawing.
  std::optional<vcam_core::DecodedFrame> picture = main_slot_->with_frame(
      [&](const vcam_core::DecodedFrame* f) -> std::optional<vcam_core::DecodedFrame> {
        if (f && p_.ctl->setup()->wanted()) return *f;
        return std::nullopt;
      });
  ShotResult result = picture ? p_.composer->shot(*picture) : std::unexpected(std::string("no camera picture"));
  if (reply) (void)reply->try_send(std::move(result));  // a caller that gave up is ignored
}

// Each input has a counter or key remembered from the last look, so a tick in which nothing
// changed does little more than compare them.
void Worker::refresh(Instant now) {
  bool settings_changed = false;
  const std::uint64_t cut = p_.neighbours.director_seq();
  if (cut != seen_cut_) {
    const std::optional<std::string> on_air = p_.neighbours.director_on_air();
    // A camera the director cut to that has no frame yet is tried again next tick.
    if (!on_air || p_.pool->get(on_air)->frames() > 0) {
      // An empty value hands the choice back to the camera in the settings; see the slot lookup
      // below.
      director_camera_ = on_air;
      p_.composer->update(DropTransition{});
      seen_cut_ = cut;
      settings_changed = true;
    }
  }

  const std::shared_ptr<const player::setup::CameraSetup> camera_setup = p_.ctl->setup();
  const std::uint64_t generation = camera_setup->generation();
  const std::uint64_t pool_generation = p_.pool->generation();
  settings_changed = settings_changed || generation != seen_generation_;
  // A pool change alone also leads to a new lookup, since the same camera may now have another
  // slot.
  if (settings_changed || pool_generation != seen_pool_generation_) {
    auto slot = p_.pool->get(director_camera_ ? director_camera_ : camera_setup->settings.camera);
    if (slot != main_slot_) {
      main_slot_ = std::move(slot);
      camera_change_ = now;
      // The counts of two slots are unrelated: if the new one happened to stand at the old number,
      // its first picture would go unnoticed.
      last_counter_.reset();
      last_composed_ = std::monostate{};
    }
    seen_pool_generation_ = pool_generation;
  }

  if (settings_changed) {
    seen_generation_ = generation;
    const std::optional<std::string> live = camera_setup->live_source_id();
    std::optional<std::string> key;
    // Six is the length of the prefix, so "scene:intro" gives the key "intro". A live source of
    // another kind leaves the key empty, which takes the scene off the output.
    if (live && live->starts_with("scene:")) key = live->substr(6);
    // Compared before the key is moved into scene_key_, after which both would be equal.
    const bool key_changed = key != scene_key_;
    scene_key_ = std::move(key);
    p_.composer->update(LiveSource{live, key_changed, camera_setup->settings.transition, p_.neighbours.scene_stinger});
    p_.composer->update(player::compose::CameraLook{camera_setup->look()});
    p_.composer->update(player::compose::CameraFollow{camera_setup->follow()});
    power_focus_ = camera_setup->settings.power_focus;
    last_composed_ = std::monostate{};
  }
  // The scene goes first: the camera list is read from the scene the composer holds, and its stamp
  // contains the key set here.
  refresh_scene();
  refresh_scene_cameras({generation, pool_generation, cut, p_.neighbours.scene_changes(), shown_scene_key_});

  const std::uint64_t overlay_seq = [&] {
    std::lock_guard lock(p_.overlay->mutex);
    return p_.overlay->seq;
  }();
  if (overlay_seq != seen_overlay_seq_) {
    seen_overlay_seq_ = overlay_seq;
    // An overlay-only picture carries its own sequence number, which compose() compares itself.
    // Anything else is composed anew so that the changed overlay gets onto it.
    if (!std::holds_alternative<OverlayComposed>(last_composed_)) last_composed_ = std::monostate{};
  }
}

// Puts the scene named by scene_key_ on the composer, or takes it off when there is no key. The
// work is done only if the key, the stored scenes or the editor's drafts changed.
void Worker::refresh_scene() {
  if (!scene_key_) {
    if (p_.composer->scene_shown()) {
      p_.composer->update(ShowScene{nullptr});
      p_.neighbours.caption_place(nullptr);
    }
    shown_scene_key_.reset();
    return;
  }
  const std::pair changes{p_.neighbours.scene_changes(), editor_.changes()};
  if (changes == seen_scene_changes_ && shown_scene_key_ == scene_key_) return;
  seen_scene_changes_ = changes;
  shown_scene_key_ = scene_key_;
  // A draft of the live scene is on air from the first pass after it changed.
  SceneRef scene;
  // The editor's draft wins over the stored scene, so edits to the live scene show without being
  // saved.
  if (auto draft = editor_.draft(*scene_key_)) scene = std::make_shared<const scenes::Scene>(std::move(*draft));
  else scene = p_.neighbours.find_scene(*scene_key_);
  p_.composer->update(ShareInputs{editor_.show()});
  p_.neighbours.caption_place(scene);
  p_.composer->update(ShowScene{scene});
  last_composed_ = std::monostate{};
}

// The cameras the scene names, matched to the pool's slots; listed again
// whenever the settings, the pool, a cut or the scene changed.
void Worker::refresh_scene_cameras(const SceneCamsStamp& stamp) {
  if (stamp == scene_cams_seen_) return;
  scene_cams_seen_ = stamp;
  const std::shared_ptr<const player::setup::CameraSetup> camera_setup = p_.ctl->setup();
  const std::vector<Entry> slots = p_.pool->slots();
  std::vector<SceneCamera> cameras;
  for (const std::string& id : p_.composer->scene_camera_sources())
    if (auto camera = scene_cams(id, camera_setup->settings.sources, slots, main_slot_))
      cameras.push_back(std::move(*camera));
  p_.composer->update(SceneCameras{std::move(cameras)});
}

// The limit is exclusive: a picture counted at 10.0 s keeps the camera live at 10.9 s but no
// longer at 11.0 s. Switching slots also restarts the time, giving a new camera one second to
// deliver.
bool Worker::camera_live(Instant now) const {
  return main_slot_->active.load() && now - camera_change_ < kCameraSilence;
}

Worker::Composed Worker::compose_now(const Tick& t, bool with_camera, const ClipPicture* clip) {
  // Cleared for every composition; only the plain camera path in compose() sets it again, after
  // this call.
  last_made_camera_ = false;
  // The composer runs inside with_frame because it gets the slot's frame by pointer, which must
  // not be used once the callback has returned.
  auto result = main_slot_->with_frame([&](const vcam_core::DecodedFrame* frame) {
    player::compose::Frame in;
    in.camera = with_camera && t.camera_takes_part ? frame : nullptr;
    if (clip) {
      in.clip = clip->frame;
      in.clip_alpha = clip->alpha;
    }
    in.want_bgra = t.format == vcam_core::PixelFormat::Bgra;
    in.want_preview = t.want_preview;
    in.clip_shares = shares_;
    in.flags = {.sink_takes_surfaces = p_.sink->takes_surfaces(), .jpeg_preview_due = t.jpeg_due};
    // Lets the composer draw straight into the sink's memory; present() then finds the result
    // through lent_surface().
    if (in.want_bgra) in.lender = [sink = p_.sink.get()] { return sink->acquire_pixels(); };
    return p_.composer->compose(std::move(in));
  });
  // A failed composition is logged and counts as no frame, so the loop goes on and the sink gets
  // nothing new from it.
  if (!result) {
    base::log_error(fmt::format("compose failed: {}", result.error()));
    return Composed::Nothing;
  }
  return *result ? Composed::Made : Composed::Nothing;
}

// Composition on the 60 Hz scene grid; nothing when the grid is not due yet.
std::optional<Worker::Composed> Worker::compose_on_grid(const Tick& t, bool with_clip) {
  if (!t.paced) {
    if (grid_.due() > t.now + kGridSlack) return std::nullopt;
    (void)p_.clock->sleep_until(grid_.due(), p_.stop);
  } else if (!t.present_due) {
    return std::nullopt;
  }
  const Instant now = p_.clock->now();
  std::optional<ClipPicture> clip;
  // The frame taken is not used directly: shown_picture() also answers when no new frame was due,
  // so the fade keeps moving at the grid's pace over a slower clip.
  if (with_clip) {
    (void)clips_->take_due(now, true);
    clip = clips_->shown_picture(now);
    if (!clip) return std::nullopt;
  }
  // Advanced only once a picture is certain; leaving earlier keeps the step due for the next tick.
  grid_.advance(now);
  return compose_now(t, true, clip ? &*clip : nullptr);
}

// A clip that has started: its due frames composed over the camera.
std::optional<Worker::Composed> Worker::compose_clip(const Tick& t) {
  if (t.grid_mode && t.camera_takes_part) return compose_on_grid(t, true);
  const bool present = t.paced ? t.present_due : p_.clock->since(last_presented_) >= kUnpacedClipGap;
  if (!present) return std::nullopt;
  // A paced sink shows the newest due frame; an unpaced one takes them one by one.
  const std::optional<ClipPicture> clip = clips_->take_due(t.now, t.paced);
  if (!clip) return std::nullopt;
  return compose_now(t, true, &*clip);
}

// Sources are tried in order: a started clip, the outro of the last one, the scene, a painted
// overlay without a live camera, the plain camera. Only the last path sets nothing_from_camera, so
// apply_idle() can't idle the sink because a clip or scene frame was merely not due.
Worker::Composed Worker::compose(Tick& t) {
  const bool scene = p_.composer->scene_shown();

  if (clips_->on_air() && clips_->started(t.now)) {
    const std::optional<Composed> made = compose_clip(t);
    if (made && *made != Composed::Nothing) return *made;
    // A clip slower than the keep-alive time, or one whose decoding lags, has its last frame sent
    // again every 500 ms.
    const bool keep_alive = clips_->shows_frame() && p_.clock->since(last_presented_) >= kKeepAlive;
    return keep_alive && t.present_due ? Composed::Repeat : Composed::Nothing;
  }

  if (clips_->outro()) {
    if (!t.paced && p_.clock->since(last_presented_) < kOutroGap) return Composed::Nothing;
    if (!t.present_due) return Composed::Nothing;
    if (const std::optional<ClipPicture> fading = clips_->outro_picture(t.now))
      return compose_now(t, true, &*fading);
    // The fade is over and the outro dropped: the next path applies.
  }

  if (scene && t.camera_takes_part) return compose_on_grid(t, false).value_or(Composed::Nothing);

  // Both values are copied under one lock, so they belong to the same overlay.
  const auto [overlay_seq, overlay_painted] = [&] {
    std::lock_guard lock(p_.overlay->mutex);
    return std::pair(p_.overlay->seq, !p_.overlay->rgba.empty());
  }();
  const bool camera_live_now = t.camera_takes_part && camera_live(t.now);
  if (overlay_painted && !camera_live_now) {
    if (!t.present_due) return Composed::Nothing;
    const OverlayComposed wanted{overlay_seq, t.want_preview, t.format};
    const auto* last = std::get_if<OverlayComposed>(&last_composed_);
    if (last && last->seq == wanted.seq && last->want_preview == wanted.want_preview && last->format == wanted.format) {
      // The overlay is unchanged, so nothing is drawn: a paced sink gets the old frame at each
      // frame time, an unpaced one only every 500 ms.
      const bool repeat = t.paced || p_.clock->since(last_presented_) >= kKeepAlive;
      return repeat ? Composed::Repeat : Composed::Nothing;
    }
    const Composed made = compose_now(t, false, nullptr);
    if (made == Composed::Made) last_composed_ = wanted;
    return made;
  }

  const std::uint64_t pictures = main_slot_->pictures();
  const auto* last = std::get_if<CameraComposed>(&last_composed_);
  if (t.camera_takes_part && t.present_due && (!last || last->pictures != pictures)) {
    // Noted before composing, so a picture that fails is not tried again in every tick; the next
    // picture or a reset of last_composed_ brings the next try.
    last_composed_ = CameraComposed{pictures};
    const Composed made = compose_now(t, true, nullptr);
    last_made_camera_ = made == Composed::Made;
    if (made == Composed::Made) return made;
  }
  t.nothing_from_camera = true;
  return Composed::Nothing;
}

void Worker::present(const Tick& t, bool repeat) {
  const Instant now = p_.clock->now();
  last_presented_ = now;
  // Too late, the grid is re-based on now. Early (an unpaced sink takes each
  // picture as it comes, often faster than the grid), the next frame time
  // stays one step from now: run ahead by every early frame, it would hold
  // back a sink that turns paced (the camera device opened meanwhile) for as
  // long as the steps it ran ahead.
  if (now - present_deadline_ > kLateLimit || present_deadline_ > now) present_deadline_ = now;
  // Example: with the deadline at 100 ms, a frame at 101 ms, if within kLateLimit, leaves the next
  // at 100 ms plus a step, so small delays don't add up. One at 98 ms gives 98 ms plus a step.
  present_deadline_ += kPresentStep;
  idle_ = false;
  card_shown_ = false;

  auto& sink = *p_.sink;
  // A repeat has no newly drawn surface, so it skips both surface paths and sends the composer's
  // bytes again.
  if (vcam_core::SurfaceHandle lent = repeat ? nullptr : p_.composer->lent_surface()) {
    // Drawn on the processor straight into the sink's surface: nothing to copy.
    if (auto pushed = sink.push_surface(lent); !pushed)
      base::log_error(fmt::format("camera push failed: {}", pushed.error()));
    publish_previews(t, false);
    return;
  }
  bool surface_case = false;
  if (!repeat && sink.takes_surfaces() && p_.composer->gpu_frame_drawn()) {
    surface_case = true;
    // If the sink has no surface to give, or drawing into it fails, the frame is still sent as
    // bytes further down.
    if (vcam_core::SurfaceHandle surface = sink.acquire_surface()) {
      auto drawn = p_.composer->present_surface(surface);
      if (drawn) {
        if (auto pushed = sink.push_surface(surface); !pushed)
          base::log_error(fmt::format("camera push failed: {}", pushed.error()));
        publish_previews(t, false);
        return;
      }
      base::log_error(fmt::format("camera surface present failed, sending bytes: {}", drawn.error()));
    }
  }

  std::expected<void, std::string> sent = p_.composer->prepare_bytes(surface_case, t.format);
  if (sent) {
    const auto bytes = t.format == vcam_core::PixelFormat::Bgra ? p_.composer->bgra() : p_.composer->nv12();
    sent =
        sink.push(vcam_core::SinkFrame{bytes, vcam_core::kOutputSize.width, vcam_core::kOutputSize.height, t.format});
  }
  if (!sent) base::log_error(fmt::format("camera push failed: {}", sent.error()));
  publish_previews(t, repeat && t.paced);
}

// The editor adopts the output's thumbnail only while the live scene is drawn on it.
bool Worker::editor_air(const Tick& t) const {
  return t.camera_takes_part && p_.ctl->mode() == player::setup::Mode::Camera && p_.ctl->output() &&
         p_.composer->scene_shown();
}

void Worker::step_editor(Instant now) {
  const player::scene::SceneShow* live = p_.composer->live_show();
  std::optional<Duration> budget;
  // The editor may use the time left until the next frame, or zero if that has passed. Without a
  // live scene show it gets no budget value at all.
  if (live) budget = std::max(present_deadline_ - now, Duration::zero());
  editor_.tick({.now = now,
                .control = *p_.ctl,
                .pool = *p_.pool,
                .current = main_slot_,
                .live = live,
                .budget = budget,
                .probe = [this](const vcam_core::DecodedFrame& source, std::uint32_t size,
                                vcam_core::DecodedFrame& out) { return p_.composer->probe_editor(source, size, out); }});
}

void Worker::publish_previews(const Tick& t, bool paced_repeat) {
  const Instant now = t.now;
  // On a paced repeat the editor gets an empty span, as the preview holds no new picture; the
  // other previews are then left alone.
  if (editor_air(t) && editor_.wants_air(scene_key_, now))
    editor_.take_air(now, paced_repeat ? std::span<const std::uint8_t>{} : p_.composer->preview(), kPreviewWidth,
                     kPreviewHeight);
  if (paced_repeat) return;
  if (t.want_preview) publish_rgba(*p_.preview, ++preview_seq_, p_.composer->preview());
  if (t.jpeg_due) {
    jpeg_time_ = now;
    // A failure is dropped; the next try comes one interval later.
    if (auto text = p_.composer->preview_jpeg_base64()) p_.preview_text->set(std::move(*text));
  }
}

void Worker::apply_idle(Tick& t, bool presented) {
  if (!presented && t.nothing_from_camera && !idle_) {
    // Silence from a live camera is no reason to idle. A paced sink gets the last frame again, but
    // only if that frame came from the camera path.
    if (t.camera_takes_part && camera_live(t.now)) {
      // The camera is live but sent nothing new: a paced sink still gets its frame.
      if (t.paced && t.present_due && last_made_camera_) {
        present(t, true);
        presented = true;
      }
    } else {
      if (!main_slot_->active.load()) main_slot_->clear();
      (void)p_.sink->set_idle();
      idle_ = true;
    }
  }
  // Stands outside the block above so that a preview opened while already idle gets the card too.
  // It is published once, until present() clears the flag.
  if (!presented && idle_ && t.want_preview && !card_shown_) {
    publish_rgba(*p_.preview, ++preview_seq_, p_.composer->standby_preview());
    card_shown_ = true;
  }
}

}  // namespace player_engine
