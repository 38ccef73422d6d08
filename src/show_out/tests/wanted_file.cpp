// What a wanted file holds, read while its writes land.
#include <algorithm>
#include <chrono>
#include <thread>

#include "base/files.hpp"
#include "gift_lists.hpp"
#include "json/parse.hpp"

namespace show_out::gift_powers::testing {
namespace {

namespace fs = std::filesystem;

// The keys of the file's top-level object. A file that is missing, doesn't parse or holds
// something else gives an empty list, which the waiting callers take as "not written yet".
std::vector<std::string> ids_in(const fs::path& file) {
  std::vector<std::string> ids;
  if (const auto text = base::read_file(file))
    if (const auto document = json::parse(*text); document && document->if_object())
      for (const auto& member : *document->if_object()) ids.push_back(member.key);
  return ids;
}

}  // namespace

// Rereads every 20 ms until at least `count` ids are there. After 10 s it returns what it has, so
// the caller has to check the result.
std::vector<std::string> wanted_ids(const fs::path& file, std::size_t count) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::vector<std::string> ids = ids_in(file);
  while (ids.size() < count && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ids = ids_in(file);
  }
  return ids;
}

// Waits for these very ids, compared as decimal text, and ignores others. Running out of time
// isn't reported.
void wait_recorded(const fs::path& file, const std::vector<std::uint64_t>& reported) {
  const auto all_there = [&] {
    const auto ids = ids_in(file);
    return std::ranges::all_of(reported, [&](std::uint64_t id) {
      return std::ranges::find(ids, std::to_string(id)) != ids.end();
    });
  };
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!all_there() && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace show_out::gift_powers::testing
