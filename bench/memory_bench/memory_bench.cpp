// How much memory the running studio holds, as a streamer meets it: started
// in a home of its own with the pretend webcam of a studio built with
// -DZZ_TEST_DEVICES=ON, then in turn idle (no camera reader), with its
// webcam live and one camera reader, with a 1080 x 1920 H.264 clip playing
// over it (made here with Debian's ffmpeg), once the clip has ended, and with
// the stage output on (its own stage renderer started by the page). For each: the peak so far
// (VmHWM) and the median of the resident size (VmRSS) sampled over the
// phase, of the studio, the camera daemon (lensport), the stage renderer
// (scenewright) and the web views' processes, from /proc/<pid>/status.
// Usage: memory_bench [seconds a phase, default 15] [studio program, default
// the one built beside it]; needs DISPLAY and ffmpeg. bench/memory.sh runs it
// beside a stage renderer of its own with a cinematic world.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "camcore/client.hpp"
#include "camhost/device.hpp"
#include "json/json.hpp"

#include "../grain_clip.hpp"
#include "../studio_run.hpp"
#include "test_support/from_program.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kSampleEvery = 500ms;

int fail(const std::string& why) {
  std::fprintf(stderr, "memory_bench: %s\n", why.c_str());
  return 1;
}

// A file of /proc; empty when its process has ended meanwhile (the read then fails).
std::string proc_text(const fs::path& file) {
  try {
    return bench::read_text(file);
  } catch (const std::ios_base::failure&) {
    return {};
  }
}

// One process's resident memory, in kB: its peak so far and its size now.
struct Resident {
  long peak = 0, now = 0;
};

std::optional<Resident> resident(pid_t pid) {
  std::istringstream in(proc_text(fs::path("/proc") / std::to_string(pid) / "status"));
  Resident r;
  bool peak = false, now = false;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string key;
    long kb = 0;
    if (!(words >> key >> kb)) continue;
    if (key == "VmHWM:") r.peak = kb, peak = true;
    if (key == "VmRSS:") r.now = kb, now = true;
  }
  if (!peak || !now) return std::nullopt;
  return r;
}

// The processes the studio started, by id, with their names.
std::map<pid_t, std::string> children(pid_t parent) {
  std::map<pid_t, std::string> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string id = entry.path().filename().string();
    if (id.empty() || !std::ranges::all_of(id, [](char c) { return c >= '0' && c <= '9'; })) continue;
    const std::string stat = proc_text(entry.path() / "stat");
    const std::size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    std::string state;
    pid_t ppid = 0;
    if (fields >> state >> ppid && ppid == parent) found[std::stoi(id)] = stat.substr(open + 1, close - open - 1);
  }
  return found;
}

long median(std::vector<long> values) {
  if (values.empty()) return 0;
  std::ranges::sort(values);
  return values[values.size() / 2];
}

double mb(long kb) { return static_cast<double>(kb) / 1024.0; }

// The watched processes' figures over one phase, by name (a name's
// processes summed: the web views run several).
struct Figures {
  std::map<std::string, long> peak, steady;
};

class Bench {
 public:
  Bench(bench::StudioRun& studio, double seconds) : studio_(studio), seconds_(seconds) {}

  // Keeps the camera reader reading, if there is one, for `wait`; false when
  // the studio ends or the reader fails.
  bool read_for(std::chrono::duration<double> wait) {
    for (const auto until = Clock::now() + wait; Clock::now() < until;) {
      if (!studio_.running()) return false;
      if (!reader_) {
        std::this_thread::sleep_for(100ms);
        continue;
      }
      if (auto frame = reader_->next(100ms); !frame) return false;
    }
    return true;
  }

  // Samples the studio and what it started for the phase's length.
  std::optional<Figures> phase() {
    std::map<std::string, std::vector<long>> sizes;
    std::map<std::string, long> peaks;
    for (const auto until = Clock::now() + std::chrono::duration<double>(seconds_); Clock::now() < until;) {
      std::map<std::string, Resident> now;
      const auto add = [&](pid_t pid, const std::string& name) {
        if (const auto r = resident(pid)) now[name].peak += r->peak, now[name].now += r->now;
      };
      add(studio_.pid(), "zarnell-studio");
      const auto started = children(studio_.pid());
      for (const auto& [pid, name] : started) add(pid, name);
      // The camera daemon leaves the studio's process tree when it starts.
      if (daemon_ && !started.contains(*daemon_)) add(*daemon_, "lensport");
      for (const auto& [name, r] : now) sizes[name].push_back(r.now), peaks[name] = r.peak;
      if (!read_for(kSampleEvery)) return std::nullopt;
    }
    Figures figures;
    for (const auto& [name, values] : sizes) figures.steady[name] = median(values), figures.peak[name] = peaks[name];
    return figures;
  }

  void print(const char* phase, const Figures& figures) {
    std::printf("%s:", phase);
    for (const auto& [name, steady] : figures.steady)
      std::printf(" %s steady %.0f MB (peak %.0f MB);", name.c_str(), mb(steady), mb(figures.peak.at(name)));
    std::printf("\n");
    std::fflush(stdout);
    studio_steady_.push_back(mb(figures.steady.at("zarnell-studio")));
  }

  const std::vector<double>& studio_steady() const { return studio_steady_; }

  std::optional<camcore::SourceReader>& reader() { return reader_; }
  void set_daemon(pid_t pid) { daemon_ = pid; }

  // Runs one page script and gives its answer.
  std::optional<std::string> page(const std::string& text) {
    const fs::path answer = studio_.page_answer();
    studio_.hand_page_script(text);
    for (const auto until = Clock::now() + 180s; !fs::exists(answer);)
      if (Clock::now() > until || !read_for(100ms)) return std::nullopt;
    return bench::read_text(answer);
  }

 private:
  bench::StudioRun& studio_;
  double seconds_;
  std::optional<camcore::SourceReader> reader_;
  std::optional<pid_t> daemon_;
  std::vector<double> studio_steady_;
};

}  // namespace

int main(int argc, char** argv) {
  if (!ZZ_TEST_DEVICES_BUILT) return fail("the studio has no pretend webcam: configure with -DZZ_TEST_DEVICES=ON");
  if (!std::getenv("DISPLAY")) return fail("needs an X display (DISPLAY)");
  const double seconds = argc > 1 ? std::atof(argv[1]) : 15.0;
  bench::StudioRun studio(argc > 2 ? argv[2] : test_support::from_program(ZZ_STUDIO), "memory");
  const fs::path clip = studio.clips() / "grain-10s.mp4";
  if (!bench::make_grain_clip(clip, 10)) return fail("ffmpeg could not make the clip");
  if (!studio.start_with_page_driver(test_support::from_program(ZZ_PAGE_DRIVER)))
    return fail("the studio did not start");
  Bench run(studio, seconds);

  // Idle: started, its page up, nobody reading the camera.
  for (const auto deadline = Clock::now() + 120s; !studio.started() || !camhost::device_answers(studio.socket(), 500ms);)
    if (Clock::now() > deadline || !run.read_for(500ms))
      return fail(std::string("the studio never finished starting (") + (studio.running() ? "running" : "ended") +
                  ", " + (studio.started() ? "its page up" : "no page yet") + "): " +
                  bench::read_text(studio.home() / "stderr.txt").substr(0, 2000));
  const auto daemon = camhost::daemon_pid(studio.socket(), 2s);
  if (!daemon) return fail("the camera daemon did not answer: " + daemon.error());
  run.set_daemon(*daemon);
  if (!run.read_for(5s)) return fail("the studio ended");
  const auto idle = run.phase();
  if (!idle) return fail("the studio ended while idle");
  run.print("idle", *idle);

  // The webcam live, read by one camera reader.
  auto reader = camcore::SourceReader::connect(studio.socket());
  if (!reader) return fail(reader.error());
  run.reader().emplace(std::move(*reader));
  double webcam = 0;
  const auto webcam_deadline = Clock::now() + 60s;
  for (int shown = 0; shown < 30;) {
    if (Clock::now() > webcam_deadline) return fail("the webcam's picture never showed on the camera");
    auto frame = run.reader()->next(100ms);
    if (!frame) return fail(frame.error());
    if (!*frame || !bench::webcam_shown(*(*frame)->surface)) continue;
    webcam = bench::middle_green(*(*frame)->surface);
    ++shown;
  }
  const auto live = run.phase();
  if (!live) return fail("the studio ended with its webcam live");
  run.print("webcam live, one camera reader", *live);

  // A clip playing over it, looping, once its picture reaches the camera.
  const auto played = run.page("await zarnell.invoke(\"player_play\", { path: " +
                               json::to_text(json::Value(clip.string())) + ", looping: true }); return true;");
  if (!played || *played != "true") return fail("the page could not play the clip: " + played.value_or("no answer"));
  for (const auto deadline = Clock::now() + 60s;;) {
    if (Clock::now() > deadline) return fail("the clip never showed on the camera");
    auto frame = run.reader()->next(100ms);
    if (!frame) return fail(frame.error());
    if (*frame && bench::middle_green(*(*frame)->surface) > webcam + bench::kClipShownGreen) break;
  }
  const auto clip_on = run.phase();
  if (!clip_on) return fail("the studio ended while the clip played");
  run.print("a clip playing, one camera reader", *clip_on);

  // The clip stopped, once the webcam's own picture is back.
  const auto stopped = run.page("await zarnell.invoke(\"player_stop\"); return true;");
  if (!stopped || *stopped != "true") return fail("the page could not stop the clip: " + stopped.value_or("no answer"));
  for (const auto deadline = Clock::now() + 60s;;) {
    if (Clock::now() > deadline) return fail("the webcam's picture never came back");
    auto frame = run.reader()->next(100ms);
    if (!frame) return fail(frame.error());
    if (*frame && bench::webcam_shown(*(*frame)->surface)) break;
  }
  const auto after_clip = run.phase();
  if (!after_clip) return fail("the studio ended after the clip");
  run.print("the clip ended, one camera reader", *after_clip);

  // The stage output on, once its renderer runs.
  const auto staged = run.page(R"(let state = await zarnell.invoke("stage_output", { action: "start" });
for (let i = 0; i < 2400 && !state.output.running; i++) {
  await new Promise((done) => setTimeout(done, 50));
  state = await zarnell.invoke("stage_state");
}
return state.output.running;)");
  if (!staged || *staged != "true") return fail("the stage output did not start: " + staged.value_or("no answer"));
  if (!run.read_for(5s)) return fail("the studio ended");
  const auto stage_on = run.phase();
  if (!stage_on) return fail("the studio ended with the stage on");
  run.print("the stage on, one camera reader", *stage_on);

  const auto& s = run.studio_steady();
  const auto lensport = live->steady.find("lensport");
  std::printf("ratio: zarnell-studio steady %.0f MB idle, %.0f MB webcam live, %.0f MB clip playing, %.0f MB after "
              "it, %.0f MB stage on (%.2fx idle with everything on); lensport steady %.0f MB with one reader\n",
              s[0], s[1], s[2], s[3], s[4], s[4] / s[0], lensport == live->steady.end() ? 0.0 : mb(lensport->second));
  return 0;
}
