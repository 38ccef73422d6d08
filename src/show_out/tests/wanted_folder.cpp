// The wanted file's folder and writer, set once for the test program as the
// studio's start task sets them, and what the file holds.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "base/files.hpp"
#include "gift_lists.hpp"
#include "json/parse.hpp"
#include "shell/runtime.hpp"

namespace show_out::gift_powers::testing {
namespace {

namespace fs = std::filesystem;

// The process id keeps test programs running side by side apart, and every call within one process
// gives the same path.
fs::path folder() { return fs::temp_directory_path() / ("zz-" + std::to_string(::getpid()) + "-wanted-gifts"); }

class WantedFolder : public ::testing::Environment {
 public:
  // The folder has to exist and the runtime has to run before the recording is set up, since it is
  // given both.
  void SetUp() override {
    fs::create_directories(folder());
    runtime_.emplace(1, 2);
    record_wanted_in(folder(), runtime_->blocking_executor());
  }
  void TearDown() override {
    // The runtime goes before the folder, the reverse of SetUp: a write still running after the
    // removal could fail or bring files back.
    runtime_.reset();
    fs::remove_all(folder());
  }

 private:
  std::optional<shell::Runtime> runtime_;
};
// Registered while the program's globals are initialised, so before the tests run. GoogleTest
// takes ownership and deletes the object.
const auto* const wanted_folder = ::testing::AddGlobalTestEnvironment(new WantedFolder);

// Empty while the file is missing or doesn't hold a JSON object, so the callers below simply try
// again.
std::vector<std::string> ids_in_file() {
  std::vector<std::string> ids;
  if (const auto text = base::read_file(wanted_file()))
    if (const auto document = json::parse(*text); document && document->if_object())
      for (const auto& member : *document->if_object()) ids.push_back(member.key);
  return ids;
}

}  // namespace

fs::path wanted_file() { return folder() / kWantedFile; }

// Returns after 10 s even with fewer than `count` ids; the caller has to check.
std::vector<std::string> wanted_ids(std::size_t count) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::vector<std::string> ids = ids_in_file();
  while (ids.size() < count && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ids = ids_in_file();
  }
  return ids;
}

// An empty `reported` returns after the first check, and a timeout passes silently.
void wait_recorded(const std::vector<std::uint64_t>& reported) {
  const auto all_there = [&] {
    const auto ids = ids_in_file();
    return std::ranges::all_of(reported, [&](std::uint64_t id) {
      return std::ranges::find(ids, std::to_string(id)) != ids.end();
    });
  };
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!all_there() && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace show_out::gift_powers::testing
