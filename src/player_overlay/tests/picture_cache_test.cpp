// The picture cache against a loopback web server given to the web client as
// its base address, on a runtime of one worker thread and a held clock.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <condition_variable>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include "player_overlay/picture_cache.hpp"
#include "player_overlay/picture_disk.hpp"
#include "test_support/eventually.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/png_file.hpp"
#include "test_support/temp_dir.hpp"

namespace player_overlay {
namespace {

using namespace std::chrono_literals;
using test_support::eventually;

std::string png_of(std::uint8_t shade) {
  std::vector<std::uint8_t> rgba(2 * 2 * 4, shade);
  const auto bytes = test_support::encode_png({2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, std::move(rgba)});
  return std::string(bytes.begin(), bytes.end());
}

// Pictures under "/p/", failures under "/fail/", answers held under "/hold/".
class PictureServer {
 public:
  PictureServer() {
    server_.Get(R"(/p/.*)", [this](const httplib::Request&, httplib::Response& response) {
      ++requests_;
      response.set_content(png_of(200), "image/png");
    });
    server_.Get(R"(/fail/.*)", [this](const httplib::Request&, httplib::Response& response) {
      ++requests_;
      response.status = 500;
    });
    server_.Get(R"(/hold/.*)", [this](const httplib::Request&, httplib::Response& response) {
      ++requests_;
      std::unique_lock lock(mutex_);
      // Held until the test lets go; the limit only ends a test that hung.
      released_changed_.wait_for(lock, test_support::kHangWait, [this] { return released_; });
      response.set_content(png_of(90), "image/png");
    });
    // Each answer is written as a head and then a body: without this the body
    // waits for the client's delayed acknowledgement of the head, 40 ms an answer.
    server_.set_tcp_nodelay(true);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    eventually([this] { return server_.is_running(); });
  }
  ~PictureServer() {
    release();
    server_.stop();
    thread_.join();
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    released_changed_.notify_all();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int requests() const { return requests_.load(); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<int> requests_ = 0;
  std::mutex mutex_;
  std::condition_variable released_changed_;
  bool released_ = false;
};

class Cache : public ::testing::Test {
 protected:
  Cache() {
    // A load's finish asks the time.
    clock_->on_each_read([this] {
      if (std::this_thread::get_id() == worker_.get_id()) ++failures_noted_;
    });
    worker_ = std::thread([this] { tasks_.run(); });
    pictures_ = Pictures::make({.folder = dir_ / "stage-images",
                                .api = api::Api(server_.base()),
                                .gallery = dir_ / "gifts",
                                .ready = [this] { ++touches_; },
                                .executor = tasks_.get_executor(),
                                .clock = clock_});
  }
  ~Cache() override {
    server_.release();
    guard_.reset();
    worker_.join();
  }

  // Moves the held time on to `since_start`.
  void set_clock(std::chrono::milliseconds since_start) {
    clock_->advance(since_start - clock_->now().time_since_epoch());
  }
  int failures_noted() { return failures_noted_; }

  std::string link(const std::string& path) const { return server_.base() + path; }
  // Asks until the picture is in memory.
  bool loaded(const std::string& link) {
    return eventually([&] { return pictures_->get(link).has_value(); });
  }
  std::size_t files_with(std::string_view extension) const {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / "stage-images"))
      count += entry.path().extension() == extension;
    return count;
  }

  test_support::TempDir dir_;
  PictureServer server_;
  boost::asio::io_context tasks_;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> guard_{
      tasks_.get_executor()};
  std::thread worker_;
  std::shared_ptr<test_support::HeldClock> clock_ = std::make_shared<test_support::HeldClock>();
  std::atomic<int> failures_noted_ = 0;
  std::atomic<int> touches_ = 0;
  std::shared_ptr<Pictures> pictures_;
};

TEST(RetryPause, GrowsFromTwoSecondsToAMinute) {
  const std::vector<std::pair<std::uint32_t, std::chrono::seconds>> cases = {
      {0, 2s}, {1, 2s}, {2, 4s}, {3, 8s}, {4, 16s}, {5, 32s}, {6, 60s}, {7, 60s}, {1000, 60s}};
  for (const auto& [failures, pause] : cases) EXPECT_EQ(retry_pause(failures), pause) << failures;
}

TEST_F(Cache, FirstRequestStartsALoadAndTheTouchBringsThePicture) {
  const auto address = link("/p/first.png");
  EXPECT_FALSE(pictures_->get(address));
  ASSERT_TRUE(eventually([&] { return touches_ == 1; }));
  const auto picture = pictures_->get(address);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 2u);
  EXPECT_EQ(server_.requests(), 1);
}

TEST_F(Cache, ALinkLongerThan1024BytesIsNeverLoaded) {
  const auto base = link("/p/");
  const auto too_long = base + std::string(1025 - base.size(), 'a');
  const auto longest = base + std::string(1024 - base.size(), 'b');
  EXPECT_FALSE(pictures_->get(too_long));
  EXPECT_TRUE(loaded(longest));
  EXPECT_FALSE(pictures_->get(too_long));
  EXPECT_EQ(server_.requests(), 1);
  EXPECT_EQ(touches_, 1);
}

TEST_F(Cache, LinksOutsideTheAllowedPlacesAreRefused) {
  const std::vector<std::string> refused_links = {"http://elsewhere.example/p/a.png", "file:///etc/passwd",
                                                  "/tmp/1.img", server_.base() + "evil/p/a.png"};
  for (const auto& refused : refused_links)
    EXPECT_FALSE(pictures_->get(refused)) << refused;
  EXPECT_TRUE(loaded(link("/p/allowed.png")));
  EXPECT_EQ(server_.requests(), 1);
}

TEST_F(Cache, WithEightLoadsRunningANinthStartsNothingUntilOneEnds) {
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(pictures_->get(link("/hold/" + std::to_string(i) + ".png")));
  ASSERT_TRUE(eventually([&] { return server_.requests() == 8; }));
  const auto ninth = link("/p/ninth.png");
  EXPECT_FALSE(pictures_->get(ninth));
  server_.release();
  ASSERT_TRUE(eventually([&] { return touches_ == 8; }));
  EXPECT_EQ(server_.requests(), 8);  // the ninth was not started while eight ran
  EXPECT_TRUE(loaded(ninth));
  EXPECT_EQ(server_.requests(), 9);
}

TEST_F(Cache, AFailingLinkRestsTwoThenFourThenEightSeconds) {
  const auto address = link("/fail/a.png");
  EXPECT_FALSE(pictures_->get(address));
  // The get only starts the load: each round counts from the request it made.
  ASSERT_TRUE(eventually([&] { return server_.requests() == 1; }));
  std::chrono::milliseconds failed_at{0};
  for (const int pause_s : {2, 4, 8}) {
    const int failures = server_.requests();
    ASSERT_TRUE(eventually([&] { return failures_noted() == failures; }));
    set_clock(failed_at + std::chrono::seconds(pause_s) - 1ms);
    EXPECT_FALSE(pictures_->get(address));
    EXPECT_EQ(server_.requests(), failures);
    failed_at += std::chrono::seconds(pause_s);
    set_clock(failed_at);
    EXPECT_FALSE(pictures_->get(address));
    ASSERT_TRUE(eventually([&] { return server_.requests() == failures + 1; })) << pause_s;
  }
  EXPECT_EQ(touches_, 0);
}

TEST_F(Cache, DownloadsAreKeptPrivatelyOnDiskThreeHundredAtMost) {
  const auto first = link("/p/0.png");
  ASSERT_TRUE(loaded(first));
  const auto folder = dir_ / "stage-images";
  const auto first_file = folder / (disk_name(first) + ".img");
  ASSERT_TRUE(std::filesystem::is_regular_file(first_file));
  EXPECT_EQ(disk_name(first).size(), 64u);
  struct stat info{};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(first_file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Modification times older than every later file, whatever the file system's resolution.
  std::filesystem::last_write_time(first_file, std::filesystem::file_time_type::clock::now() - 1h);

  for (int i = 1; i < 301; ++i) ASSERT_TRUE(loaded(link("/p/" + std::to_string(i) + ".png"))) << i;
  EXPECT_EQ(files_with(".img"), kDiskFiles);
  EXPECT_EQ(files_with(".part"), 0u);
  EXPECT_FALSE(std::filesystem::exists(first_file));
}

TEST_F(Cache, TheLeastRecentlyUsedOf65PicturesLeavesMemoryAndReturnsFromDisk) {
  for (int i = 0; i < 65; ++i) ASSERT_TRUE(loaded(link("/p/" + std::to_string(i) + ".png"))) << i;
  EXPECT_EQ(server_.requests(), 65);
  EXPECT_TRUE(pictures_->get(link("/p/64.png")));  // still in memory
  const auto oldest = link("/p/0.png");
  EXPECT_FALSE(pictures_->get(oldest));
  EXPECT_TRUE(loaded(oldest));
  EXPECT_EQ(server_.requests(), 65);  // read from the disk cache
}

TEST_F(Cache, GalleryFilesAreDigitsDotImgDirectlyInTheGallery) {
  const auto gallery = dir_ / "gifts";
  struct Case {
    std::filesystem::path path;
    bool gallery;
  };
  const std::vector<Case> cases = {{gallery / "123.img", true},
                                   {gallery / "12a.img", false},
                                   {gallery / ".img", false},
                                   {gallery / "123.png", false},
                                   {dir_ / "other" / "123.img", false},
                                   {gallery / "sub" / "123.img", false}};
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(pictures_->gallery_file(path.string()).has_value(), expected) << path;
    EXPECT_FALSE(pictures_->get(path.string())) << path;  // nothing yet in memory
  }
  // Written once the load of the admitted one failed: only it loads, and from disk.
  ASSERT_TRUE(eventually([&] { return failures_noted() == 1; }));
  std::filesystem::create_directories(gallery);
  std::filesystem::create_directories(dir_ / "other");
  const auto bytes = png_of(30);
  for (const auto& [path, expected] : cases)
    if (std::filesystem::exists(path.parent_path())) {
      std::ofstream(path, std::ios::binary) << bytes;
    }
  set_clock(2s);  // the gallery file failed while missing; its rest is over
  EXPECT_TRUE(loaded((gallery / "123.img").string()));
  EXPECT_FALSE(pictures_->get((dir_ / "other" / "123.img").string()));
  EXPECT_FALSE(pictures_->get((gallery / "12a.img").string()));
  EXPECT_EQ(server_.requests(), 0);
}

}  // namespace
}  // namespace player_overlay
