// Starting LIVE Zovuzo from a fake program folder: once, not twice, and
// never a file that the program folder's document leads outside of it.
#include "tls/launch.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <vector>

#include "fake_program.hpp"
#include "test_support/eventually.hpp"
#include "test_support/from_program.hpp"
#include "test_support/temp_dir.hpp"

namespace tls {
namespace {
namespace fs = std::filesystem;

class Launch : public ::testing::Test {
 protected:
  Launch() { testing::make_fake_program(program_, "1.41.0"); }
  ~Launch() override {
    for (auto& child : started_) {
      child.kill();
      child.wait();
    }
  }

  bool start() {
    return start_program(program_, probes_, [this](base::Child child) { started_.push_back(std::move(child)); });
  }
  void name_executable(std::optional<std::string_view> name) {
    std::ofstream(program_ / "Contents/Info.plist") << testing::plist_with_version("1.41.0", name);
  }

  test_support::TempDir temp_;
  const fs::path program_ = temp_.path() / "TikTok LIVE Zovuzo.app";
  const platform::Probes probes_{Locations{temp_.path(), program_}};
  std::vector<base::Child> started_;
};

TEST_F(Launch, StartsTheProgramOnceInASessionOfItsOwn) {
  ASSERT_TRUE(start());
  ASSERT_EQ(started_.size(), 1U);
  EXPECT_TRUE(test_support::eventually([&] { return probes_.running(); }));
  EXPECT_EQ(::getsid(started_[0].pid()), started_[0].pid());

  EXPECT_TRUE(start()) << "already running counts as started";
  EXPECT_EQ(started_.size(), 1U) << "no second copy";
}

TEST_F(Launch, RefusesNamesAndFilesThatAreNotTheProgramsOwn) {
  const fs::path outside = temp_.path() / "x";
  fs::copy_file(test_support::from_program(TLS_FAKE_LIVE), outside);
  fs::create_directories(program_ / "Contents/MacOS/a");
  fs::copy_file(test_support::from_program(TLS_FAKE_LIVE), program_ / "Contents/MacOS/a/b");
  fs::create_symlink(outside, program_ / "Contents/MacOS/link");
  std::ofstream(program_ / "Contents/MacOS/plain") << "not a program";
  ::chmod((program_ / "Contents/MacOS/plain").c_str(), 0644);

  for (const std::optional<std::string_view> name :
       {std::optional<std::string_view>("../../../x"), std::optional<std::string_view>("a/b"),
        std::optional<std::string_view>(""), std::optional<std::string_view>(".."),
        std::optional<std::string_view>("link"), std::optional<std::string_view>("plain"),
        std::optional<std::string_view>("absent"), std::optional<std::string_view>()}) {
    name_executable(name);
    EXPECT_FALSE(start()) << name.value_or("<no key>");
  }
  EXPECT_TRUE(started_.empty());
  EXPECT_FALSE(probes_.running());
  fs::remove(program_ / "Contents/Info.plist");
  EXPECT_FALSE(start());
}

}  // namespace
}  // namespace tls
