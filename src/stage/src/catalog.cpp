/*
 * Reads the media catalogue from JSON and names the address its media must lie under. The document
 * as a whole must be an object with "v" equal to 1, or nothing is returned. Past that point
 * reading is lenient: each list drops its bad entries one by one and keeps the rest.
 */
#include "stage/catalog.hpp"

#include <algorithm>

#include "addresses/service.hpp"
#include "api/rules.hpp"
#include "base/text.hpp"
#include "json/parse.hpp"
#include "json/read.hpp"

namespace stage {
namespace {

constexpr std::size_t kMaxNameChars = 80;

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool name_ok(const std::string& name) {
  // A name of blanks alone is refused, while the length is counted in Unicode scalars with
  // surrounding blanks included.
  return !base::trim_unicode(name).empty() && base::scalar_count(name) <= kMaxNameChars;
}

bool accepted(const Item& item) {
  // Both addresses must lie under the media base, and the hash must be 64 hex digits in either
  // case.
  return api::valid_id(item.id) && name_ok(item.name) && media_under(item.url) && media_under(item.thumb) &&
         item.sha256.size() == 64 && std::ranges::all_of(item.sha256, is_hex);
}

bool accepted(const Design& design) { return api::valid_id(design.id); }

// The good entries of the list `key`, at most the limit; a missing or
// non-array member gives none.
template <typename T>
std::vector<T> read_list(const json::Object& document, std::string_view key) {
  std::vector<T> kept;
  const json::Value* member = document.find(key);
  const json::Array* entries = member ? member->if_array() : nullptr;
  if (!entries) return kept;
  for (const json::Value& entry : *entries) {
    // The limit counts kept entries, so refused ones before it take no place.
    if (kept.size() == kCatalogListLimit) break;
    auto read = json::read<T>(entry);
    if (read && accepted(*read)) kept.push_back(std::move(*read));
  }
  return kept;
}

}  // namespace

std::string media_base() {
  return "https://" + std::string(addresses::kMediaHost) + "/battles-media/ai-studio/stage/";
}

bool media_under(std::string_view url) { return api::under(media_base(), url); }

std::optional<Catalog> read_catalog(std::string_view bytes) {
  // Repeats are kept so that an entry with a key given twice fails to read.
  const auto document = json::parse(bytes, {json::KeyOrder::Document, json::DuplicateKeys::Keep});
  if (!document) return std::nullopt;
  const json::Object* object = document->if_object();
  const json::Value* v = object ? object->find("v") : nullptr;
  // A negative number, a string or any version but 1 rejects the whole document.
  if (!v || !v->if_unsigned() || *v->if_unsigned() != 1) return std::nullopt;
  return Catalog{read_list<Item>(*object, "loops"), read_list<Item>(*object, "worlds"),
                 read_list<Design>(*object, "designs")};
}

}  // namespace stage
