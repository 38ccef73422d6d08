/*
 * Opens a clip file, checks its header and frame table, and hands out frames as BC blocks or
 * pixels. `open` reads the header and the table and builds the reader; `read_entry` then fetches a
 * frame's packed bytes, `frame_bc` unpacks them with snappy and `frame_rgba` decodes the result.
 * Header and table stay unchanged while frames are read, so the file position is the one thing
 * that needs the lock. Failures come back as error text, and a size taken from the file is checked
 * before a buffer is made for it.
 */
#include "clip/reader.hpp"

#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <limits>
#include <new>
#include <snappy.h>
#include <sys/stat.h>
#include <unistd.h>

#include "clip/bc_decode.hpp"
#include "base/open_file.hpp"

namespace clip {
namespace {

constexpr std::size_t kHeaderBytes = 40;
// An 8-byte offset and a 4-byte length without padding, so entries are parsed field by field and
// not read straight into `Entry`.
constexpr std::size_t kEntryBytes = 12;
// What a read that reaches the end of the file early reports.
constexpr std::string_view kShortRead = "failed to fill whole buffer";
constexpr std::string_view kCorrupt = "snappy: corrupt input";
// The most a snappy block can grow: a 3-byte copy writes 64 bytes.
constexpr std::uint64_t kMostGrowth = 64 / 3 + 1;

// Each byte is widened before its shift, so the top one cannot run into the sign of an int. Going
// byte by byte also suits table entries, which lie 12 bytes apart and need not be aligned.
std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint64_t le64(const std::uint8_t* p) { return std::uint64_t{le32(p)} | std::uint64_t{le32(p + 4)} << 32; }

std::string system_error() { return std::strerror(errno); }

// Fills `out` from the file's current position; the error text otherwise.
std::expected<void, std::string> read_exact(int fd, std::span<std::uint8_t> out) {
  std::size_t done = 0;
  // A read may return fewer bytes than asked for, so the loop goes on from `done`. An empty `out`
  // succeeds without a read.
  while (done < out.size()) {
    const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(system_error());
    if (n == 0) return std::unexpected(std::string(kShortRead));
    done += static_cast<std::size_t>(n);
  }
  return {};
}

// Seek and read are two steps on one file position, so no other thread may use `fd` in between:
// `open` is still the sole user of its file, and `read_entry` holds the lock.
std::expected<void, std::string> read_at(int fd, std::uint64_t offset, std::span<std::uint8_t> out) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) ||
      ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
    return std::unexpected(system_error());
  }
  return read_exact(fd, out);
}

// Whether `length` bytes from `offset` lie inside a file of `file_length` bytes.
bool inside(std::uint64_t offset, std::uint64_t length, std::uint64_t file_length) {
  // Subtracting avoids a sum that could wrap: offset 2^64 - 4 plus length 8 would come out as 4
  // and seem to fit.
  return offset <= file_length && length <= file_length - offset;
}

// ceil(width/4) × ceil(height/4) blocks of a picture within the cap.
std::size_t frame_bytes(const ClipHeader& header) {
  // Partial blocks at the edges count as whole ones: 5 x 5 pixels take 2 x 2 blocks.
  const std::size_t columns = (std::size_t{header.width} + 3) / 4;
  const std::size_t rows = (std::size_t{header.height} + 3) / 4;
  return columns * rows * block_bytes(header.format);
}

// What `read` gives, or the system's text for a failed allocation: a frame
// too big for the memory left fails like any frame, never as an exception.
template <class Read>
auto without_throwing(Read read) -> decltype(read()) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    return std::unexpected(std::string(std::strerror(ENOMEM)));
  }
}

}  // namespace

std::expected<ClipReader, std::string> ClipReader::open(const std::filesystem::path& path) {
  const auto failed = [&](std::string_view why) {
    return std::unexpected(fmt::format("{}: {}", path.string(), why));
  };
  auto opened = base::open_regular(path);
  if (!opened) return failed(opened.error().reason);
  base::OwnedFd file = std::move(*opened);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return failed(system_error());
  // Later range checks use this length. Should the file shrink afterwards, `read_exact` still
  // reports the early end.
  const auto file_length = static_cast<std::uint64_t>(info.st_size);

  std::uint8_t raw[kHeaderBytes];
  // The file was just opened, so this reads from its start; a file under 40 bytes fails here.
  if (auto read = read_exact(file.get(), raw); !read) return failed(read.error());
  const std::uint32_t version = le32(raw + 8);
  const std::uint32_t format = le32(raw + 28);
  if (std::memcmp(raw, "SHOWCLIP", 8) != 0 || version != 1 || (format != 1 && format != 3)) {
    return failed("not a finished clip file");
  }
  ClipHeader header;
  header.width = le32(raw + 12);
  header.height = le32(raw + 16);
  // The rate is taken as it stands, even when it is NaN or infinite; `frame_at` copes with both.
  std::memcpy(&header.fps, raw + 20, sizeof header.fps);
  header.frame_count = le32(raw + 24);
  header.format = format == 1 ? BlockFormat::Bc1 : BlockFormat::Bc3;
  const std::uint64_t table_offset = le64(raw + 32);
  // The picture size is not checked here: a clip with too large a picture opens, and `frame_bc`
  // refuses each of its frames.
  if (header.frame_count > kMostClipFrames) {
    return failed(fmt::format("{} frames, more than the {} a clip may hold", header.frame_count, kMostClipFrames));
  }

  // The table is measured against the file before it is allocated, so a
  // forged frame count fails like the short read it would be.
  const std::uint64_t table_bytes = std::uint64_t{header.frame_count} * kEntryBytes;
  if (!inside(table_offset, table_bytes, file_length)) return failed(kShortRead);
  auto table = without_throwing([&]() -> std::expected<std::vector<Entry>, std::string> {
    std::vector<std::uint8_t> table_raw(table_bytes);
    if (auto read = read_at(file.get(), table_offset, table_raw); !read) return std::unexpected(read.error());
    std::vector<Entry> entries(header.frame_count);
    // Entries are not compared with the file here. `read_entry` does that when a frame is asked
    // for, so a bad entry fails its own frame and leaves the others readable.
    for (std::size_t i = 0; i < entries.size(); ++i) {
      entries[i] = {le64(&table_raw[i * kEntryBytes]), le32(&table_raw[i * kEntryBytes + 8])};
    }
    return entries;
  });
  if (!table) return failed(table.error());
  return ClipReader(std::move(file), file_length, header, std::move(*table));
}

ClipReader::ClipReader(base::OwnedFd file, std::uint64_t file_length, ClipHeader header, std::vector<Entry> table)
    : file_(std::move(file)), file_length_(file_length), header_(header), table_(std::move(table)) {}

// A mutex cannot be moved, so the new reader starts with one of its own. No other thread may be
// using `other` during the move.
ClipReader::ClipReader(ClipReader&& other) noexcept
    : file_(std::move(other.file_)),
      file_length_(other.file_length_),
      header_(other.header_),
      table_(std::move(other.table_)) {}

std::expected<std::vector<std::uint8_t>, std::string> ClipReader::read_entry(const Entry& entry,
                                                                              std::size_t longest) const {
  // Both checks come before the allocation, as `length` may claim almost 4 GiB. An entry that
  // fails both is reported as a short read.
  if (!inside(entry.offset, entry.length, file_length_)) return std::unexpected(std::string(kShortRead));
  // No snappy writer makes a longer block of the frame's blocks.
  if (entry.length > longest) return std::unexpected(std::string(kCorrupt));
  std::vector<std::uint8_t> bytes(entry.length);
  // The lock is taken after the buffer is allocated, so other threads wait for the seek and read
  // alone.
  const std::lock_guard lock(file_lock_);
  if (auto read = read_at(file_.get(), entry.offset, bytes); !read) return std::unexpected(read.error());
  return bytes;
}

std::expected<ClipPixels, std::string> ClipReader::frame_bc(std::uint32_t index) const {
  if (index >= table_.size()) return std::unexpected(fmt::format("frame {} out of range", index));
  // This has to precede `frame_bytes`, which relies on sides within the cap; the largest BC3 frame
  // is then 16 MiB.
  if (auto refused = refuse_picture_size(header_)) return std::unexpected(std::move(*refused));
  const std::size_t expected = frame_bytes(header_);
  return without_throwing([&]() -> std::expected<ClipPixels, std::string> {
    auto compressed = read_entry(table_[index], snappy::MaxCompressedLength(expected));
    if (!compressed) return std::unexpected(compressed.error());
    const auto* data = reinterpret_cast<const char*>(compressed->data());
    std::size_t declared = 0;
    // This reads just the length at the head of the block; nothing is unpacked yet.
    if (!snappy::GetUncompressedLength(data, compressed->size(), &declared)) {
      return std::unexpected(std::string(kCorrupt));
    }
    // Checked before decompressing, so a forged length allocates nothing.
    if (declared != expected) {
      return std::unexpected(fmt::format("frame {} holds {} bytes, expected {}", index, declared, expected));
    }
    // Six bytes that declare 16 MiB are refused here, since 16777216 / 22 = 762600 is more than 6.
    // The division rounds down, so the test errs towards letting a block through to snappy.
    if (declared / kMostGrowth > compressed->size()) return std::unexpected(std::string(kCorrupt));
    ClipPixels blocks{std::vector<std::uint8_t>(declared), header_.width, header_.height};
    // `RawUncompress` is given no output size: it writes as many bytes as the block declares, so
    // the buffer must have exactly that length.
    if (!snappy::RawUncompress(data, compressed->size(), reinterpret_cast<char*>(blocks.bytes.data()))) {
      return std::unexpected(std::string(kCorrupt));
    }
    return blocks;
  });
}

// `frame_bc` has made every check by now, so the decoder gets exactly the blocks the picture
// needs. Blocks and pixels are in memory together: 512 KiB and 4 MiB for a 1024 x 1024 BC1 frame.
std::expected<ClipPixels, std::string> ClipReader::frame_rgba(std::uint32_t index) const {
  auto blocks = frame_bc(index);
  if (!blocks) return std::unexpected(blocks.error());
  return without_throwing([&]() -> std::expected<ClipPixels, std::string> {
    return ClipPixels{decode_blocks(header_.format, header_.width, header_.height, blocks->bytes), header_.width,
                      header_.height};
  });
}

}  // namespace clip
