// The zip subset a world package may use, read from the package in memory.
// Every check runs in a fixed order, so a package that breaks several rules
// always gets the same message.
#include <algorithm>
#include <set>

#include "base/text.hpp"
#include "stage_world/world.hpp"

namespace stage_world {
namespace {

constexpr std::size_t kEndRecordBytes = 22;
constexpr std::size_t kCentralHeaderBytes = 46;
constexpr std::size_t kLocalHeaderBytes = 30;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kMaxEntries = 4096;
constexpr std::size_t kMaxParts = 9;
constexpr std::uint64_t kMaxSceneBytes = 1ull << 20;
constexpr std::uint64_t kMaxEntryBytes = 32ull << 20;
constexpr std::uint32_t kUnixTypeBits = 0x7000;

// Little-endian fields; the caller has checked the bounds.
std::uint32_t read16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}
std::uint32_t read32(std::string_view bytes, std::size_t at) { return read16(bytes, at) | read16(bytes, at + 2) << 16; }

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

struct EndRecord {
  std::size_t entries = 0;
  std::uint64_t directory_offset = 0;
  std::uint64_t directory_end = 0;
};

std::expected<EndRecord, std::string_view> read_end_record(std::string_view package) {
  if (package.size() < kEndRecordBytes) return std::unexpected(kDamaged);
  const std::size_t at = package.size() - kEndRecordBytes;
  const std::uint64_t directory_size = read32(package, at + 12);
  const std::uint64_t directory_offset = read32(package, at + 16);
  const std::uint32_t entries = read16(package, at + 10);
  if (read32(package, at) != kEndSignature || read16(package, at + 4) != 0 || read16(package, at + 6) != 0 ||
      read16(package, at + 8) != entries || directory_size + directory_offset + kEndRecordBytes != package.size() ||
      read16(package, at + 20) != 0)
    return std::unexpected(kDamaged);
  if (entries > kMaxEntries) return std::unexpected(kTooManyEntries);
  return EndRecord{entries, directory_offset, at};
}

std::size_t part_count(std::string_view name) { return static_cast<std::size_t>(std::ranges::count(name, '/')) + 1; }

// The entries so far and the names they claim, letter case ignored.
struct Names {
  std::set<std::string> folders;
  std::set<std::string> files;
};

}  // namespace

std::expected<std::vector<Entry>, std::string_view> plan(std::string_view package) {
  const auto end_record = read_end_record(package);
  if (!end_record) return std::unexpected(end_record.error());
  const std::uint64_t directory_end = end_record->directory_end;

  std::vector<Entry> entries;
  Names names;
  std::uint64_t unpacked = 0;
  std::uint64_t at = end_record->directory_offset;
  for (std::size_t index = 0; index < end_record->entries; ++index) {
    if (at + kCentralHeaderBytes > package.size() || read32(package, at) != kCentralSignature)
      return std::unexpected(kDamaged);
    const std::uint32_t name_length = read16(package, at + 28);
    if (at + kCentralHeaderBytes + name_length > package.size()) return std::unexpected(kDamaged);
    const std::string_view name = package.substr(at + kCentralHeaderBytes, name_length);
    if (!base::is_valid_utf8(name)) return std::unexpected(kBadEntryName);
    const std::uint64_t next =
        at + kCentralHeaderBytes + name_length + read16(package, at + 30) + read16(package, at + 32);
    if (next > directory_end) return std::unexpected(kDamaged);

    const std::uint32_t flags = read16(package, at + 8);
    const std::uint32_t method = read16(package, at + 10);
    const std::uint64_t stored_size = read32(package, at + 20);
    const std::uint64_t size = read32(package, at + 24);
    if ((flags & 1) != 0 || (method != 0 && method != 8) || (method == 0 && stored_size != size))
      return std::unexpected(kNotStoreOrDeflate);
    if (((read32(package, at + 38) >> 16) & kUnixTypeBits) != 0) return std::unexpected(kLinkEntry);
    if (!out_path("/placeholder", name)) return std::unexpected(kBadEntryName);
    if (part_count(name) > kMaxParts) return std::unexpected(kNestedTooDeep);
    if (size > (name == "scene.json" ? kMaxSceneBytes : kMaxEntryBytes)) return std::unexpected(kEntryTooLarge);
    unpacked += size;
    if (unpacked > kMaxUnpackedBytes) return std::unexpected(kTooLargeUnpacked);

    const std::string folded = lower(name);
    for (std::size_t slash = folded.find('/'); slash != std::string::npos; slash = folded.find('/', slash + 1))
      names.folders.insert(folded.substr(0, slash));
    if (!names.files.insert(folded).second) return std::unexpected(kDuplicateName);

    const std::uint64_t local = read32(package, at + 42);
    if (local + kLocalHeaderBytes > package.size() || read32(package, local) != kLocalSignature)
      return std::unexpected(kDamaged);
    const std::uint64_t start = local + kLocalHeaderBytes + read16(package, local + 26) + read16(package, local + 28);
    const std::uint64_t end = start + stored_size;
    if (end > end_record->directory_offset) return std::unexpected(kDamaged);

    entries.push_back(Entry{std::string(name), read32(package, at + 16), start, end, size, method == 8});
    at = next;
  }

  if (at != directory_end) return std::unexpected(kDamaged);
  if (names.folders.size() + names.files.size() > kMaxEntries) return std::unexpected(kTooManyEntries);
  if (std::ranges::any_of(names.folders, [&](const std::string& folder) { return names.files.contains(folder); }))
    return std::unexpected(kDuplicateName);
  if (std::ranges::none_of(entries, [](const Entry& entry) { return entry.name == "scene.json"; }))
    return std::unexpected(kNoScene);
  return entries;
}

}  // namespace stage_world
