#pragma once
// A phone stand-in for tests: its own webrtcbin that offers an H.264 test
// picture, an Opus tone and a data channel "ctl", on 127.0.0.1 only. It can
// drop one chosen RTP packet before its webrtcbin, and it counts the RTCP
// feedback that reaches it and the key frames its encoder makes.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

typedef struct _GstElement GstElement;
typedef struct _GstWebRTCDataChannel GstWebRTCDataChannel;

namespace phonecam_rtc::testing {

// Moves this process (its calling thread, and every thread started after) into
// a network namespace of its own with loopback up, so that nothing it sends can
// leave the machine. Call first thing in main. The reason when it cannot.
std::optional<std::string> enter_private_network();

struct OfferedCandidate {
  unsigned line_index;
  std::string candidate;
};

class Offerer {
 public:
  static constexpr std::uint32_t video_ssrc = 0x11111111;
  static constexpr std::uint32_t audio_ssrc = 0x22222222;
  static constexpr int video_payload_type = 102;
  static constexpr int audio_payload_type = 111;
  static constexpr int transport_cc_id = 1;

  // Sends a test picture of this size.
  explicit Offerer(unsigned width = 320, unsigned height = 240);
  ~Offerer();
  Offerer(const Offerer&) = delete;
  Offerer& operator=(const Offerer&) = delete;

  // Waits for the encoders' caps, makes the offer and applies it.
  std::string create_offer();
  void set_answer(const std::string& sdp);
  std::vector<OfferedCandidate> candidates();
  bool wait_gathered(std::chrono::seconds limit);

  bool wait_channel_open(std::chrono::seconds limit);
  void send_text(const std::string& text);
  void send_binary(const std::vector<std::uint8_t>& bytes);
  std::vector<std::string> texts_received();

  // Drops the next video RTP packet; its sequence number once it went.
  void drop_next_video_packet();
  std::optional<std::uint16_t> dropped_sequence();

  // Counts kept since the answer was applied.
  std::vector<std::uint16_t> nacked_sequences();
  std::vector<std::uint32_t> pli_senders();
  int transport_feedback_count();
  int key_frames();

  // Waits until `condition` holds, checked after every change the offerer sees
  // and at least every 20 ms.
  bool wait_for(const std::function<bool()>& condition, std::chrono::seconds limit);

 private:
  struct Events;
  void watch_feedback();

  GstElement* pipeline_;
  GstElement* webrtc_;
  GstWebRTCDataChannel* channel_ = nullptr;
  std::mutex mutex_;
  std::condition_variable change_;
  // Under mutex_.
  std::vector<OfferedCandidate> candidates_;
  bool gathered_ = false;
  std::vector<std::string> texts_;
  bool drop_next_ = false;
  std::optional<std::uint16_t> dropped_;
  std::vector<std::uint16_t> nacks_;
  std::vector<std::uint32_t> pli_senders_;
  int transport_feedback_ = 0;
  int key_frames_ = 0;
  bool channel_open_ = false;
};

}  // namespace phonecam_rtc::testing
