// Gift pictures fetched from the loopback fake web service into the store's
// folder: what is kept, what is refused, the folder's bound, the gift list
// and two writers of one picture.
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "api/testing/fake_service.hpp"
#include "base/files.hpp"
#include "gift_images/store.hpp"
#include "test_support/png_file.hpp"

namespace gift_images {
namespace {

namespace fs = std::filesystem;
using api::testing::Route;

const std::string kCdn = "https://p16.tiktokcdn.com";

// A PNG of `width` x `height` whose pixels carry `shade`.
std::string png(std::uint32_t width, std::uint32_t height, std::uint8_t shade) {
  const test_support::PngPicture picture(width, height, PNG_COLOR_TYPE_RGB, 8,
                                       std::vector<std::uint8_t>(std::size_t{width} * height * 3, shade));
  const auto bytes = test_support::encode_png(picture);
  return {bytes.begin(), bytes.end()};
}

Route body(std::string bytes, std::string type = "image/png") {
  return [bytes, type](const httplib::Request&, httplib::Response& response) { response.set_content(bytes, type); };
}

class Downloading : public api::testing::ServiceTest {
 protected:
  bool download(const std::string& url, std::uint64_t id) { return tasks.run(store.download(service, url, id)); }
  std::size_t requests_to(const std::string& host, const std::string& path) const {
    std::size_t found = 0;
    for (const auto& seen : fake.seen()) found += seen.host == host && seen.target.starts_with(path) ? 1 : 0;
    return found;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(store.dir(), ignored)) found.push_back(entry.path().filename());
    std::ranges::sort(found);
    return found;
  }

  GiftImages store{dir.path() / "stage-assets" / "gifts"};
};

TEST_F(Downloading, KeepsOnlyPicturesThatDecodeUnderTheirIdAndLeavesNoPartFile) {
  const std::string picture = png(37, 21, 200);
  const std::string fake_png = picture.substr(0, 40);  // the PNG signature and header, then nothing
  struct Case {
    std::string name;
    std::string url;
    std::string bytes;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"a PNG", kCdn + "/ok.png", picture, true},
      {"the start of a PNG only", kCdn + "/cut.png", fake_png, false},
      {"not a picture", kCdn + "/text.png", "hello, this is text", false},
      {"too large", kCdn + "/huge.png", picture + std::string(kPictureBytes, '\0'), false},
      {"plain http", "http://p16.tiktokcdn.com/ok.png", picture, false},
      {"a host off the list", "https://elsewhere.example/ok.png", picture, false},
  };
  std::uint64_t id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++id;
    fake.route("p16.tiktokcdn.com", c.url.substr(c.url.find(".com") + 4), body(c.bytes));
    fake.route("elsewhere.example", "/ok.png", body(c.bytes));
    EXPECT_EQ(download(c.url, id), c.kept);
    EXPECT_EQ(fs::exists(store.file_of(id)), c.kept);
    EXPECT_FALSE(fs::exists(store.dir() / (std::to_string(id) + ".part")));
    if (c.kept) {
      EXPECT_EQ(base::read_file(store.file_of(id)), c.bytes);  // the bytes as received
    }
  }
  EXPECT_FALSE(fake.saw_host("elsewhere.example"));
  EXPECT_EQ(names(), std::vector<std::string>{"101.img"});
}

TEST_F(Downloading, TheFolderKeepsTheNewest300Pictures) {
  fs::create_directories(store.dir());
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (int id = 1; id <= 300; ++id) {
    const fs::path file = store.file_of(static_cast<std::uint64_t>(id));
    std::ofstream(file) << "old";
    fs::last_write_time(file, old + std::chrono::seconds(id));  // picture 1 is the oldest
  }
  std::ofstream(store.dir() / "notes.txt") << "not a picture of the store";
  fake.route("p16.tiktokcdn.com", "/new.png", body(png(8, 8, 1)));
  ASSERT_TRUE(download(kCdn + "/new.png", 301));
  std::size_t pictures = 0;
  for (const auto& entry : fs::directory_iterator(store.dir())) pictures += entry.path().extension() == ".img";
  EXPECT_EQ(pictures, 300u);
  EXPECT_FALSE(fs::exists(store.file_of(1)));
  EXPECT_TRUE(fs::exists(store.file_of(2)));
  EXPECT_TRUE(fs::exists(store.file_of(301)));
  EXPECT_TRUE(fs::exists(store.dir() / "notes.txt"));
}

TEST_F(Downloading, FetchLearnsTheLinksOfMissingPicturesAndDownloadsThem) {
  fs::create_directories(store.dir());
  std::ofstream(store.file_of(5655)) << "already here";
  fake.route("api.zarnell.app", "/app/studio/v1/live/gifts",
             body(R"({"gifts":[{"id":5487,"name":"Finger Heart","iconUrl":")" + kCdn +
                      R"(/5487.png","diamonds":5},{"id":5879,"name":"Doughnut","diamonds":30},)"
                      R"({"id":11046,"name":"Galaxy","iconUrl":"https://elsewhere.example/g.png","diamonds":1000}]})",
                  "application/json"));
  fake.route("p16.tiktokcdn.com", "/5487.png", body(png(16, 16, 9)));
  tasks.run(store.fetch(service, "tok", {5655, 5487, 5879, 11046}));

  const auto asked = fake.seen();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front().target, "/app/studio/v1/live/gifts?ids=5487,5879,11046");  // the one on disk is not asked
  EXPECT_EQ(asked.front().headers.find("Authorization")->second, "Bearer tok");
  EXPECT_EQ(store.learned(5487), kCdn + "/5487.png");
  EXPECT_EQ(store.learned(11046), std::nullopt);  // a link off the list is not learned
  EXPECT_EQ(names(), (std::vector<std::string>{"5487.img", "5655.img"}));
  EXPECT_EQ(base::read_file(store.file_of(5655)), "already here");
  EXPECT_FALSE(fake.saw_host("elsewhere.example"));
}

TEST_F(Downloading, FetchWithEveryPictureOnDiskOrAFailedListAsksNothingFurther) {
  fs::create_directories(store.dir());
  std::ofstream(store.file_of(7168)) << "here";
  tasks.run(store.fetch(service, "tok", {7168}));
  EXPECT_TRUE(fake.seen().empty());

  fake.route("api.zarnell.app", "/app/studio/v1/live/gifts", [](const httplib::Request&, httplib::Response& response) {
    response.status = 500;
  });
  tasks.run(store.fetch(service, "tok", {6369}));
  EXPECT_EQ(fake.seen().size(), 1u);
  EXPECT_FALSE(fs::exists(store.file_of(6369)));
}

TEST_F(Downloading, TwoWritersOfOnePictureLeaveOneWholePicture) {
  // A start-up fetch and a battle gift of the same id, each many times over,
  // with pictures of different sizes: the file is always one of them, whole.
  const std::string small = png(20, 20, 3);
  const std::string large = png(300, 200, 250);
  fake.route("p16.tiktokcdn.com", "/small.png", body(small));
  fake.route("p16.tiktokcdn.com", "/large.png", body(large));
  std::vector<std::future<bool>> runs;
  for (int i = 0; i < 12; ++i)
    runs.push_back(boost::asio::co_spawn(tasks.context(),
                                         store.download(service, kCdn + (i % 2 ? "/small.png" : "/large.png"), 5655),
                                         boost::asio::use_future));
  for (auto& run : runs) EXPECT_TRUE(run.get());
  const auto kept = base::read_file(store.file_of(5655));
  ASSERT_TRUE(kept.has_value());
  EXPECT_TRUE(*kept == small || *kept == large);
  EXPECT_EQ(names(), std::vector<std::string>{"5655.img"});
}

}  // namespace
}  // namespace gift_images
