/*
 * Finds, decodes and converts one picture, rave.png, into a premultiplied four-channel buffer of
 * kWidth by kHeight pixels. load takes the folder that folder() picked and reads the file through
 * read_picture, which checks the PNG header before it makes room for pixels and hands the rows to
 * premultiplied. picture does all this on its first call and keeps the outcome, a failure
 * included, for the rest of the process.
 */
#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "base/log.hpp"
#include "picture_decode/png.hpp"
#include "powers/effect.hpp"
#include "shell/app.hpp"
#include "shell/paths.hpp"

namespace powers::effect {
namespace {

namespace fs = std::filesystem;

fs::path fx_in(const fs::path& base) { return base / "show" / "fx"; }

// RGB pixels take their brightest channel as alpha (black becomes
// transparent, every colour already counts as premultiplied); RGBA pixels
// are premultiplied with truncation.
Picture premultiplied(const std::vector<std::uint8_t>& rows, picture_decode::png::ColourType colour) {
  Picture out(std::size_t{kWidth} * kHeight * 4);
  const std::size_t pixels = std::size_t{kWidth} * kHeight;
  for (std::size_t i = 0; i < pixels; ++i) {
    std::uint8_t* d = &out[i * 4];
    if (colour == picture_decode::png::ColourType::Rgb) {
      const std::uint8_t* s = &rows[i * 3];
      d[0] = s[0], d[1] = s[1], d[2] = s[2];
      // A pixel of 10, 200, 30 gets alpha 200, so no colour channel can exceed its alpha.
      d[3] = std::max({s[0], s[1], s[2]});
    } else {
      const std::uint8_t* s = &rows[i * 4];
      // Integer division rounds down: colour 200 at alpha 128 gives 25600 / 255 = 100.
      for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>(s[c] * s[3] / 255);
      d[3] = s[3];
    }
  }
  return out;
}

}  // namespace

std::optional<fs::path> folder(const char* show_fx, const std::optional<fs::path>& data_dir,
                               const std::optional<fs::path>& resource_dir) {
  // The override wins even when no picture lies there; a wrong folder shows up later as a logged
  // load failure.
  if (show_fx) return fs::path(show_fx);
  if (data_dir) {
    std::error_code error;
    // With an error_code, exists does not throw: a data folder that cannot be examined counts as
    // having no picture, and the resource folder is next.
    if (fs::exists(file_in(fx_in(*data_dir)), error)) return fx_in(*data_dir);
  }
  if (resource_dir) return fx_in(*resource_dir);
  return std::nullopt;
}

fs::path file_in(const fs::path& folder) { return folder / "rave.png"; }

std::expected<Picture, std::string> read_picture(const fs::path& file) {
  // The handle closes the file on every return below, refusals from the header included.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> handle(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!handle) return std::unexpected(std::system_category().message(errno));

  namespace png = picture_decode::png;
  std::vector<std::uint8_t> rows;
  png::ColourType colour = png::ColourType::Rgb;
  // Size and colour are refused from the header, before any pixel is read.
  const auto memory = [&](const png::Layout& layout) -> std::expected<std::span<std::uint8_t>, std::string> {
    if (layout.width != kWidth || layout.height != kHeight)
      return std::unexpected(fmt::format("{}x{}, not {}x{}", layout.width, layout.height, kWidth, kHeight));
    if (layout.colour != png::ColourType::Rgb && layout.colour != png::ColourType::Rgba)
      return std::unexpected(fmt::format("color type {}", png::name(layout.colour)));
    colour = layout.colour;
    // The span handed back points into rows, so rows must keep its size until decode is done.
    rows.resize(layout.row_bytes * layout.height);
    return std::span<std::uint8_t>(rows);
  };
  if (auto decoded = png::decode(handle.get(), {}, memory); !decoded)
    return std::unexpected(std::move(decoded.error()));
  return premultiplied(rows, colour);
}

std::optional<Picture> load(const std::optional<fs::path>& folder) {
  // Having no folder is silent; only a picture that was looked for and could not be read is
  // logged.
  if (!folder) return std::nullopt;
  const fs::path file = file_in(*folder);
  auto picture = read_picture(file);
  if (!picture) {
    base::log_error(fmt::format("power effect {} not loaded: {}", file.string(), picture.error()));
    return std::nullopt;
  }
  return std::move(*picture);
}

const std::optional<Picture>& picture(shell::App& app) {
  // The static is set up once, so app and the environment variable matter on the first call only,
  // and a picture added later is not picked up.
  static const std::optional<Picture> kPicture = [&app] {
    const auto data_dir = app.app_data_dir();
    return load(folder(std::getenv("STUDIO_SHOW_FX"), data_dir ? std::optional(*data_dir) : std::nullopt,
                       shell::paths::resource_dir()));
  }();
  return kPicture;
}

}  // namespace powers::effect
