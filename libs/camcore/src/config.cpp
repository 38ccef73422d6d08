/*
 * Decision rules without state of their own: which device and stream belong to this camera, when
 * an installed copy is replaced, and whether a frame's layout is acceptable, plus a polling wait.
 * The frame checks return a FrameError whose number also travels as the refusal code, and the two
 * conversions here turn that number back into an error and a name.
 */
#include "camcore/config.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "base/text.hpp"

namespace camcore {
namespace {

// Folds only A to Z; all other bytes must match exactly.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<long> CamFormats::index(long width, long height) {
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].width == width && all[i].height == height) return static_cast<long>(i);
  return std::nullopt;
}

// The cast turns a negative index into a huge one, so a single comparison rejects both -1 and
// all.size().
bool CamFormats::isValidIndex(long index) { return static_cast<unsigned long>(index) < all.size(); }

bool DeviceMatch::matches(std::optional<std::string_view> uid, std::optional<std::string_view> name) {
  // A non-empty uid decides alone, even when the name would match. The name counts only if the uid
  // is absent or empty.
  if (uid && !uid->empty()) return equal_ignoring_case(*uid, CamConfig::deviceUUID);
  if (!name) return false;
  return base::trim_unicode(*name) == CamConfig::deviceName;
}

StreamRole DeviceMatch::streamRole(std::optional<std::string_view> name) {
  if (!name) return StreamRole::unknown;
  const auto trimmed = base::trim_unicode(*name);
  if (trimmed == CamConfig::sinkStreamName) return StreamRole::sink;
  if (trimmed == CamConfig::sourceStreamName) return StreamRole::source;
  return StreamRole::unknown;
}

bool CamUpgrade::shouldReplace(std::string_view installedVersion, std::string_view installedBuild,
                               std::string_view bundledVersion, std::string_view bundledBuild) {
  // Any difference counts, so an older bundled version replaces a newer installed one too.
  return installedVersion != bundledVersion || installedBuild != bundledBuild;
}

// The condition is tested at least once, even with a zero timeout or a stop already requested. The
// pause is not cut to the deadline: with a timeout of 100 and a poll of 60, tests fall at about 0,
// 60 and 120 ms. With a poll of 0 it retests without pausing.
bool CamRecovery::waitFor(std::uint32_t timeoutMs, std::uint32_t pollMs, const std::function<bool()>& condition,
                          std::stop_token stop) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  if (condition()) return true;
  std::mutex lock;
  std::condition_variable_any pause;
  while (true) {
    if (stop.stop_requested() || Clock::now() >= deadline) return false;
    if (pollMs > 0) {
      // Nothing else wakes the pause: only a stop request ends it early.
      std::unique_lock guard(lock);
      pause.wait_for(guard, stop, std::chrono::milliseconds(pollMs), [] { return false; });
    }
    // A stop during the pause wins over a condition that has become true meanwhile.
    if (stop.stop_requested()) return false;
    if (condition()) return true;
  }
}

std::optional<FrameError> frame_error_from_raw(std::int32_t raw) {
  switch (raw) {
    case -2: return FrameError::nullPointer;
    case -3: return FrameError::badSize;
    case -4: return FrameError::badStride;
    default: return std::nullopt;
  }
}

std::string_view frame_error_name(FrameError error) {
  switch (error) {
    case FrameError::nullPointer: return "nullPointer";
    case FrameError::badSize: return "badSize";
    case FrameError::badStride: return "badStride";
  }
  return "unknown";
}

// The order fixes which error is reported when several apply. Sizes must be even and within the
// maximum; a width of 1280 needs a stride of at least 5120 that is a multiple of 4.
std::optional<FrameError> FrameValidation::validate(long width, long height, long stride, bool hasPointer) {
  if (!hasPointer) return FrameError::nullPointer;
  if (width < 1 || width > maxWidth || height < 1 || height > maxHeight || width % 2 != 0 || height % 2 != 0)
    return FrameError::badSize;
  if (stride % 4 != 0 || stride < 4 * width) return FrameError::badStride;
  long bytes = 0;
  // The product is checked for overflow before it is compared, so byteCount can multiply the same
  // values without a check of its own.
  if (__builtin_mul_overflow(stride, height, &bytes) || bytes > maxBytes) return FrameError::badStride;
  return std::nullopt;
}

long FrameValidation::byteCount(long height, long stride) { return height * stride; }

}  // namespace camcore
