/*
 * Builds the text keys under which models are cached and resolves the files an element names. A
 * key joins the model path with its face options and with the paths and stamps of its motion
 * files, so an edited clip produces a different key. `path_form` brings equivalent spellings of a
 * path to one text. `model_files_inside` and `read_face_gear` pass named files through
 * `base::confine` and report the first failure.
 */
#include "render/detail/model_key.hpp"

#include <algorithm>
#include <chrono>
#include <fmt/format.h>
#include <sys/stat.h>

#include "base/confine.hpp"
#include "base/read_capped.hpp"
#include "base/text.hpp"
#include "render/detail/file_bytes.hpp"

namespace render {
namespace {

// The source character a motion clip was made for when the element names
// none; it lives beside the packages, not in one.
constexpr std::string_view kDefaultCharacter = "../assets/characters/heroes/dancer-f1.gkch";

std::string stamped(const std::filesystem::path& dir, std::string_view relative) {
  const std::string path = join_text(dir, relative);
  return fmt::format("{}|{}", path, file_stamp_text(path));
}

}  // namespace

// An unreadable file yields a word instead of an error, so a key can still be built, and it
// changes once the file appears.
std::string file_stamp_text(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return "missing";
  // Whole nanoseconds, so two edits within a second can differ: 2 s and 5 ns give 2000000005.
  // Times before the epoch become 0.
  const std::int64_t ns = std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
  return fmt::format("{}-{}", static_cast<std::uint64_t>(info.st_size), std::max<std::int64_t>(ns, 0));
}

// By the rules of `std::filesystem`, an absolute `relative` replaces `dir` instead of being
// appended.
std::string join_text(const std::filesystem::path& dir, std::string_view relative) {
  return base::to_valid_utf8((dir / std::filesystem::path(relative)).native());
}

// Drops empty and `.` segments and a trailing slash, so `/a//./b/` becomes `/a/b`. It works on the
// text alone: `..` segments stay and links are not resolved.
std::string path_form(std::string_view text) {
  std::string out;
  if (text.starts_with('/')) out = "/";
  std::size_t start = 0;
  // The equality lets an empty last segment pass through; `start` then becomes size + 1, which
  // ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    if (!part.empty() && part != ".") {
      if (!out.empty() && out.back() != '/') out += '/';
      out += part;
    }
    start = end + 1;
  }
  return out;
}

std::string model_key(const std::filesystem::path& dir, const core::scene::Model& element) {
  std::string key = join_text(dir, element.src);
  if (element.face) {
    key += "#face";
    if (element.face->deform.pieces) key += "#pieces";
  }
  // Without a motion the key ends here, so `motion_from` and `moves` have no effect on it. The
  // model file's own stamp is not in the key; `RendererCore::model_is_fresh` compares that
  // separately.
  if (!element.motion) return key;
  const std::string clip = join_text(dir, *element.motion);
  const std::string source = join_text(dir, element.motion_skel ? *element.motion_skel : kDefaultCharacter);
  // Both paths come first and then both stamps in the same order; a changed default character
  // therefore also changes the key.
  key += fmt::format("#motion={}|{}|{}|{}", clip, source, file_stamp_text(clip), file_stamp_text(source));
  if (element.motion_from) key += "#from=" + stamped(dir, element.motion_from->src);
  if (element.moves) {
    key += "#moves=";
    for (std::size_t i = 0; i < element.moves->clips.size(); ++i) {
      if (i > 0) key += '|';
      key += stamped(dir, element.moves->clips[i].src);
    }
  }
  return key;
}

// Collects the names the element gives and stops at the first that fails. The default character is
// not among them, as the element does not name it.
std::expected<void, std::string> model_files_inside(const std::filesystem::path& dir,
                                                    const core::scene::Model& element) {
  std::vector<std::string_view> named{element.src};
  if (element.motion) named.push_back(*element.motion);
  if (element.motion_skel) named.push_back(*element.motion_skel);
  if (element.motion_from) named.push_back(element.motion_from->src);
  if (element.moves) {
    for (const auto& clip : element.moves->clips) named.push_back(clip.src);
  }
  for (const std::string_view name : named) {
    if (auto confined = base::confine(dir, name); !confined) {
      return std::unexpected(fmt::format("{}: {}", base::to_valid_utf8(name), confined.error()));
    }
  }
  return {};
}

std::expected<std::vector<gear::ManifestPiece>, std::string> read_face_gear(
    const std::filesystem::path& dir, const core::gear::Gear& gear) {
  const auto confined = base::confine(dir, gear.manifest);
  if (!confined) return std::unexpected(fmt::format("gear.manifest {}: {}", gear.manifest, confined.error()));
  const std::filesystem::path& path = *confined;
  const auto text = base::read_capped(path, kManifestFileCap);
  if (!text) return std::unexpected(text.error().about(path));
  auto manifest = gear::read_gear_pieces(*text);
  if (!manifest) return std::unexpected(manifest.error());
  std::vector<gear::ManifestPiece> selected;
  if (gear.pieces.empty()) {
    for (const auto& piece : *manifest) {
      // Without an explicit list all pieces are taken except `crown_halo`, which joins only when
      // it is the active one. An explicit list can name it regardless.
      if (piece.name != "crown_halo" || gear.active == "crown_halo") selected.push_back(piece);
    }
  } else {
    for (const std::string& name : gear.pieces) {
      // Pieces follow the order of the request, not of the manifest, and a name given twice yields
      // two entries.
      auto found = std::ranges::find(*manifest, name, &gear::ManifestPiece::name);
      if (found == manifest->end()) return std::unexpected(fmt::format("face gear: no piece {} in gear.json", name));
      selected.push_back(*found);
    }
  }
  // Piece files are relative to the manifest's own folder: for a manifest in `gear/`, `hat.bin` is
  // looked up in `gear/` too.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : dir;
  for (auto& piece : selected) piece.file = join_text(folder, piece.file);
  return selected;
}

}  // namespace render
