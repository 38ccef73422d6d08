/*
 * Paints the stage overlay on a thread of its own, so that frames need not wait for it. Requests
 * go out through one channel and pictures or error texts come back through another, matched by job
 * id. The painter also repaints the current request unasked when its content is due to change.
 */
#include "renderer/overlay/overlay_layer.hpp"

#include <chrono>

#include "base/thread.hpp"
#include "renderer/overlay/repaint.hpp"

namespace renderer::overlay {

OverlayLayer::OverlayLayer(OverlayPaintingFactory painting)
    : jobs_(std::make_shared<base::Channel<OverlayJob>>()),
      results_(std::make_shared<base::Channel<OverlayResult>>()) {
  painter_ = base::spawn_thread_or_panic(
      "stage overlay", [jobs = jobs_, results = results_, painting = std::move(painting)] {
        paint_loop(*jobs, *results, painting);
      });
}

// Closing both channels ends the painter, whether it waits for a job or is about to send; joining
// first could block forever.
OverlayLayer::~OverlayLayer() {
  jobs_->close();
  results_->close();
  painter_.join();
}

// An unchanged request is dropped, so it can be submitted every frame. A new id makes results of
// earlier jobs stale, and an empty request is sent too, to stop the repainting.
void OverlayLayer::submit(const std::optional<OverlayRequest>& request) {
  if (request == last_) return;
  ++job_id_;
  received_ = false;
  jobs_->send(OverlayJob{job_id_, request});
  last_ = request;
}

std::optional<std::variant<OverlayPicture, std::string>> OverlayLayer::take(bool wait) {
  std::optional<std::variant<OverlayPicture, std::string>> held;
  auto keep = [&](OverlayResult result) {
    if (result.id != job_id_) return;
    received_ = true;
    held = std::move(result.outcome);
  };
  // Waits only while a request is set and unanswered: an empty request gets no result, so waiting
  // on it would never end.
  while (wait && last_ && !received_) {
    auto result = results_->recv();
    if (!result) return held;
    keep(std::move(*result));
  }
  while (auto result = results_->try_recv()) keep(std::move(*result));
  return held;
}

void paint_loop(base::Channel<OverlayJob>& jobs, base::Channel<OverlayResult>& results,
                const OverlayPaintingFactory& make_painting) {
  // However this thread ends, a frame waiting for its result stops waiting.
  struct CloseResults {
    base::Channel<OverlayResult>& results;
    ~CloseResults() { results.close(); }
  } close_results{results};
  const auto painting = make_painting();
  std::optional<OverlayJob> current;  // always with a request
  std::optional<std::chrono::milliseconds> deadline;
  for (;;) {
    // A timeout yields no job while the channel is still open; the loop then falls through and
    // paints the current request again.
    auto job = deadline ? jobs.recv_timeout(*deadline) : jobs.recv();
    if (!job && jobs.closed()) return;
    if (job) {
      while (auto newer = jobs.try_recv()) job = std::move(newer);
      // Only the newest waiting job counts; those before it are never painted.
      current.reset();
      if (job->request) current = std::move(job);
    }
    if (!current) {
      // Without a request there is nothing to repaint, so the next wait has no time limit.
      deadline.reset();
      continue;
    }
    const auto started = std::chrono::steady_clock::now();
    const std::uint64_t now_ms = unix_now_ms();
    auto painted = painting->paint(*current->request, now_ms);
    // A failed paint schedules no repaint by itself, but is tried again while pictures are still
    // being fetched.
    deadline = capped_while_fetching(painted ? repaint_wait(*current->request, now_ms) : std::nullopt,
                                     painting->fetching());
    OverlayResult result{current->id, std::string()};
    if (painted) result.outcome = std::move(*painted);
    else result.outcome = std::move(painted.error());
    if (!results.send(std::move(result))) return;
    // Measured from the start of the paint, so painting time counts towards the pause; even a zero
    // wait cannot repaint faster than this pacing.
    std::this_thread::sleep_until(started + kPaintPacing);
  }
}

}  // namespace renderer::overlay
