/*
 * Runs the stage without a window: it reads a file of message lines, applies them to an engine,
 * draws the asked number of frames into an offscreen texture and writes that texture as a PNG. A
 * bench run also waits for the GPU after each frame, collects a timing sample per frame and
 * reports them as text lines and a CSV table. The two run_headless overloads share read_run and
 * render_run; they differ in whether the device is opened for this run or lent by the caller.
 * Failures travel up as error strings, and the ready reply is sent only after everything else has
 * succeeded.
 */
#include "renderer/headless.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "base/read_capped.hpp"
#include "base/text.hpp"
#include "core/gpu_open.hpp"
#include "picture_decode/png_rgba.hpp"
#include "render/renderer.hpp"
#include "renderer/bench.hpp"
#include "renderer/replies.hpp"
#include "renderer/stage_engine.hpp"
#include "renderer/stage_message.hpp"
#include "renderer/stage_pipelines.hpp"

namespace renderer {
namespace {

using Clock = std::chrono::steady_clock;

// Samples reserved before the first frame; a longer run grows the list as it goes.
constexpr std::uint64_t kReservedSamples = 4096;

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Reads errno, so it has to be called right after the failing call, before another library call
// can change it.
std::string system_error(const std::filesystem::path& path) {
  return fmt::format("{}: {}", path.string(), std::strerror(errno));
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// An existing file is emptied as soon as it is opened, before any new bytes are ready.
std::expected<File, std::string> create_file(const std::filesystem::path& path) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return std::unexpected(system_error(path));
  return file;
}

// Takes over the file and closes it on every path. fwrite may only fill a buffer, so a full disk
// can first show up in the flush or the close, and both results are checked.
std::expected<void, std::string> write_all(File file, const std::filesystem::path& path, std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() || std::fflush(file.get()) != 0)
    return std::unexpected(system_error(path));
  // release hands the file over before the close; otherwise FileCloser would close it a second
  // time.
  if (std::fclose(file.release()) != 0) return std::unexpected(system_error(path));
  return {};
}

// The lines file is read whole: hundreds of the longest message lines.
constexpr std::uint64_t kLinesFileCap = 64ull << 20;

// Invalid UTF-8 refuses the whole file, unlike the live input, where pump_input_lines converts
// such text and goes on.
std::expected<std::string, std::string> read_lines_file(const std::string& path) {
  auto text = base::read_capped(path, kLinesFileCap);
  if (!text) return std::unexpected(text.error().about(path));
  if (!base::is_valid_utf8(*text)) return std::unexpected(fmt::format("{}: stream did not contain valid UTF-8", path));
  return std::move(*text);
}

void reply_errors(StageEngine& engine) {
  for (const std::string& text : engine.take_errors()) reply_error(text);
}

void print_line(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Applies the lines in file order up to a quit line; true when a settings
// message was shown.
bool apply_lines(std::string_view text, const gpu::Gpu& gpu, StageEngine& engine) {
  bool shown = false;
  while (!text.empty()) {
    // A last line without a newline ends at the end of the text, and the removal below is capped
    // to match: for "a\nb" the first turn drops 2 characters and the second drops the 1 that
    // remains.
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = base::trim_unicode(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.empty()) continue;
    auto message = parse_stage_line(line);
    // A refused line is answered and skipped, so the lines after it still count.
    if (!message) {
      reply_error(message.error());
      continue;
    }
    if (std::holds_alternative<QuitMessage>(*message)) break;
    if (auto* settings = std::get_if<SettingsMessage>(&*message)) {
      // Settings that cannot be applied leave the hint state alone and do not undo an earlier
      // success: shown stays true once one settings message has worked.
      if (!engine.apply_settings(gpu, settings->monitor, settings->assets_dir, 0.0f)) continue;
      shown = true;
      // Only a fullscreen stage gets the hint. Its start is 0 because the lines are applied before
      // the first frame, at the start of the run's time.
      if (!settings->monitor.fullscreen) {
        engine.hint_shown = false;
      } else if (engine.show_hint(gpu)) {
        engine.hint_shown = true;
        engine.hint_since = 0.0f;
      }
    } else if (auto* battle = std::get_if<BattleMessage>(&*message)) {
      engine.set_battle(std::move(battle->battle));
    } else if (auto* playing = std::get_if<NowPlayingMessage>(&*message)) {
      engine.set_now_playing(std::move(playing->now_playing));
    }
  }
  return shown;
}

// CPU spans and GPU pass timing for the length of a bench run.
class BenchTiming {
 public:
  // Spans go on here and GPU timing only in start, so the destructor restores both even when start
  // fails. The GPU and the renderer are held by reference and must outlive this object.
  BenchTiming(const gpu::Gpu& gpu, render::Renderer& renderer) : gpu_(gpu), renderer_(renderer) {
    render::perf::spans_on(true);
  }
  ~BenchTiming() {
    // Turning timing off only drops it.
    renderer_.set_cine_timing(gpu_, false);
    render::perf::spans_on(false);
  }
  BenchTiming(const BenchTiming&) = delete;
  BenchTiming& operator=(const BenchTiming&) = delete;

  // Turns the GPU pass timing on, keeping every frame's.
  std::expected<void, std::string> start() {
    if (auto on = renderer_.set_cine_timing(gpu_, true); !on) return std::unexpected("renderer: " + on.error());
    // Without the log, collect would have no entries to take its GPU times from.
    if (render::CineTiming* timing = renderer_.cine_timing()) timing->keep_log(true);
    return {};
  }

  // The GPU timing that finished during the frame, and the frame's CPU spans.
  void collect(FrameSample& sample) {
    if (render::CineTiming* timing = renderer_.cine_timing()) {
      // poll comes before the log is read, so that results which have just finished are included.
      timing->poll();
      auto& log = timing->log();
      if (log && !log->empty()) {
        // Copied before the log is cleared, since a reference to the last entry would dangle. When
        // several entries have arrived only the newest is used, and with none the sample's GPU
        // fields stay as they were.
        const gpu::PassMs newest = log->back();
        log->clear();
        sample.gpu_frame_ms = newest.total_ms;
        sample.pass_ms = pass_values(&newest);
      }
    }
    // The copy has no bounds check: span_ms needs room for every span taken.
    if (auto spans = render::perf::take_spans()) std::ranges::copy(*spans, sample.span_ms.begin());
  }

 private:
  const gpu::Gpu& gpu_;
  render::Renderer& renderer_;
};

// Draws every frame into the same target, so the last one is what remains for the picture. Outside
// a bench run nothing is timed or waited for, and the returned list is empty.
std::expected<std::vector<FrameSample>, std::string> render_frames(const Headless& run, const gpu::Gpu& gpu,
                                                                   StageEngine& engine,
                                                                   const gpu::TextureView& target) {
  std::vector<FrameSample> samples;
  // Declared outside the loop so that timing covers all frames and is switched off on every
  // return, early errors included.
  std::optional<BenchTiming> timing;
  if (run.bench) {
    timing.emplace(gpu, engine.renderer());
    if (auto started = timing->start(); !started) return std::unexpected(started.error());
    // The cap keeps a huge frame count from reserving memory for all its samples up front.
    samples.reserve(std::min(run.frames, kReservedSamples));
  }
  for (std::uint64_t i = 0; i < run.frames; ++i) {
    const float t = headless_frame_time(run.frames, i, run.seconds);
    const auto before = Clock::now();
    if (auto drawn = engine.frame(gpu, target, t); !drawn) return std::unexpected(drawn.error());
    if (!run.bench) continue;
    // This splits the frame in two: cpu_ms is the time spent inside engine.frame, and wait_ms is
    // the time from its return until the GPU wait ends. Since each frame is waited for, the work
    // of one does not spill into the next one's sample.
    const auto returned = Clock::now();
    // A software device may take many seconds for a frame (and the first
    // compiles its shaders as it draws): the wait lasts while work finishes.
    if (auto waited = gpu.wait(); !waited) return std::unexpected(waited.error().message);
    FrameSample sample;
    sample.cpu_ms = ms_between(before, returned);
    sample.wait_ms = ms_between(returned, Clock::now());
    timing->collect(sample);
    samples.push_back(sample);
  }
  return samples;
}

// Prints the summary and column lines, then writes the CSV table.
std::expected<void, std::string> report_bench(const Headless& run, std::span<const FrameSample> samples) {
  std::vector<double> totals;
  totals.reserve(samples.size());
  // The summary is about whole frames: 3 ms of CPU time and 5 ms of waiting count as 8.
  for (const FrameSample& sample : samples) totals.push_back(sample.cpu_ms + sample.wait_ms);
  const auto stats = bench_stats(totals);
  // With no samples there is nothing to summarise, so no lines are printed and no CSV is made.
  if (!stats) return {};
  print_line(summary_line(run.frames, run.width, run.height, *stats));
  for (std::size_t i = 0; i < kBenchColumnCount; ++i) {
    // A column that no frame has a value for gets no line here, though the CSV still carries it
    // with empty cells.
    if (auto line = column_summary(i, bench_columns()[i], samples)) print_line(*line);
  }
  const auto path = csv_path(run.out);
  auto file = create_file(path);
  if (!file) return std::unexpected(file.error());
  return write_all(std::move(*file), path, bench_csv(samples));
}

// The target must have been made with CopySrc usage and an RGBA format of 8 bits per channel,
// because its pixels are read back and handed to the encoder unconverted.
std::expected<void, std::string> write_picture(const gpu::Gpu& gpu, const gpu::Texture& target,
                                               const std::filesystem::path& path) {
  const gpu::Readback picture = gpu::read_texture(gpu.device, target);
  auto file = create_file(path);
  if (!file) return std::unexpected(file.error());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(picture.pixels.data());
  auto png = picture_decode::png::encode(picture.width, picture.height, std::span(bytes, picture.pixels.size()));
  if (!png) return std::unexpected(png.error());
  return write_all(std::move(*file), path,
                   std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
}

}  // namespace

// Times are counted back from the last frame, which lands exactly on seconds. With 3 frames and 1
// second they are about 0.967, 0.983 and 1.0; with 120 frames the first would be near -0.98 and is
// held at 0. The index must be below frames, or the unsigned subtraction wraps.
float headless_frame_time(std::uint64_t frames, std::uint64_t index, float seconds) {
  const float back = static_cast<float>(frames - 1 - index);
  return std::max(0.0f, back * -0.016666668f + seconds);
}

std::expected<HeadlessGpu, std::string> HeadlessGpu::open(const gpu::InstanceDescriptor& instance) {
  // Unused by name, but it lives until the function returns and so spans the opening of the
  // device.
  const auto opening = core::gpu_open();
  auto gpu = gpu::Gpu::headless(instance);
  if (!gpu) return std::unexpected(gpu.error());
  return HeadlessGpu{std::move(*gpu)};
}

namespace {

// The run's lines, or why it cannot start: both before any device is opened.
std::expected<std::string, std::string> read_run(const Headless& run) {
  // With an output path ending in ".csv" the picture would replace the table.
  if (run.bench && csv_path(run.out) == std::filesystem::path(run.out))
    return std::unexpected(fmt::format("{}: the picture would overwrite the bench table", run.out));
  return read_lines_file(run.lines);
}

// A null cache reads as "none", which is also the answer for a value outside the four listed
// states.
std::string_view cache_file_text(const gpu::PipelineCache* cache) {
  if (!cache) return "none";
  switch (cache->found()) {
    case gpu::CacheFile::Missing: return "missing";
    case gpu::CacheFile::Loaded: return "loaded";
    case gpu::CacheFile::Broken: return "broken";
    case gpu::CacheFile::Foreign: return "foreign";
  }
  return "none";
}

// How long the stage took from the settings to its first frame drawn, and
// before that its warm-up: the renderer made and the nickname scene warmed,
// where the cinematic pipeline set is built (or taken from the pipeline
// cache), until the GPU finished the warm-up's frames.
std::string start_line(double warmup_ms, double set_ms, const FrameSample& first, const gpu::PipelineCache* cache) {
  // The start time leaves the warm-up out: a set_ms of 12, a first cpu_ms of 3 and a wait_ms of 5
  // give start_ms=20.0, whatever warmup_ms is.
  return fmt::format("bench start_ms={:.1f} set_ms={:.1f} warmup_ms={:.1f} pipeline_cache={}",
                     set_ms + first.cpu_ms + first.wait_ms, set_ms, warmup_ms, cache_file_text(cache));
}

// The order matters: the warm-up precedes the lines so that set_ms does not include it, the frames
// need settings to have been applied, and the picture is read after the last frame.
std::expected<void, std::string> render_run(const Headless& run, const std::string& lines, HeadlessGpu& device,
                                            std::shared_ptr<base::Clock> clock,
                                            const gpu::PipelineCache* pipelines = nullptr) {
  gpu::Gpu& gpu = device.gpu;
  // RenderAttachment lets the engine draw into the texture and CopySrc lets write_picture read it
  // back. The format must agree with the one passed to StageEngine::create below.
  auto target = gpu.device.create_texture({"stage headless",
                                            {run.width, run.height, 1},
                                            1,
                                            1,
                                            gpu::TextureDimension::D2,
                                            gpu::TextureFormat::Rgba8Unorm,
                                            gpu::TextureUsageBit::RenderAttachment | gpu::TextureUsageBit::CopySrc});
  if (!target) return std::unexpected(fmt::format("stage headless: {}", target.error().message));
  auto view = target->create_view();
  if (!view) return std::unexpected(fmt::format("stage headless: {}", view.error().message));

  const auto warmup_from = Clock::now();
  auto renderer = render::Renderer::create(gpu, run.width, run.height,
                                           {.clock = std::move(clock), .cine_share = device.cine});
  if (!renderer) return std::unexpected(fmt::format("renderer: {}", renderer.error()));
  auto engine = StageEngine::create(gpu, run.width, run.height, gpu::TextureFormat::Rgba8Unorm, true,
                                    std::move(*renderer));
  if (!engine) return std::unexpected(engine.error());
  // The flag lives on the device rather than the engine, so later runs on the same HeadlessGpu
  // skip this warm-up.
  if (!device.nickname_warmed) {
    engine->prewarm_nickname(gpu);
    device.nickname_warmed = true;
  }
  // The scene's start is timed from an idle GPU: the warm-up's offscreen
  // frames are not the scene's.
  if (run.bench) {
    if (auto waited = gpu.wait(); !waited) return std::unexpected(waited.error().message);
  }
  const double warmup_ms = ms_between(warmup_from, Clock::now());

  const auto set_from = Clock::now();
  if (!apply_lines(lines, gpu, *engine)) {
    // The engine's collected errors are sent before giving up, since they may say why no settings
    // could be shown.
    reply_errors(*engine);
    return std::unexpected("no settings message could be shown");
  }
  const double set_ms = ms_between(set_from, Clock::now());

  auto samples = render_frames(run, gpu, *engine, *view);
  if (!samples) return std::unexpected(samples.error());
  if (run.bench) {
    if (auto reported = report_bench(run, *samples); !reported) return reported;
    // The check guards front(), which is undefined on an empty list.
    if (!samples->empty()) print_line(start_line(warmup_ms, set_ms, samples->front(), pipelines));
  }
  reply_errors(*engine);
  if (auto written = write_picture(gpu, *target, run.out); !written) return written;
  // Sent last, so whoever waits for this reply finds the picture already written.
  reply_ready();
  return {};
}

}  // namespace

std::expected<void, std::string> run_headless(const Headless& run, const gpu::InstanceDescriptor& instance,
                                              std::shared_ptr<base::Clock> clock) {
  // The lines are read before the device is opened, so a bad path fails without the cost of
  // opening one.
  auto lines = read_run(run);
  if (!lines) return std::unexpected(lines.error());
  auto device = HeadlessGpu::open(instance);
  if (!device) return std::unexpected(device.error());
  // Declared after the device, so it is destroyed before it.
  std::optional<gpu::PipelineCache> pipelines = open_stage_pipelines(device->gpu.device);
  auto rendered = render_run(run, *lines, *device, std::move(clock), pipelines ? &*pipelines : nullptr);
  // Saved whether or not rendering succeeded, so pipelines built before a failure can still be
  // kept.
  save_stage_pipelines(pipelines);
  return rendered;
}

// Works on the caller's device, which stays open for further runs. No pipeline cache is passed, so
// a bench run reports pipeline_cache=none.
std::expected<void, std::string> run_headless(const Headless& run, HeadlessGpu& device,
                                              std::shared_ptr<base::Clock> clock) {
  auto lines = read_run(run);
  if (!lines) return std::unexpected(lines.error());
  return render_run(run, *lines, device, std::move(clock));
}

}  // namespace renderer
