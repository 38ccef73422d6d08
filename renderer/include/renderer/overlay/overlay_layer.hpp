#pragma once
// `OverlayLayer`: carries overlay requests from the frame to the painter
// thread and the painted pictures back. Only a changed request becomes a job;
// the painter paints only the newest queued job, and `take` shows only results
// of the job submitted last. The layer owns its painter and joins it when
// dropped.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "base/channel.hpp"
#include "renderer/overlay/overlay_painting.hpp"
#include "renderer/overlay/overlay_request.hpp"

namespace renderer::overlay {

class OverlayLayer {
 public:
  explicit OverlayLayer(OverlayPaintingFactory painting = make_stage_painting);
  ~OverlayLayer();
  OverlayLayer(const OverlayLayer&) = delete;
  OverlayLayer& operator=(const OverlayLayer&) = delete;

  // Sends a job when `request` differs from the last one sent.
  void submit(const std::optional<OverlayRequest>& request);

  // The newest result of the last job not taken yet: a picture or an error
  // text. With `wait` (headless runs), first waits for the job's first result.
  std::optional<std::variant<OverlayPicture, std::string>> take(bool wait);

  const std::optional<OverlayRequest>& last_request() const { return last_; }

 private:
  std::shared_ptr<base::Channel<OverlayJob>> jobs_;
  std::shared_ptr<base::Channel<OverlayResult>> results_;
  std::optional<OverlayRequest> last_;
  std::uint64_t job_id_ = 0;
  bool received_ = false;
  std::thread painter_;
};

// The painter thread's body: runs until the job channel closes or the result
// channel refuses a result.
void paint_loop(base::Channel<OverlayJob>& jobs, base::Channel<OverlayResult>& results,
                const OverlayPaintingFactory& make_painting);

}  // namespace renderer::overlay
