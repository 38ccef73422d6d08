// lensport-dump: reads the camera like any other program and writes the frames
// it receives as PNG files, to check a set-up or to look at the standby card.
//
//   lensport-dump [--socket PATH] [--out FOLDER] [--count N] [--format INDEX] [--timeout-ms MS]
// The time-out covers all N frames.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fmt/format.h>
#include <string_view>

#include "camcore/client.hpp"
#include "lensport/png_file.hpp"
#include "number_arg.hpp"

namespace {

using lensport::parse_number;

int usage() {
  std::fputs("usage: lensport-dump [--socket PATH] [--out FOLDER] [--count N] [--format INDEX] [--timeout-ms MS]\n",
             stderr);
  return 2;
}

int fail(const std::string& text) {
  std::fprintf(stderr, "lensport-dump: %s\n", text.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  std::optional<std::filesystem::path> socket;
  std::filesystem::path out = ".";
  long count = 1, timeoutMs = 5000;
  std::optional<long> format;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--socket" && hasValue) {
      socket = argv[++i];
    } else if (arg == "--out" && hasValue) {
      out = argv[++i];
    } else if (arg == "--count" && hasValue) {
      if (!parse_number(argv[++i], count) || count < 1) return usage();
    } else if (arg == "--format" && hasValue) {
      long index = 0;
      if (!parse_number(argv[++i], index)) return usage();
      format = index;
    } else if (arg == "--timeout-ms" && hasValue) {
      if (!parse_number(argv[++i], timeoutMs) || timeoutMs < 0) return usage();
    } else {
      return usage();
    }
  }
  if (!socket) {
    auto found = camcore::default_socket();
    if (!found) return fail(found.error());
    socket = *found;
  }
  auto reader = camcore::SourceReader::connect(*socket);
  if (!reader) return fail(reader.error());
  if (format) {
    if (auto set = reader->setFormat(*format); !set) return fail(set.error());
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (long n = 1; n <= count;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    auto frame = reader->next(std::max(left, std::chrono::milliseconds(0)));
    if (!frame) return fail(frame.error());
    if (!*frame) return fail(fmt::format("no frame within {} ms", timeoutMs));
    // Frames sent before the format change took effect are passed over.
    if (format && camcore::CamFormats::isValidIndex(*format)) {
      const auto& wanted = camcore::CamFormats::all[static_cast<std::size_t>(*format)];
      if ((*frame)->surface->width() != wanted.width || (*frame)->surface->height() != wanted.height) continue;
    }
    const auto file = out / fmt::format("frame-{:04}.png", n);
    if (auto written = lensport::write_png(*(*frame)->surface, file); !written) return fail(written.error());
    std::printf("%s %ldx%ld\n", file.c_str(), (*frame)->surface->width(), (*frame)->surface->height());
    ++n;
  }
  return 0;
}
