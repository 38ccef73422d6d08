// The built-in faces and the search for a system face.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "base/panic.hpp"
#include "base/user_dirs.hpp"
#include "stage_overlay/draw/face.hpp"

namespace stage_overlay::draw {
namespace {

namespace fs = std::filesystem;

constexpr float kBold = 700;

// The built-in files: "ZQ Pro" is a variable font set to bold, "Bebas Neue"
// a static one.
struct BuiltInFile {
  std::string_view name;
  bool set_weight;
};
constexpr std::array<BuiltInFile, 2> kBuiltIn = {{{"Inter-roman.var.ttf", true}, {"BebasNeue-Regular.otf", false}}};

const Face* load_built_in(const BuiltInFile& file) {
  for (const EmbeddedFont& font : embedded_fonts()) {
    if (font.name != file.name) continue;
    // Kept for the whole run: faces are referenced from every thread's glyph
    // cache and must never be destroyed.
    return try_face({font.bytes.begin(), font.bytes.end()}, file.set_weight, kBold).release();
  }
  return nullptr;
}

constexpr std::array<std::string_view, 14> kPreference = {
    "sfprodisplaybold", "sfprodisplaysemibold", "sfprodisplaymedium", "sfprodisplayregular", "sfns",
    "interbold",        "intersemibold",        "intermedium",        "interregular",        "inter",
    "segoeuib",         "helveticaneue",        "segoeui",            "helvetica"};

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Lower-cased, only ASCII letters and digits kept.
std::string squeezed(std::string_view text) {
  std::string out;
  for (char c : text) {
    c = ascii_lower(c);
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out.push_back(c);
  }
  return out;
}

std::optional<std::size_t> preference_of(const fs::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(), ascii_lower);
  if (extension != ".otf" && extension != ".ttf" && extension != ".ttc") return std::nullopt;
  const std::string stem = squeezed(file.stem().string());
  auto it = std::find(kPreference.begin(), kPreference.end(), stem);
  if (it == kPreference.end()) return std::nullopt;
  return static_cast<std::size_t>(it - kPreference.begin());
}

// A folder under an environment variable's path. Only absolute paths: a
// relative one (such as a default written for another system) would be read
// from the working folder.
void add_under(std::vector<fs::path>& folders, const char* base, std::string_view below) {
  if (!base || !*base) return;
  const fs::path root(base);
  if (root.is_absolute()) folders.push_back(root / below);
}

std::optional<std::vector<std::uint8_t>> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

namespace faces {

const Face& BuiltIn::operator[](std::size_t index) const {
  static const std::array<const Face*, 2> faces = [] {
    std::array<const Face*, 2> loaded{};
    for (std::size_t i = 0; i < loaded.size(); ++i) {
      loaded[i] = load_built_in(kBuiltIn[i]);
      if (!loaded[i]) base::panic("bundled font");
    }
    return loaded;
  }();
  return *faces.at(index);
}

}  // namespace faces

const Face& face_named(std::string_view name) { return faces::FACES[name == "Bebas Neue" ? 1 : 0]; }

std::vector<fs::path> system_font_folders() {
  std::vector<fs::path> folders;
  add_under(folders, std::getenv("LOCALAPPDATA"), "Microsoft/Windows/Fonts");
  const char* windir = std::getenv("WINDIR");
  add_under(folders, windir ? windir : "C:\\Windows", "Fonts");
  if (const auto home = base::home_dir()) {
    folders.push_back(*home / "Library/Fonts");
    folders.push_back(*home / ".local/share/fonts");
  }
  for (const char* system : {"/Library/Fonts", "/System/Library/Fonts", "/usr/share/fonts"}) folders.emplace_back(system);
  return folders;
}

std::vector<fs::path> system_font_candidates(std::span<const fs::path> folders) {
  std::vector<std::pair<std::size_t, fs::path>> found;
  for (const fs::path& folder : folders) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator(); it.increment(error)) {
      if (auto preference = preference_of(it->path().filename())) found.emplace_back(*preference, it->path());
    }
  }
  std::sort(found.begin(), found.end());
  std::vector<fs::path> paths;
  for (auto& [preference, path] : found) paths.push_back(std::move(path));
  return paths;
}

std::unique_ptr<const Face> system_face() {
  for (const fs::path& path : system_font_candidates(system_font_folders())) {
    auto bytes = read_file(path);
    if (!bytes) continue;
    if (auto face = try_face(std::move(*bytes), true, kBold)) return face;
  }
  return nullptr;
}

namespace text_face {

const Face* SystemFace::get() const {
  // Kept for the whole run, like the built-in faces.
  static const Face* face = system_face().release();
  return face;
}

}  // namespace text_face

}  // namespace stage_overlay::draw
