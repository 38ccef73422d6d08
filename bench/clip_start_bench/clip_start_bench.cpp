// How long a streamer waits for a clip: from the moment the page's
// `player_play` answers to the first camera picture that shows the clip, over
// ten starts of a 1 s, 1080 x 1920 H.264 clip made here with Debian's ffmpeg
// (grain in every frame, B-frames, 12 Mbit/s, as a phone records), in the running
// studio with its pretend webcam and one camera reader. Beside it, in the same
// run: the clip opened and its first frame decoded here by the player's own
// decoder, and the studio's own figure for that step (its "clip opened in"
// log lines). Target: the median start at most 300 ms.
// Usage: clip_start_bench [studio program, default the one built beside it];
// needs DISPLAY and ffmpeg, and a studio built with -DZZ_TEST_DEVICES=ON.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "camcore/client.hpp"
#include "camhost/device.hpp"
#include "json/json.hpp"
#include "test_support/from_program.hpp"
#include "vcam_core/av_decoder.hpp"

#include "../grain_clip.hpp"
#include "../studio_run.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kStarts = 10;

int fail(const std::string& why) {
  std::fprintf(stderr, "clip_start_bench: %s\n", why.c_str());
  return 1;
}

double ms_since_epoch() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::ranges::sort(values);
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Plays the clip ten times, each once the one before has ended and the
// webcam's picture is back, and gives the time of each `player_play` answer.
std::string page_script(const fs::path& clip) {
  return "const clip = " + json::to_text(json::Value(clip.string())) + ", starts = " + std::to_string(kStarts) + R"(;
let ended = null;
zarnell.listen("player://state", ({ payload }) => { if (!payload.playing && ended) ended(); });
const answered = [];
for (let i = 0; i < starts; i++) {
  const over = new Promise((resolve) => { ended = resolve; });
  await zarnell.invoke("player_play", { path: clip, looping: false });
  answered.push(Date.now());
  await over;
  await new Promise((resolve) => setTimeout(resolve, 1000));
}
return answered;
)";
}

// The clip opened by the player's decoder and its first frame decoded, in ms.
std::optional<double> open_and_first_frame(const fs::path& clip) {
  const auto from = Clock::now();
  auto decoder = vcam_core::AvDecoder::open(clip);
  if (!decoder) return std::nullopt;
  auto first = (*decoder)->next_frame();
  if (!first || !*first) return std::nullopt;
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

std::vector<double> logged_opens(const std::string& log) {
  std::vector<double> ms;
  static const std::regex line("clip opened in ([0-9]+) ms");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
    ms.push_back(std::stod((*it)[1]));
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (!ZZ_TEST_DEVICES_BUILT) return fail("the studio has no pretend webcam: configure with -DZZ_TEST_DEVICES=ON");
  if (!std::getenv("DISPLAY")) return fail("needs an X display (DISPLAY)");
  bench::StudioRun studio(argc > 1 ? argv[1] : test_support::from_program(ZZ_STUDIO), "clip-start");
  const fs::path clip = studio.clips() / "grain-1s.mp4";
  if (!bench::make_grain_clip(clip, 1)) return fail("ffmpeg could not make the clip");
  const fs::path answer = studio.page_answer();
  if (!studio.start_with_page_driver(test_support::from_program(ZZ_PAGE_DRIVER)))
    return fail("the studio did not start");

  const auto deadline = Clock::now() + 120s;
  while (!camhost::device_answers(studio.socket(), 500ms))
    if (Clock::now() > deadline || !studio.running()) return fail("the camera never answered");
  auto reader = camcore::SourceReader::connect(studio.socket());
  if (!reader) return fail(reader.error());
  // The webcam's own picture, once the studio has come up, is what the clip covers.
  double webcam = 0;
  for (int seen = 0; seen < 30 || !studio.started();) {
    if (Clock::now() > deadline || !studio.running()) return fail("the studio never finished starting");
    auto frame = reader->next(100ms);
    if (!frame) return fail(frame.error());
    if (!*frame || !bench::webcam_shown(*(*frame)->surface)) continue;
    webcam = bench::middle_green(*(*frame)->surface);
    ++seen;
  }
  // Ten decodes of the clip's first frame here, before the studio plays it.
  std::vector<double> decodes;
  for (int i = 0; i < kStarts; ++i)
    if (const auto ms = open_and_first_frame(clip)) decodes.push_back(*ms);
  if (decodes.empty()) return fail("the clip cannot be decoded here");

  studio.hand_page_script(page_script(clip));
  std::vector<double> shown_at;  // when a picture showing the clip came after one that did not
  bool shown = false;
  for (const auto until = Clock::now() + 120s; !fs::exists(answer);) {
    if (Clock::now() > until || !studio.running()) return fail("the page never finished its plays");
    auto frame = reader->next(100ms);
    if (!frame) return fail(frame.error());
    if (!*frame) continue;
    const bool now_shown = bench::middle_green(*(*frame)->surface) > webcam + bench::kClipShownGreen;
    if (now_shown && !shown) shown_at.push_back(ms_since_epoch());
    shown = now_shown;
  }
  const std::string answer_text = bench::read_text(answer);
  const auto answered = json::parse(answer_text);
  const json::Array* times = answered ? answered->if_array() : nullptr;
  if (!times || times->size() != kStarts) return fail("the page answered " + answer_text);

  std::vector<double> starts;
  std::printf("clip start, from the player_play answer to the first camera picture showing the clip (ms):");
  for (const json::Value& time : *times) {
    const std::uint64_t* ms = time.if_unsigned();  // Date.now(): whole milliseconds
    if (!ms) return fail("the page answered " + answer_text);
    const auto at = static_cast<double>(*ms);
    // The first picture after the answer (an answer slower than the picture would show as a negative time).
    const auto first = std::ranges::find_if(shown_at, [&](double t) { return t > at - 1000; });
    if (first == shown_at.end()) {
      std::string seen;
      for (const double t : shown_at) seen += " " + std::to_string(static_cast<long>(t - at));
      return fail("a play never showed the clip; pictures showing it came at (ms from its answer):" + seen);
    }
    starts.push_back(*first - at);
    std::printf(" %.0f", *first - at);
  }
  const std::vector<double> opens = logged_opens(bench::read_text(studio.log()));
  std::printf("\nthe studio's own open and first frame (its log, ms): median %.0f of %zu\n", median(opens), opens.size());
  std::printf("the clip opened and its first frame decoded here: median %.1f ms\n", median(decodes));
  std::printf("ratio: clip start median %.0f ms (target at most 300), one first-frame decode %.1f ms\n", median(starts),
              median(decodes));
  return 0;
}
