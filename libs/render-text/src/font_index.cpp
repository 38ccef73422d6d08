/*
 * Builds the list of usable faces and answers requests from it. Folders come from the environment,
 * the program's location and fixed system paths; each is walked, each font file is opened, and its
 * faces are described from a few small table reads instead of loading the whole file. A file or
 * face that cannot be read is left out without an error. The compiled-in face goes in first, and
 * index order matters later because pick_font settles equal scores in favour of the earlier entry.
 */
#include "render_text/font_index.hpp"

#include <algorithm>
#include <cerrno>
#include <compare>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <unistd.h>

#include "base/files.hpp"
#include "base/owned_fd.hpp"
#include "base/panic.hpp"
#include "base/text.hpp"
#include "be.hpp"
#include "render_text/sfnt_tables.hpp"
#include "source_fonts.hpp"
#include "stage_overlay/draw/face.hpp"

namespace render_text::font {
namespace fs = std::filesystem;
namespace {

bool ascii_iequal(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return low(x) == low(y);
  });
}

bool is_font_file(const fs::path& file) {
  std::string ext = file.extension().string();
  // The extension includes its dot, so fewer than two characters means there is nothing to
  // compare.
  if (ext.size() < 2 || !base::is_valid_utf8(ext)) return false;
  ext.erase(0, 1);
  return ascii_iequal(ext, "ttf") || ascii_iequal(ext, "otf") || ascii_iequal(ext, "ttc") || ascii_iequal(ext, "otc");
}

struct TableRecord {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

std::optional<std::vector<unsigned char>> read_table(int fd, const std::vector<unsigned char>& dir, std::uint32_t tag) {
  // A directory record is 16 bytes: tag, checksum, offset, length. The loop bound guarantees a
  // whole record, which is why the reads below are dereferenced unchecked.
  for (std::size_t at = 0; at + 16 <= dir.size(); at += 16) {
    if (*u32(dir, at) != tag) continue;
    // Table offsets count from the start of the file, also inside a collection, so the face's own
    // offset is not added.
    return read_font_range(fd, *u32(dir, at + 8), *u32(dir, at + 12));
  }
  return std::nullopt;
}

constexpr std::uint32_t tag(const char (&t)[5]) {
  // Going through uint8_t first stops a negative char from spreading its sign over the higher
  // bytes. "name" becomes 0x6E616D65, the same value u32 reads from a file.
  return (std::uint32_t(std::uint8_t(t[0])) << 24) | (std::uint32_t(std::uint8_t(t[1])) << 16) |
         (std::uint32_t(std::uint8_t(t[2])) << 8) | std::uint32_t(std::uint8_t(t[3]));
}

std::optional<FaceInfo> index_face(int fd, std::uint32_t offset) {
  auto head = read_font_range(fd, offset, 12);
  if (!head) return std::nullopt;
  // The table count is 16 bits, so the directory is at most 65535 * 16 = 1048560 bytes, just under
  // kMaxFontRange.
  auto dir = read_font_range(fd, std::uint64_t{offset} + 12, std::uint64_t{*u16(*head, 4)} * 16);
  if (!dir) return std::nullopt;
  auto name = read_table(fd, *dir, tag("name"));
  if (!name) return std::nullopt;
  // Name ID 16 is the typographic family, which groups all weights under one name; many fonts
  // carry only ID 1. A face with neither cannot be asked for and is dropped.
  auto family = family_name(*name, 16);
  if (!family) family = family_name(*name, 1);
  if (!family) return std::nullopt;
  FaceInfo info;
  info.family = std::move(*family);
  // Without a usable OS/2 table the face stays indexed with the defaults, weight 400 and upright.
  if (auto os2 = read_table(fd, *dir, tag("OS/2"))) {
    if (auto style = os2_style(*os2)) {
      info.weight = style->weight;
      info.italic = style->italic;
    }
  }
  if (auto fvar = read_table(fd, *dir, tag("fvar"))) info.weight_axis = fvar_weight_axis(*fvar);
  return info;
}

void index_file(const fs::path& file, bool own, FontIndex& out) {
  base::OwnedFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return;
  auto head = read_font_range(fd.get(), 0, 12);
  if (!head) return;
  // A plain font file is treated as a collection of one face at offset 0.
  std::vector<std::uint32_t> offsets{0};
  if (*u32(*head, 0) == tag("ttcf")) {
    // The cap bounds the work a header can demand: at most 64 faces, so the offset list is at most
    // 256 bytes.
    std::uint32_t count = std::min<std::uint32_t>(*u32(*head, 8), 64);
    auto table = read_font_range(fd.get(), 12, std::uint64_t{count} * 4);
    if (!table) return;
    offsets.clear();
    for (std::uint32_t i = 0; i < count; ++i) offsets.push_back(*u32(*table, 4 * i));
  }
  for (std::uint32_t i = 0; i < offsets.size(); ++i) {
    auto info = index_face(fd.get(), offsets[i]);
    if (!info) continue;
    info->path = file;
    // The number is the position in the offset list, counting rejected faces too: if face 0 fails,
    // the next one is still 1.
    info->face = i;
    info->own = own;
    out.push_back(std::move(*info));
  }
}

// Sub-folders are walked depth-first, the last found first. A folder met again
// through a link is skipped, so links to parent folders cannot loop.
void walk(const fs::path& root, bool own, std::set<fs::path>& walked, FontIndex& out) {
  std::vector<fs::path> stack{root};
  while (!stack.empty()) {
    fs::path folder = std::move(stack.back());
    stack.pop_back();
    std::error_code ec;
    fs::path canonical = fs::canonical(folder, ec);
    // The canonical path is the key, so two links to one folder count as the same folder. Folders
    // that cannot be resolved are skipped here as well.
    if (ec || !walked.insert(canonical).second) continue;
    fs::directory_iterator it(folder, ec);
    if (ec) continue;
    for (const auto& entry : it) {
      if (entry.is_directory(ec)) stack.push_back(entry.path());
      else if (is_font_file(entry.path())) index_file(entry.path(), own, out);
    }
  }
}

}  // namespace

EnvLookup process_environment() {
  return [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value || !base::is_valid_utf8(value)) return std::nullopt;
    return std::string(value);
  };
}

std::vector<FontFolder> font_folders(const EnvLookup& env, const std::optional<fs::path>& exe_dir) {
  std::vector<FontFolder> folders;
  auto from_env = [&](std::string_view name, std::string_view under, bool own) {
    if (auto value = env(name)) folders.push_back({fs::path(*value) / under, own});
  };
  from_env("SHOW_FONTS", "", true);
  if (exe_dir) {
    folders.push_back({*exe_dir / "assets/fonts", true});
    folders.push_back({*exe_dir / "../Resources/assets/fonts", true});
  }
  folders.push_back({source_font_folder(), true});
  from_env("WINDIR", "Fonts", false);
  from_env("LOCALAPPDATA", "Microsoft/Windows/Fonts", false);
  for (const char* system : {"/System/Library/Fonts", "/Library/Fonts", "/usr/share/fonts", "/usr/local/share/fonts"})
    folders.push_back({system, false});
  from_env("HOME", "Library/Fonts", false);
  from_env("HOME", ".local/share/fonts", false);
  // Joining with an empty name leaves a trailing slash: "/a" / "" gives "/a/", which is brought
  // back to "/a" here.
  for (auto& folder : folders)
    if (!folder.path.empty() && folder.path.filename().empty()) folder.path = folder.path.parent_path();
  return folders;
}

FontIndex index_fonts(std::span<const FontFolder> folders) {
  FontIndex index{compiled_in_face()};
  std::set<fs::path> roots;
  for (const auto& folder : folders) {
    std::error_code ec;
    // Folders that do not exist fail here and are passed over, so the list may name paths of other
    // platforms. Two spellings of one root are walked once, under the own flag of the first.
    fs::path canonical = fs::canonical(fs::absolute(folder.path, ec), ec);
    if (ec || !roots.insert(canonical).second) continue;
    std::set<fs::path> walked;
    walk(canonical, folder.own, walked, index);
  }
  // Copies of Inter in the program's own folders give way to the compiled-in one, which has no
  // path and so survives this filter. Inter from a system folder stays.
  std::erase_if(index, [](const FaceInfo& f) { return f.path && f.own && ascii_iequal(f.family, "inter"); });
  return index;
}

const FontIndex& build_font_index() {
  static const FontIndex index = [] {
    std::error_code ec;
    // The link exists on Linux; elsewhere the read fails, exe_dir stays empty and font_folders
    // leaves out the two folders beside the program.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    std::optional<fs::path> exe_dir;
    if (!ec && exe.has_parent_path()) exe_dir = exe.parent_path();
    auto folders = font_folders(process_environment(), exe_dir);
    return index_fonts(folders);
  }();
  return index;
}

std::span<const unsigned char> compiled_in_inter() {
  for (const auto& font : stage_overlay::draw::embedded_fonts())
    if (font.name == "Inter-roman.var.ttf") return font.bytes;
  base::panic("Inter is compiled in");
}

FaceInfo compiled_in_face() {
  return FaceInfo{"Inter", std::nullopt, WeightAxis{100, 400, 900}, 0, 400, false, true};
}

FontChoice pick_font(const FontIndex& index, std::string_view family, std::uint16_t weight) {
  auto candidates = [&](auto&& keep) {
    std::vector<const FaceInfo*> out;
    for (const auto& face : index)
      if (keep(face)) out.push_back(&face);
    return out;
  };
  auto found = candidates([&](const FaceInfo& f) { return ascii_iequal(f.family, family); });
  // An unknown family falls back to the face without a path, the compiled-in one.
  if (found.empty()) found = candidates([](const FaceInfo& f) { return !f.path; });
  if (found.empty()) base::panic("Inter is always indexed");
  float w = weight;
  auto effective = [&](const FaceInfo& f) {
    return f.weight_axis ? std::clamp(w, f.weight_axis->min, f.weight_axis->max) : static_cast<float>(f.weight);
  };
  // The score is the distance from the wanted weight to the nearest one the face can give, plus a
  // large penalty for italics. For 650, a face with an axis from 100 to 900 scores 0, an upright
  // 400 scores 250 and an italic 650 scores 10000.
  auto score = [&](const FaceInfo& f) { return (f.italic ? 10000.0f : 0.0f) + std::fabs(effective(f) - w); };
  const FaceInfo* best = found.front();
  float best_score = score(*best);
  for (const FaceInfo* f : found) {
    float s = score(*f);
    // Strictly less keeps the earlier face on a tie. strong_order also ranks NaN, so the
    // comparison is defined for any float.
    if (std::strong_order(s, best_score) < 0) {
      best = f;
      best_score = s;
    }
  }
  FontChoice choice{*best, std::nullopt};
  if (best->weight_axis) choice.wght = effective(*best);
  return choice;
}

FontBytes load_font_bytes(const FaceInfo& face) {
  if (!face.path) {
    auto bytes = compiled_in_inter();
    return std::make_shared<const std::vector<unsigned char>>(bytes.begin(), bytes.end());
  }
  auto text = base::read_file(*face.path);
  if (!text) return nullptr;
  return std::make_shared<const std::vector<unsigned char>>(text->begin(), text->end());
}

std::optional<std::vector<unsigned char>> read_font_range(int fd, std::uint64_t offset, std::uint64_t length) {
  if (length > kMaxFontRange) return std::nullopt;
  std::vector<unsigned char> out(length);
  std::size_t done = 0;
  while (done < length) {
    // pread may deliver fewer bytes than asked, so the loop continues from done. Zero means the
    // end of the file came first, and the partial data is discarded.
    ssize_t n = ::pread(fd, out.data() + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    done += static_cast<std::size_t>(n);
  }
  return out;
}

}  // namespace render_text::font
