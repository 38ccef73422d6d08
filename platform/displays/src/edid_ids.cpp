/*
 * Derives an identifier for each output from a hash of its EDID, giving one entry per output at
 * the same index.
 */
#include <openssl/evp.h>

#include <algorithm>
#include <array>

#include "base/hex.hpp"
#include "displays/displays.hpp"

namespace displays {
namespace {

// The first 16 bytes of the digest in the 8-4-4-4-12 form.
std::string uuid_text(const std::vector<std::uint8_t>& bytes) {
  // Sized for the longest digest OpenSSL makes; SHA-256 fills 32 bytes, of which half are used.
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return base::uuid_text(std::span(digest).first<16>(), base::Letters::upper);
}

}  // namespace

std::vector<std::optional<std::string>> edid_ids(const std::vector<Output>& outputs) {
  std::vector<std::optional<std::string>> ids;
  ids.reserve(outputs.size());
  for (const Output& output : outputs) {
    if (output.edid.empty()) {
      ids.emplace_back();
      continue;
    }
    // The count includes the output itself, so 1 means unique. With two twins both get 2 and both
    // add their names, whichever comes first.
    const auto same_edid = std::ranges::count(outputs, output.edid, &Output::edid);
    std::vector<std::uint8_t> hashed = output.edid;
    if (same_edid > 1) hashed.insert(hashed.end(), output.name.begin(), output.name.end());
    ids.emplace_back(uuid_text(hashed));
  }
  return ids;
}

}  // namespace displays
