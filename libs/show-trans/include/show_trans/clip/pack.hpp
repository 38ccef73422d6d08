#pragma once
// Stinger pack files ("STK1"): a clip's header, an index of frame codes and
// the codes themselves, so the player opens a clip fast, keeps only its first
// frames in memory and decodes any frame on demand.
//
// Layout, integers little-endian: "STK1", u32 H, H bytes of compact header
// JSON, u32 N, N index entries of (u64 offset from the data start, u32
// length), then the frame data.
//
// Packs read from disk are untrusted: every count and entry is checked
// against the file's length before anything is reserved for it.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "show_trans/clip/header.hpp"
#include "show_trans/clip/reader.hpp"

namespace show_trans::clip {

struct IndexEntry {
  std::uint64_t offset = 0;  // from the start of the frame data
  std::size_t length = 0;
  friend bool operator==(const IndexEntry&, const IndexEntry&) = default;
};

// A pack made in memory holds every frame code in `data` and has no file; an
// opened pack holds the codes of its first frames (up to 4) back to back, so
// what it keeps is bounded by those frames' lengths whatever their offsets,
// and keeps its file open until it is destroyed. No operation changes a pack, so one pack
// may be shared read-only between threads.
struct Pack {
  Header header;
  std::vector<IndexEntry> index;  // one per frame, in frame order
  std::vector<std::uint8_t> data;
  std::uint64_t data_start = 0;   // file offset of the frame data (opened packs)
  base::OwnedFd file;                // read-only; present exactly for opened packs

  // Header, whole index and the first frame codes in memory; then the frame
  // codes the index names (and nothing past them, however long the file) are
  // read through once so later frames come from the page cache. The file is
  // opened with `base::open_regular`.
  static std::expected<Pack, std::string> open(const std::filesystem::path& path);
  // Magic and header only: whether a cached pack can be reused.
  static std::expected<Header, std::string> load_header(const std::filesystem::path& path);
  // Magic, header length and header from a reader at the start of a pack,
  // reading in bounded steps; `path` is only used in messages.
  static std::expected<Header, std::string> read_header(BufferedReader& reader, const std::filesystem::path& path);

  // Writes an in-memory pack to "<path without extension>.stk.part" (0600),
  // syncs it and renames it over `path`. An opened pack is refused without
  // touching any file; a failure leaves the temporary file behind and `path`
  // as it was.
  std::expected<void, std::string> save(const std::filesystem::path& path) const;

  // Decodes frame `frame` into `out` (resized to width x height x 4 bytes):
  // from memory when its code is there, else by one positional read into this
  // thread's reused code buffer. Safe on several threads at once.
  std::expected<void, std::string> decode_into(std::uint32_t frame, std::vector<std::uint8_t>& out) const;
};

}  // namespace show_trans::clip
