/*
 * Keeps the camera on air in step with a changing camera list and changing frame sizes. Both a new
 * list and a new frame size update the stored sources and then go through resync, which lets the
 * registry work out the differences, queues its events and replaces an on-air camera that has
 * gone. Cuts look the camera up in the registry and in the sources before they touch anything. The
 * crop itself comes from the tracker stored with the camera on air.
 */
#include "showcams/executor.hpp"

#include <algorithm>
#include <utility>

namespace showcams::executor {
namespace {

namespace event = showdirector::types::event;

bool offers(const std::vector<Framing>& framings, Framing framing) {
  return std::ranges::find(framings, framing) != framings.end();
}

// The asked framing when offered, else wide, else the first offered; wide
// when the camera offers none.
Framing nearest(const std::vector<Framing>& framings, Framing asked) {
  if (offers(framings, asked)) return asked;
  if (offers(framings, Framing::Wide) || framings.empty()) return Framing::Wide;
  return framings.front();
}

}  // namespace

void Executor::sync(std::vector<Source> sources) {
  // The watcher lists every camera at one assumed size; the size the compose
  // loop reported wins, or every poll would flip the camera's framings back.
  for (Source& source : sources) {
    // A device reported at 1280 × 720 but listed again at 1920 × 1080 keeps 1280 × 720.
    const auto known = std::ranges::find(sources_, source.device, &Source::device);
    if (known == sources_.end()) continue;
    source.width = known->width;
    source.height = known->height;
  }
  // Replaced only after the loop, which still reads the sizes from the old list.
  sources_ = std::move(sources);
  resync();
}

void Executor::resync() {
  registry_.sync(sources_);
  bool on_air_removed = false;
  for (Event& moved : registry_.take_events()) {
    const auto* removed = std::get_if<event::CamRemove>(&moved);
    // A camera whose name or framings changed brings only a CamAdd, so it stays on air.
    if (on_air_ && removed && removed->id == on_air_->cam) on_air_removed = true;
    events_.push_back(std::move(moved));
  }
  if (!on_air_removed) return;
  const auto& cams = registry_.cams();
  if (!cams.empty()) {
    // The fallback is the lowest id still listed. The registry was just synced from `sources_`, so
    // the cut finds its source, and it raises `seq_` itself.
    cut(cams.begin()->first, Framing::Wide);
  } else {
    on_air_.reset();
    ++seq_;
  }
}

void Executor::put_on_air(CamId cam, std::string device, Size frame, Framing framing) {
  // `device` is taken by value because step passes the string held in `on_air_`, which emplace
  // destroys before it builds the new record.
  on_air_.emplace(OnAir{framing::Tracker(framing, frame), std::move(device), frame, cam});
}

void Executor::cut(CamId cam, Framing framing) {
  const auto& cams = registry_.cams();
  const auto info = cams.find(cam);
  if (info == cams.end()) return;
  const Framing chosen = nearest(info->second.framings, framing);
  const auto device = registry_.device_of(cam);
  if (!device) return;
  const auto source = std::ranges::find(sources_, *device, &Source::device);
  if (source == sources_.end()) return;
  put_on_air(cam, *device, {source->width, source->height}, chosen);
  ++seq_;
}

std::optional<framing::Crop> Executor::step(std::uint32_t width, std::uint32_t height,
                                            const std::optional<framing::Sighting>& seen, std::uint64_t now) {
  if (!on_air_) return std::nullopt;
  const Size frame{width, height};
  if (frame != on_air_->frame) {
    const auto source = std::ranges::find(sources_, on_air_->device, &Source::device);
    if (source != sources_.end()) {
      // Stored in the list so that resync offers framings for the real size and the next sync
      // carries it over.
      source->width = width;
      source->height = height;
    }
    const auto [out_width, out_height] = vcam_core::kOutputSize;
    // Face on a frame that shrinks from 1920 × 1080 to 1280 × 720 becomes Wide. It stays Wide when
    // the frame grows again, until another cut asks for Face.
    const Framing framing =
        nearest(framing::offered(width, height, out_width, out_height), on_air_->tracker.framing());
    put_on_air(on_air_->cam, on_air_->device, frame, framing);
    resync();
    // resync has a path that empties `on_air_`, so it is checked again before use.
    if (!on_air_) return std::nullopt;
  }
  return on_air_->tracker.step(seen, now);
}

std::vector<std::string> Executor::warm() const {
  std::vector<std::string> devices;
  if (!on_air_) return devices;
  for (const Source& source : sources_) devices.push_back(source.device);
  return devices;
}

std::vector<Event> Executor::snapshot() {
  // The registry already reflects the queued events; left in place, they would report the same
  // changes again after the snapshot.
  events_.clear();
  std::vector<Event> known;
  for (const auto& [id, info] : registry_.cams()) known.emplace_back(event::CamAdd{info});
  return known;
}

std::vector<Event> Executor::drain_events() { return std::exchange(events_, {}); }

}  // namespace showcams::executor
