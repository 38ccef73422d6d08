#pragma once
// The camera pool: keeps every camera the studio needs open and capturing,
// one source thread per camera device, and publishes each camera's newest
// frame in the player's `Pool` under every key that resolves to it.
//
// Threads: the pool thread (`pool_loop`), one source thread per slot
// (`camera_loop`) and, per opening attempt, one camera session that owns the
// source. None of them ever waits on `CameraCtl`: they read its snapshot and
// compare its counters.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "base/clock.hpp"
#include "player_engine/latest_camera.hpp"
#include "player_engine/locked.hpp"
#include "player_engine/pool.hpp"
#include "player_pool/camera_source.hpp"
#include "player/setup/camera_ctl.hpp"
#include "player_engine/start.hpp"

namespace player_pool {

struct Timing {
  std::chrono::milliseconds tick{20};         // pool pass, session watch and pause step
  std::chrono::seconds grace{12};             // transient errors show as "opening" this long
  std::chrono::milliseconds silence{3000};    // an open camera without pictures this long has no signal
  std::chrono::milliseconds stop_wait{300};   // how long a stopping slot waits for its session
};

struct PoolDeps {
  CameraOpener opener;
  CameraResolver resolver;
  // The cameras the show director keeps warm for instant cuts.
  std::function<std::vector<std::string>()> warm = [] { return std::vector<std::string>{}; };
  Timing timing{};
};

// The pool thread's body; returns once `stop` is requested and every thread it
// started has ended.
void pool_loop(const PoolDeps& deps, std::shared_ptr<player::setup::CameraCtl> ctl,
               std::shared_ptr<player_engine::Pool> pool, std::stop_token stop, std::shared_ptr<base::Clock> clock);

// `pool_loop` as the player's camera pool thread.
std::function<void(const player_engine::PoolRun&)> pool_body(PoolDeps deps);

// What one source thread runs with.
struct SourceRun {
  CameraOpener opener;
  std::shared_ptr<player::setup::CameraCtl> ctl;
  std::shared_ptr<player_engine::LatestCamera> latest;
  std::shared_ptr<std::atomic<bool>> shown;  // only a shown slot reports to `ctl`
  std::shared_ptr<player_engine::Locked<player::setup::CameraStatus>> status;
  std::stop_token stop;         // the slot's
  std::stop_token player_stop;  // the player's
  std::shared_ptr<base::Clock> clock;
  CameraKey key;
  Timing timing{};
};

// The source thread's body: camera sessions one after another, with pauses of
// 1, 2, 4, 8, then 10 s between failures, until either stop is requested.
void camera_loop(const SourceRun& run);

// A frame shows a picture unless every sampled pixel is (nearly) black.
bool is_picture(const vcam_core::DecodedFrame& frame);

// The status a failed session leaves.
player::setup::CameraStatus status_of(const CameraError& error);

}  // namespace player_pool
