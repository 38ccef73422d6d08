#pragma once
// What the player reads and writes of the shared camera control state. The
// camera set-up module implements it over setup.json; `BasicCameraControl` is
// the in-memory form the player runs on until then, and the one tests use.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace player {

enum class CameraMode { Camera, Layer };

class CameraControl {
 public:
  virtual ~CameraControl() = default;

  // Flags read and written without the control's lock.
  std::atomic<bool> preview_visible{false};
  std::atomic<bool> bar_frames{false};
  std::atomic<bool> sink_open{false};  // a camera sink is open (launch and the retry sink write it)

  // Grows by one on every settings change.
  virtual std::uint64_t generation() const = 0;
  virtual bool output() const = 0;
  virtual CameraMode mode() const = 0;
  bool wanted() const { return output() && mode() == CameraMode::Camera; }
  virtual bool power_focus() const = 0;
  // The settings' main camera (`camera`); nothing names the default camera.
  virtual std::optional<std::string> main_camera() const = 0;
  // The id of the live source: the source named by `live`, else the first
  // source; nothing when there are no sources.
  virtual std::optional<std::string> live_source_id() const = 0;
  // Stores the callback that receives each reported camera status as JSON
  // text, replacing the one before.
  virtual void on_status(std::function<void(const std::string& status_json)> callback) = 0;
};

// The camera control as plain values in memory.
class BasicCameraControl final : public CameraControl {
 public:
  struct Values {
    bool output = true;
    CameraMode mode = CameraMode::Camera;
    bool power_focus = false;
    std::optional<std::string> main_camera;
    std::optional<std::string> live_source_id;
  };

  std::uint64_t generation() const override;
  bool output() const override { return values().output; }
  CameraMode mode() const override { return values().mode; }
  bool power_focus() const override { return values().power_focus; }
  std::optional<std::string> main_camera() const override { return values().main_camera; }
  std::optional<std::string> live_source_id() const override { return values().live_source_id; }
  void on_status(std::function<void(const std::string&)> callback) override;

  Values values() const;
  // Changes the values and counts a settings change.
  void update(const std::function<void(Values&)>& change);
  // Hands a status to the stored callback on the calling thread.
  void report_status(const std::string& status_json);

 private:
  mutable std::mutex mutex_;
  Values values_;
  std::uint64_t generation_ = 0;
  std::function<void(const std::string&)> on_status_;
};

}  // namespace player
