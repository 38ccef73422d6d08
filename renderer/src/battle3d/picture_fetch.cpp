#include "renderer/battle3d/picture_fetch.hpp"

#include "base/owned_fd.hpp"
#include "base/process.hpp"
#include "base/read_capped.hpp"
#include "renderer/battle3d/picture_decode.hpp"
#include "renderer/battle3d/picture_links.hpp"
#include "stage_overlay/sample.hpp"

namespace renderer::battle3d {
namespace {

// The picture file's bytes from a path or a descriptor, or nothing once it
// gives more than the largest picture file (the rest is never read).
template <typename Source>
std::optional<std::vector<std::uint8_t>> read_picture(const Source& source) {
  auto bytes = base::read_capped<std::vector<std::uint8_t>>(source, kLargestPictureFile);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> download(const std::string& curl, const std::string& link) {
  auto child = base::spawn(curl,
                           {"--silent", "--fail", "--proto", "=https", "--max-redirs", "0", "--max-filesize",
                            "4194304", "--max-time", "15", "--output", "-", link},
                           {base::Stdio::Null, base::Stdio::Pipe, base::Stdio::Null});
  if (!child) return std::nullopt;
  const base::OwnedFd out(child->take_stdout());
  auto body = read_picture(out.get());
  // curl's own limit misses a body whose length is not announced: a body
  // over the limit ends the download here.
  if (!body) child->kill();
  const auto status = child->wait();
  if (!body || status != 0) return std::nullopt;
  return body;
}

std::optional<std::vector<std::uint8_t>> fetch_picture(const std::string& link, std::uint32_t size) {
  if (stage_overlay::sample::sample_number(link))
    return stage_overlay::sample::sample_photo(link, static_cast<std::int32_t>(size));
  auto file = is_local_gift_picture(link) ? read_picture(link) : download(kCurlProgram, link);
  if (!file) return std::nullopt;
  return decode_square_picture(*file, size);
}

}  // namespace renderer::battle3d
