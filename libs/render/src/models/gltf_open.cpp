#include "render/detail/models/gltf_open.hpp"

#include <fmt/format.h>
#include <sys/stat.h>
#include <tiny_gltf.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/open_file.hpp"
#include "base/read_capped.hpp"
#include "render/detail/models/gltf_images.hpp"
#include "render/detail/models/gltf_validate.hpp"

namespace render::models {
namespace {

namespace fs = std::filesystem;

// The file's folder, resolved once; every file the document names must lie in it.
struct Confinement {
  fs::path folder;
};

bool inside(const std::string& file, const Confinement& c) {
  const fs::path path(file);
  for (const fs::path& part : path)
    if (part == "..") return false;
  std::error_code error;
  const fs::path resolved = fs::canonical(path, error);  // follows every symbolic link
  if (error) return false;
  const auto [folder_end, _] = std::mismatch(c.folder.begin(), c.folder.end(), resolved.begin(), resolved.end());
  return folder_end == c.folder.end() && resolved != c.folder;
}

// Whether a named file is there at all: one outside the folder is refused
// when it is read, so the refusal, not "not found", is what the caller sees.
bool exists(const std::string& file, void*) {
  std::error_code error;
  return fs::is_regular_file(file, error);
}

std::string expand(const std::string& file, void*) { return file; }

// A model file, and every buffer and picture file it names, is read whole.
constexpr std::uint64_t kModelFileCap = 256ull << 20;

bool read_whole(std::vector<unsigned char>* out, std::string* error, const std::string& file, void* confinement) {
  if (!inside(file, *static_cast<Confinement*>(confinement))) {
    if (error != nullptr) *error += "refused a file outside the model's folder: " + file + "\n";
    return false;
  }
  auto bytes = base::read_capped<std::vector<unsigned char>>(file, kModelFileCap);
  if (!bytes) {
    // The loader puts the file's name before the reason.
    if (error != nullptr) *error += (bytes.error().too_large ? bytes.error().reason : "cannot open " + file) + "\n";
    return false;
  }
  *out = std::move(*bytes);
  return true;
}

bool refuse_writes(std::string* error, const std::string&, const std::vector<unsigned char>&, void*) {
  if (error != nullptr) *error += "writing is not allowed\n";
  return false;
}

// The smallest GLB: its 12-byte header and the head of its JSON chunk.
constexpr std::uintmax_t kGlbHeaderBytes = 20;

// A file tinygltf would index into without looking (an empty one) or could
// not hold a document at all is refused before tinygltf sees it.
std::optional<std::string> refuse_size(std::uint64_t size, bool binary) {
  if (size == 0) return "empty file";
  if (binary && size < kGlbHeaderBytes) return fmt::format("{} bytes is too short for a GLB file", size);
  return std::nullopt;
}

// A binary container starts with the ASCII bytes "glTF"; anything else is JSON text.
bool starts_as_container(int fd) {
  char magic[4] = {};
  return ::pread(fd, magic, sizeof magic, 0) == sizeof magic && std::string_view(magic, sizeof magic) == "glTF";
}

std::string without_last_newline(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

void GltfDeleter::operator()(tinygltf::Model* model) const { delete model; }

std::expected<GltfDocument, std::string> open_gltf(const fs::path& path) {
  std::error_code error;
  Confinement confinement{fs::canonical(fs::absolute(path, error).parent_path(), error)};
  if (error) return std::unexpected(error.message());
  // Looked at through the one open that refuses a named pipe or a device
  // before tinygltf opens the file by its name.
  const auto opened = base::open_regular(path);
  if (!opened) return std::unexpected(opened.error().reason);
  struct stat info{};
  if (::fstat(opened->get(), &info) != 0) return std::unexpected(std::generic_category().message(errno));
  const bool binary = starts_as_container(opened->get());
  if (auto refusal = refuse_size(static_cast<std::uint64_t>(info.st_size), binary)) {
    return std::unexpected(std::move(*refusal));
  }
  GltfDocument model(new tinygltf::Model);
  ImageReading images{model.get()};
  tinygltf::TinyGLTF loader;
  loader.SetStoreOriginalJSONForExtrasAndExtensions(true);
  loader.SetFsCallbacks({&exists, &expand, &read_whole, &refuse_writes, &confinement});
  loader.SetImageLoader(&read_image, &images);
  std::string reason, warning;
  const std::string file = path.string();
  // tinygltf reports most faults as text but throws on some damaged input;
  // nothing of it may leave this call.
  try {
    const bool loaded = binary ? loader.LoadBinaryFromFile(model.get(), &reason, &warning, file)
                               : loader.LoadASCIIFromFile(model.get(), &reason, &warning, file);
    if (!loaded) return std::unexpected(reason.empty() ? "cannot load" : without_last_newline(reason));
  } catch (const std::bad_alloc&) {
    return std::unexpected(std::generic_category().message(ENOMEM));
  } catch (const std::exception& e) {
    return std::unexpected(fmt::format("damaged file ({})", e.what()));
  }
  if (auto fault = validate_document(*model)) return std::unexpected(std::move(*fault));
  return model;
}

models::ImageRgba8 image_to_rgba8(const tinygltf::Image& image) {
  models::ImageRgba8 out;
  const int channels = image.component;
  const bool floating = image.pixel_type == TINYGLTF_COMPONENT_TYPE_FLOAT;
  const std::size_t bytes = floating ? 4 : image.bits == 16 ? 2 : 1;
  if (image.width <= 0 || image.height <= 0 || channels < 1 || channels > 4) return out;
  const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  if (image.image.size() / bytes / static_cast<std::size_t>(channels) < count) return out;
  out.width = static_cast<std::uint32_t>(image.width);
  out.height = static_cast<std::uint32_t>(image.height);
  out.rgba.resize(count * 4);
  // One sample as a byte: 16-bit samples are little-endian and keep their
  // high byte; floats are clamped to 0..1 and truncated, NaN reading 0.
  auto sample = [&](std::size_t pixel, int c) -> std::uint8_t {
    const unsigned char* at = &image.image[(pixel * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)) * bytes];
    if (!floating) return at[bytes - 1];
    float v;
    std::memcpy(&v, at, sizeof v);
    return std::isnan(v) ? 0 : static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f);
  };
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* rgba = &out.rgba[i * 4];
    if (channels == 1) {
      rgba[0] = rgba[1] = rgba[2] = sample(i, 0);
    } else {
      for (int c = 0; c < std::min(channels, 3); ++c) rgba[c] = sample(i, c);
    }
    rgba[3] = channels == 4 ? sample(i, 3) : 255;
  }
  return out;
}

}  // namespace render::models
