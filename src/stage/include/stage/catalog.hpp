#pragma once
// The stage catalogue of background loops, worlds and designs that the maker
// publishes on its media host, its local copy, and the rules a downloaded
// catalogue is read by.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"

namespace stage {

// One loop or world.
struct Item {
  std::string id;
  std::string name;
  std::string url;    // the media file
  std::string thumb;  // its thumbnail picture
  std::string sha256;
  std::uint64_t size = 0;
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  friend bool operator==(const Item&, const Item&) = default;
};

struct Design {
  std::string id;
  friend bool operator==(const Design&, const Design&) = default;
};

struct Catalog {
  std::vector<Item> loops;
  std::vector<Item> worlds;
  std::vector<Design> designs;
  friend bool operator==(const Catalog&, const Catalog&) = default;
};

// "stage-catalog.json": the last catalogue downloaded, with its ETag.
struct CatalogCache {
  std::optional<std::string> etag;
  Catalog catalog;
};

// Entries a downloaded list keeps at most.
inline constexpr std::size_t kCatalogListLimit = 500;

// "https://" + the media host + "/battles-media/ai-studio/stage/"; the
// catalogue and every link it names lie under it.
std::string media_base();

// `url` is the media base followed by a plain relative path.
bool media_under(std::string_view url);

// A downloaded "catalog.json": nothing unless it is JSON with "v" the integer
// 1. Entries that fail to read or to pass the acceptance rules are dropped one
// by one; each list keeps its first 500 good entries.
std::optional<Catalog> read_catalog(std::string_view bytes);

}  // namespace stage

template <>
inline constexpr auto json::shape<stage::Item> =
    json::record("Item", json::field("id", &stage::Item::id).required(),
                 json::field("name", &stage::Item::name).required(),
                 json::field("url", &stage::Item::url).required(),
                 json::field("thumb", &stage::Item::thumb).required(),
                 json::field("sha256", &stage::Item::sha256).required(),
                 json::field("size", &stage::Item::size).required(), json::field("w", &stage::Item::w),
                 json::field("h", &stage::Item::h))
        .ignore_unknown();

template <>
inline constexpr auto json::shape<stage::Design> =
    json::record("Design", json::field("id", &stage::Design::id).required()).ignore_unknown();

template <>
inline constexpr auto json::shape<stage::Catalog> =
    json::record("Catalog", json::field("loops", &stage::Catalog::loops),
                 json::field("worlds", &stage::Catalog::worlds), json::field("designs", &stage::Catalog::designs))
        .ignore_unknown();

template <>
inline constexpr auto json::shape<stage::CatalogCache> =
    json::record("CatalogCache", json::field("etag", &stage::CatalogCache::etag).null_when_none(),
                 json::field("catalog", &stage::CatalogCache::catalog).required())
        .ignore_unknown();
