/*
 * Reads, writes and decodes pack files: the magic, the header's length and JSON, the index's count
 * and entries, then the frame codes, with all numbers little-endian. A pack made in memory holds
 * every code in `data` and can be saved. An opened pack keeps its file, holds just the first
 * frames' codes in `data` and reads the others when they are decoded. Opening checks each index
 * entry against the file's length, and the later reads rely on that.
 */
#include "show_trans/clip/pack.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <span>

#include "base/open_file.hpp"
#include "error_at.hpp"
#include "show_trans/clip/frame_code.hpp"

namespace show_trans::clip {

// This thread's buffer for frame codes read from files: it grows to the
// largest code read on the thread and is never shrunk.
thread_local std::vector<std::uint8_t> CODE;

namespace {

constexpr std::array<std::uint8_t, 4> kMagic = {'S', 'T', 'K', '1'};
constexpr std::size_t kReadBuffer = 8 * 1024;
constexpr std::size_t kWriteBuffer = 8 * 1024;
constexpr std::size_t kReadThroughBuffer = 1024 * 1024;
// The header is read in steps of this size, so a damaged length never
// reserves more than the file really holds.
constexpr std::size_t kHeaderStep = 64 * 1024;
// An 8-byte offset followed by a 4-byte length; open and save both follow this layout.
constexpr std::size_t kEntryBytes = 12;
// These frames of an opened pack decode without a file read.
constexpr std::size_t kFramesInMemory = 4;

std::uint32_t get_u32(const std::uint8_t* p) {
  // Each byte is widened before its shift; as a plain int, a high byte of 128 or more would be
  // shifted into the sign bit.
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

std::uint64_t get_u64(const std::uint8_t* p) { return get_u32(p) | std::uint64_t{get_u32(p + 4)} << 32; }

std::expected<std::uint32_t, std::string> read_u32(BufferedReader& reader) {
  std::array<std::uint8_t, 4> bytes;
  if (auto read = reader.read_exact(bytes); !read) return std::unexpected(std::move(read.error()));
  return get_u32(bytes.data());
}

std::expected<base::OwnedFd, std::string> open_read_only(const std::filesystem::path& path) {
  auto file = base::open_regular(path);
  if (!file) return std::unexpected(at(path, file.error().reason));
  return std::move(*file);
}

// Fills `out` from the file at `offset` with positional reads (the file's
// own position stays); fails with the system's text or kShortRead.
std::expected<void, std::string> read_at(int fd, std::span<std::uint8_t> out, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    // A signal may interrupt the read before any byte arrives, so it is tried again. A partial
    // read goes round the loop for the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::unexpected(n == 0 ? std::string(kShortRead) : system_error_text(errno));
    done += static_cast<std::size_t>(n);
  }
  return {};
}

// The code of `frame` when it is in memory: at its offset in a pack made in
// memory; in an opened pack the first frames' codes lie back to back in
// frame order, so their memory follows their lengths, not their offsets.
std::optional<std::span<const std::uint8_t>> code_in_memory(const Pack& pack, std::uint32_t frame) {
  const IndexEntry& entry = pack.index[frame];
  std::uint64_t start = entry.offset;
  if (pack.file) {
    if (frame >= kFramesInMemory) return std::nullopt;
    start = 0;
    // With lengths 100, 50 and 80, frame 2 starts at byte 150 of `data`, whatever its offset in
    // the file is.
    for (std::uint32_t earlier = 0; earlier < frame; ++earlier) start += pack.index[earlier].length;
  }
  // The start is tested first, so the subtraction cannot go below zero.
  if (start > pack.data.size() || entry.length > pack.data.size() - start) return std::nullopt;
  return std::span(pack.data).subspan(static_cast<std::size_t>(start), entry.length);
}

// The byte ranges of the file the index names, from the data start: sorted,
// each overlap merged, so however the entries repeat or overlap no byte
// comes twice and nothing outside them is counted.
std::vector<std::pair<std::uint64_t, std::uint64_t>> named_ranges(const std::vector<IndexEntry>& index) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  ranges.reserve(index.size());
  for (const IndexEntry& entry : index) {
    // Empty codes name no bytes. The sum cannot wrap, because open has already passed every entry
    // through inside().
    if (entry.length > 0) ranges.emplace_back(entry.offset, entry.offset + entry.length);
  }
  std::ranges::sort(ranges);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> merged;
  for (const auto& range : ranges) {
    // Ranges that merely touch are joined too: [0,100), [40,60) and [100,150) become [0,150). The
    // max keeps a range nested in an earlier one from shortening it.
    if (!merged.empty() && range.first <= merged.back().second) {
      merged.back().second = std::max(merged.back().second, range.second);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

// Reads the frame codes the index names through `scratch` once, so that
// later frames come from the page cache; what lies outside them is not read.
std::expected<void, std::string> read_through(const Pack& pack, std::span<std::uint8_t> scratch) {
  for (const auto& [begin, end] : named_ranges(pack.index)) {
    for (std::uint64_t at_data = begin; at_data < end;) {
      // `scratch` must not be empty, or the step would be 0 and the loop would not end. Its
      // content is thrown away.
      const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(scratch.size(), end - at_data));
      if (auto read = read_at(pack.file.get(), scratch.first(step), pack.data_start + at_data); !read) return read;
      at_data += step;
    }
  }
  return {};
}

// Whether start + offset + length stays within the file, without wrapping.
bool inside(std::uint64_t start, const IndexEntry& entry, std::uint64_t file_length) {
  // Each subtraction is covered by the comparison before it. With the start at 100 in a file of
  // 1000 bytes, offset 800 and length 100 just fit, and length 101 does not.
  return start <= file_length && entry.offset <= file_length - start &&
         entry.length <= file_length - start - entry.offset;
}

// Writes through a fixed buffer; large blocks go straight to the file.
class BufferedWriter {
 public:
  explicit BufferedWriter(int fd) : borrowed_fd_(fd) { buffer_.reserve(kWriteBuffer); }

  bool write(std::span<const std::uint8_t> bytes) {
    // Older bytes go out first, which keeps the order: with 8000 bytes waiting, 300 more would
    // pass 8192, so the 8000 are written and the 300 are buffered. A block of the buffer's size or
    // more then finds the buffer empty.
    if (buffer_.size() + bytes.size() > kWriteBuffer && !flush()) return false;
    if (bytes.size() >= kWriteBuffer) return write_all(bytes);
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    return true;
  }
  bool write_u32(std::uint32_t v) { return write_le(v, 4); }
  bool write_u64(std::uint64_t v) { return write_le(v, 8); }
  // The class has no destructor that does this, so the caller must flush after the last write or
  // lose the buffered tail.
  bool flush() {
    const bool ok = write_all(buffer_);
    buffer_.clear();
    return ok;
  }

 private:
  bool write_le(std::uint64_t v, int bytes) {
    std::array<std::uint8_t, 8> out;
    // Lowest byte first, to match get_u32 and get_u64.
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
    return write(std::span(out.data(), bytes));
  }
  bool write_all(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
      // May take fewer bytes than offered; the loop goes on with the rest. After a failed call
      // errno is left for save to report.
      const ssize_t n = ::write(borrowed_fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
  }

  // Not closed here: save keeps the ownership, since it still has to sync and close the file.
  int borrowed_fd_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace

// Leaves the reader just behind the JSON, where open goes on with the index count.
std::expected<Header, std::string> Pack::read_header(BufferedReader& reader, const std::filesystem::path& path) {
  std::array<std::uint8_t, 4> magic;
  if (auto read = reader.read_exact(magic); !read) return std::unexpected(at(path, read.error()));
  if (magic != kMagic) return std::unexpected(at(path, "not a stinger pack"));
  auto length = read_u32(reader);
  if (!length) return std::unexpected(at(path, length.error()));
  const auto left = reader.remaining();
  // If the reader knows how much is left, an impossible length fails here, before any of the text
  // is read.
  if (left && *length > *left) return std::unexpected(at(path, kShortRead));
  std::string text;
  for (std::size_t done = 0; done < *length;) {
    const std::size_t step = std::min<std::size_t>(kHeaderStep, *length - done);
    text.resize(done + step);
    auto read = reader.read_exact(std::span(reinterpret_cast<std::uint8_t*>(text.data()) + done, step));
    if (!read) return std::unexpected(at(path, read.error()));
    done += step;
  }
  auto header = parse_header(text);
  if (!header) return std::unexpected(at(path, header.error()));
  return std::move(*header);
}

std::expected<Header, std::string> Pack::load_header(const std::filesystem::path& path) {
  auto file = open_read_only(path);
  if (!file) return std::unexpected(std::move(file.error()));
  BufferedReader reader(file->get(), kReadBuffer);
  return read_header(reader, path);
}

std::expected<Pack, std::string> Pack::open(const std::filesystem::path& path) {
  auto file = open_read_only(path);
  if (!file) return std::unexpected(std::move(file.error()));
  struct stat status {};
  if (::fstat(file->get(), &status) != 0) return std::unexpected(at(path, system_error_text(errno)));
  const auto file_length = static_cast<std::uint64_t>(status.st_size);

  // Given the file's length, so that remaining() has a value for the index check below.
  BufferedReader reader(file->get(), kReadBuffer, file_length);
  auto header = read_header(reader, path);
  if (!header) return std::unexpected(std::move(header.error()));

  const auto cut_short = [&] { return std::unexpected(at(path, "index cut short")); };
  const auto count = read_u32(reader);
  // Multiplied in 64 bits and compared before the allocation, so a damaged count cannot ask for
  // more memory than the file has bytes.
  if (!count || std::uint64_t{*count} * kEntryBytes > *reader.remaining()) return cut_short();
  std::vector<std::uint8_t> entries(std::size_t{*count} * kEntryBytes);
  if (!reader.read_exact(entries)) return cut_short();

  Pack pack;
  pack.header = std::move(*header);
  // Offsets in the index count from here, the first byte after the index.
  pack.data_start = reader.position();
  pack.index.reserve(*count);
  for (std::size_t i = 0; i < *count; ++i) {
    const std::uint8_t* e = entries.data() + i * kEntryBytes;
    const IndexEntry entry{get_u64(e), get_u32(e + 8)};
    if (!inside(pack.data_start, entry, file_length)) return cut_short();
    pack.index.push_back(entry);
  }
  // Elsewhere the header's frame count and the index size can be taken as equal.
  if (pack.header.frames != *count)
    return std::unexpected(at(path, fmt::format("{} frames in the index, header says {}", *count, pack.header.frames)));

  const std::size_t in_memory = std::min(kFramesInMemory, pack.index.size());
  std::uint64_t code_bytes = 0;
  for (std::size_t i = 0; i < in_memory; ++i) code_bytes += pack.index[i].length;
  pack.data.resize(static_cast<std::size_t>(code_bytes));
  // Packs the codes back to back, as code_in_memory expects. The step adds the length of frame i
  // before i moves on, so the order of the two matters.
  for (std::size_t i = 0, at_data = 0; i < in_memory; at_data += pack.index[i].length, ++i) {
    const auto code = std::span(pack.data).subspan(at_data, pack.index[i].length);
    if (auto read = read_at(file->get(), code, pack.data_start + pack.index[i].offset); !read)
      return std::unexpected(at(path, read.error()));
  }
  // Must come before read_through, which reads from the pack's own file.
  pack.file = std::move(*file);
  std::vector<std::uint8_t> scratch(kReadThroughBuffer);
  if (auto read = read_through(pack, scratch); !read) return std::unexpected(at(path, read.error()));
  return pack;
}

std::expected<void, std::string> Pack::save(const std::filesystem::path& path) const {
  // Its `data` holds the first frames' codes alone, so a file written from it would lack the rest.
  if (file) return std::unexpected(at(path, "an opened pack is not saved"));
  const std::string json = header_json(header);
  std::filesystem::path temporary = path;
  // Written beside the target, wipe.stk as wipe.stk.part, so the rename stays within one file
  // system and replaces the old pack in one step.
  temporary.replace_extension("stk.part");
  const auto failed = [&](int error) { return std::unexpected(at(temporary, system_error_text(error))); };
  // Both counts are stored in 32 bits.
  if (json.size() > std::numeric_limits<std::uint32_t>::max() || index.size() > std::numeric_limits<std::uint32_t>::max())
    return failed(EOVERFLOW);

  base::OwnedFd out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!out) return failed(errno);
  // The mode given to open applies only to a new file; a .part file that was already there keeps
  // its old mode without this.
  if (::fchmod(out.get(), 0600) != 0) return failed(errno);
  BufferedWriter writer(out.get());
  bool ok = writer.write(kMagic) && writer.write_u32(static_cast<std::uint32_t>(json.size())) &&
            writer.write(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size())) &&
            writer.write_u32(static_cast<std::uint32_t>(index.size()));
  for (const IndexEntry& entry : index)
    ok = ok && writer.write_u64(entry.offset) && writer.write_u32(static_cast<std::uint32_t>(entry.length));
  ok = ok && writer.write(data) && writer.flush();
  if (!ok) return failed(errno);
  // Synced before the rename, so that after a crash the final name does not stand for data that
  // never reached the disk.
  if (::fsync(out.get()) != 0) return failed(errno);
  // Closed by hand to see the error; release() keeps the owner from closing the descriptor a
  // second time.
  if (::close(out.release()) != 0) return failed(errno);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return std::unexpected(at(path, system_error_text(errno)));
  return {};
}

std::expected<void, std::string> Pack::decode_into(std::uint32_t frame, std::vector<std::uint8_t>& out) const {
  if (frame >= index.size()) return std::unexpected(fmt::format("{}: no frame {}", header.id, frame));
  const IndexEntry& entry = index[frame];
  std::span<const std::uint8_t> code;
  if (const auto in_memory = code_in_memory(*this, frame)) {
    code = *in_memory;
  } else if (file) {
    // `code` then points into this thread's buffer and stays valid until the next such read on the
    // thread. With positional reads, no file position is shared between threads either.
    CODE.resize(entry.length);
    if (auto read = read_at(file.get(), CODE, data_start + entry.offset); !read)
      return std::unexpected(fmt::format("{}: frame {}: {}", header.id, frame, read.error()));
    code = CODE;
  } else {
    // A pack made in memory has no file to fall back on, so an entry outside its data is an error.
    return std::unexpected(fmt::format("{}: frame {} past the data", header.id, frame));
  }
  if (auto decoded = rle_decode(code, header.width, header.height, out); !decoded)
    return std::unexpected(fmt::format("{}: frame {}: {}", header.id, frame, decoded.error()));
  return {};
}

}  // namespace show_trans::clip
