// Finding the movie box: the top level is walked with header reads and seeks
// only, so a large `mdat` before `moov` is never read.
#include <new>
#include <sys/stat.h>

#include "base/open_file.hpp"
#include "boxes.hpp"
#include "read_at.hpp"
#include "video/mp4.hpp"

namespace video::mp4 {
namespace {

constexpr std::string_view kNoMoov = "no readable moov box (not an mp4/mov file?)";

// The `moov` payload, read whole, or none.
std::optional<std::vector<std::uint8_t>> read_moov(int fd, std::uint64_t length) {
  std::uint64_t offset = 0;
  while (offset <= length && length - offset >= 8) {
    std::uint8_t raw[16];
    if (!read_exact_at(fd, offset, std::span(raw, 8))) return std::nullopt;
    const bool wide = raw[0] == 0 && raw[1] == 0 && raw[2] == 0 && raw[3] == 1;
    if (wide && !read_exact_at(fd, offset + 8, std::span(raw + 8, 8))) return std::nullopt;
    const auto header = box_header(std::span(raw, wide ? 16 : 8));
    if (!header) return std::nullopt;
    const std::uint64_t size = header->size == 0 ? length - offset : header->size;
    if (std::string_view(reinterpret_cast<const char*>(raw + 4), 4) == "moov") {
      const std::uint64_t payload = size - header->header;
      if (payload > kMaxMoovBytes || offset + header->header > length || payload > length - offset - header->header) {
        return std::nullopt;
      }
      std::vector<std::uint8_t> moov;
      try {
        moov.resize(payload);
      } catch (const std::bad_alloc&) {
        return std::nullopt;
      }
      if (!read_exact_at(fd, offset + header->header, moov)) return std::nullopt;
      return moov;
    }
    if (size > length - offset) break;
    offset += size;
  }
  return std::nullopt;
}

}  // namespace

std::expected<Track, std::string> open(const std::filesystem::path& path) {
  // A named pipe in the movie's place is refused at once, like any file that cannot be read.
  const auto file = base::open_regular(path);
  struct stat info {};
  if (!file || ::fstat(file->get(), &info) != 0) return std::unexpected(std::string(kNoMoov));
  const auto length = static_cast<std::uint64_t>(info.st_size);
  const auto moov = read_moov(file->get(), length);
  if (!moov) return std::unexpected(std::string(kNoMoov));
  return parse_moov(*moov, length);
}

}  // namespace video::mp4
