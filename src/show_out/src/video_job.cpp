// Video job lines: one compact JSON object per line, appended to the show's
// job file in a single write so that a reader never sees half a line.
#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/files.hpp"
#include "base/log.hpp"
#include "base/owned_fd.hpp"
#include "json/write.hpp"
#include "show_out/studio_out.hpp"

namespace show_out {
namespace {

std::expected<void, std::string> append_line(const std::filesystem::path& file, std::string_view line) {
  if (auto made = base::create_private_dirs(file.parent_path()); !made) return made;
  // Append mode puts the line at the end of the file, whoever else has written to it. A new file
  // is readable and writable by its owner only.
  base::OwnedFd fd(::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
  if (!fd) return std::unexpected(fmt::format("{}: {}", file.string(), std::strerror(errno)));
  const ssize_t written = ::write(fd.get(), line.data(), line.size());
  // Saved before the file is closed, because closing may change `errno`.
  const int write_error = errno;
  fd.reset();
  if (written < 0) return std::unexpected(fmt::format("{}: {}", file.string(), std::strerror(write_error)));
  // Reported and not continued, since the rest would need a second write.
  if (static_cast<std::size_t>(written) != line.size())
    return std::unexpected(fmt::format("{}: short write ({} of {} bytes)", file.string(), written, line.size()));
  return {};
}

}  // namespace

json::Value StudioOut::video_job(Time now, const showdirector::types::action::Video& video) {
  // Raised first, so the ids of a show end in 1, 2, 3 and so on. A job that cannot be written
  // still uses up its number.
  ++jobs_;
  json::Array quotes;
  for (const auto& quote : video.quotes) {
    json::Object q;
    q.append("user", quote.user);
    q.append("text", quote.text);
    quotes.emplace_back(std::move(q));
  }
  json::Array tags(tags_.begin(), tags_.end());
  json::Object job;
  job.append("v", 1);
  job.append("id", fmt::format("{}-{}", start_ms_, jobs_));
  // `now` counts microseconds from the show's start, and the division drops the remainder:
  // 2,500,999 adds 2500 ms.
  job.append("at_unix_ms", now / 1000 + start_ms_);
  job.append("t_us", now);
  job.append("kind", video.kind);
  job.append("user", video.user);
  job.append("quotes", std::move(quotes));
  job.append("mood", showdirector::types::name(mood_));
  job.append("world_tags", std::move(tags));
  job.append("status", "queued");
  return json::Value(std::move(job));
}

void StudioOut::write_video_job(Time now, const showdirector::types::action::Video& video) {
  std::string line = json::to_text(video_job(now, video));
  // The newline is part of the text, so it goes out in the same write as the object.
  line += '\n';
  // A failure is only logged, so the rest of the step still runs.
  if (auto written = append_line(jobs_path_, line); !written)
    base::log_error(fmt::format("show: video job not written: {}", written.error()));
}

}  // namespace show_out
