#include "sample_table.hpp"

#include <algorithm>
#include <new>
#include <optional>

#include "be_reader.hpp"

namespace video::mp4 {
namespace {

// A track's samples take no more memory than the largest `moov` read: a
// constant sample size lets a small index claim a count no table backs.
constexpr std::uint64_t kMaxSamples = kMaxMoovBytes / sizeof(Sample);

// A table of fixed-size entries after a count at payload offset 4; every
// entry of the count lies inside the payload.
struct Table {
  BeReader payload{{}};
  std::uint64_t first = 8;  // offset of entry 0
  std::uint32_t entry_bytes = 4;
  std::uint32_t count = 0;

  std::uint32_t u32(std::uint32_t index, std::uint32_t field = 0) const {
    return *payload.u32(first + std::uint64_t{index} * entry_bytes + field);
  }
};

std::optional<Table> table(Bytes payload, std::uint32_t entry_bytes, std::uint64_t first = 8) {
  const BeReader reader(payload);
  const auto count = reader.u32(4);
  if (!count || payload.size() < 8 || !reader.holds(first, std::uint64_t{*count} * entry_bytes)) return std::nullopt;
  return Table{reader, first, entry_bytes, *count};
}

std::optional<Table> required(Bytes stbl, std::string_view type, std::uint32_t entry_bytes) {
  const auto box = find_box(stbl, type);
  if (!box) return std::nullopt;
  return table(*box, entry_bytes);
}

// One of `stts` and `ctts`: runs of (sample count, value). A run that is used
// up moves on to the next run with samples; past the last run its value
// keeps being used. An empty table gives 0.
class RunWalk {
 public:
  explicit RunWalk(const Table* runs) : runs_(runs) {
    if (runs_ && runs_->count > 0) left_ = runs_->u32(0);
  }
  std::uint32_t next() {
    if (!runs_ || runs_->count == 0) return 0;
    while (left_ == 0 && index_ + 1 < runs_->count) left_ = runs_->u32(++index_);
    if (left_ > 0) --left_;
    return runs_->u32(index_, 4);
  }

 private:
  const Table* runs_;
  std::uint32_t index_ = 0;
  std::uint32_t left_ = 0;
};

// The chunk map: the samples of chunk c (1-based) come from the last `stsc`
// entry whose first chunk is not after c. With the suffix minima of the
// first chunks (non-decreasing), that entry is the last one whose suffix
// minimum is not after c, found by binary search even in an unordered map.
class ChunkMap {
 public:
  explicit ChunkMap(const Table& stsc) : stsc_(stsc), suffix_min_(stsc.count) {
    for (std::uint32_t i = stsc.count; i-- > 0;) {
      suffix_min_[i] = i + 1 < stsc.count ? std::min(stsc.u32(i), suffix_min_[i + 1]) : stsc.u32(i);
    }
  }
  // None when no entry starts at or before the chunk.
  std::optional<std::uint32_t> samples_in(std::uint64_t chunk) const {
    const auto end = std::upper_bound(suffix_min_.begin(), suffix_min_.end(), chunk,
                                      [](std::uint64_t c, std::uint32_t first) { return c < first; });
    if (end == suffix_min_.begin()) return std::nullopt;
    return stsc_.u32(static_cast<std::uint32_t>(end - suffix_min_.begin() - 1), 4);
  }

 private:
  const Table& stsc_;
  std::vector<std::uint32_t> suffix_min_;
};

// How many of `wanted` samples the chunk map describes, counted until it
// reaches `wanted`: what the sample vector may reserve.
std::uint64_t described(const ChunkMap& map, std::uint32_t chunks, std::uint64_t wanted) {
  std::uint64_t total = 0;
  for (std::uint64_t chunk = 1; chunk <= chunks && total < wanted; ++chunk) total += map.samples_in(chunk).value_or(0);
  return std::min(total, wanted);
}

}  // namespace

std::expected<std::vector<Sample>, std::string> read_sample_table(Bytes stbl, TableTimes times,
                                                                  std::uint64_t file_length) {
  const auto malformed = std::unexpected(std::string("malformed sample table"));
  const auto stsz_box = find_box(stbl, "stsz");
  if (!stsz_box) return malformed;
  const BeReader stsz(*stsz_box);
  const auto constant_size = stsz.u32(4);
  const auto count = stsz.u32(8);
  if (!constant_size || !count || stsz.size() < 12) return malformed;
  if (*constant_size == 0 && !stsz.holds(12, std::uint64_t{*count} * 4)) return malformed;
  // A constant size is backed by no table: its count cannot exceed what the
  // file could hold.
  if (*constant_size != 0 && *count > file_length / *constant_size) return malformed;
  if (*count > kMaxSamples) return malformed;

  const bool wide = !find_box(stbl, "stco");
  const auto chunks = required(stbl, wide ? "co64" : "stco", wide ? 8 : 4);
  const auto stsc = required(stbl, "stsc", 12);
  const auto stts = required(stbl, "stts", 8);
  if (!chunks || !stsc || !stts) return malformed;
  std::optional<Table> ctts;
  if (const auto box = find_box(stbl, "ctts")) {
    ctts = table(*box, 8);
    if (!ctts) return malformed;
  }
  std::optional<Table> stss;
  if (const auto box = find_box(stbl, "stss")) {
    stss = table(*box, 4);
    if (!stss) return malformed;
  }

  // Both are sized from the tables' counts; memory that cannot be had fails the table.
  std::optional<ChunkMap> chunk_map;
  std::vector<Sample> samples;
  try {
    chunk_map.emplace(*stsc);
    samples.reserve(described(*chunk_map, chunks->count, *count));
  } catch (const std::bad_alloc&) {
    return malformed;
  }
  const ChunkMap& map = *chunk_map;
  RunWalk deltas(&*stts);
  RunWalk offsets(ctts ? &*ctts : nullptr);
  std::uint32_t sync_index = 0;
  Int128 decode_time = 0;
  bool complete = false;
  for (std::uint32_t chunk = 0; chunk < chunks->count && !complete; ++chunk) {
    const auto per_chunk = map.samples_in(std::uint64_t{chunk} + 1);
    if (!per_chunk) return malformed;
    std::uint64_t offset = wide ? *chunks->payload.u64(8 + std::uint64_t{chunk} * 8) : chunks->u32(chunk);
    for (std::uint32_t i = 0; i < *per_chunk; ++i) {
      if (samples.size() == *count) {
        complete = true;  // later chunks are ignored
        break;
      }
      const std::uint32_t delta = deltas.next();
      const auto composition = static_cast<std::int32_t>(offsets.next());
      const auto index = static_cast<std::uint32_t>(samples.size());
      bool sync = true;
      if (stss) {
        while (sync_index < stss->count && stss->u32(sync_index) <= index) ++sync_index;
        sync = sync_index < stss->count && stss->u32(sync_index) == std::uint64_t{index} + 1;
      }
      const std::uint32_t size = *constant_size != 0 ? *constant_size : *stsz.u32(12 + std::uint64_t{index} * 4);
      const Int128 pts = to_ticks(decode_time + composition, times.media_timescale) + times.shift;
      samples.push_back({offset, clamp_i64(pts), clamp_i64(to_ticks(delta, times.media_timescale)), size, sync});
      offset += size;
      decode_time += delta;
    }
  }
  if (samples.size() != *count) return malformed;
  return samples;
}

}  // namespace video::mp4
