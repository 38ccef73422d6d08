/*
 * Runs `remember` and `remembered` against a real file in a scratch directory. Files come either
 * from `remember` or, for malformed content, as raw text from `write`. Reading takes a key, and
 * the id in the file must match it before an address counts.
 */
#include "stagelink/remembered.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/files.hpp"
#include "link_values.hpp"
#include "show_link/peer/key_id.hpp"

namespace stagelink {
namespace {

using show_link::net::Address;

using stagelink_test::key;

class RememberedTest : public ::testing::Test {
 protected:
  // Cleared before as well as after, since a file left by an aborted run would be read as
  // remembered addresses.
  RememberedTest() { std::filesystem::remove_all(dir); }
  ~RememberedTest() override { std::filesystem::remove_all(dir); }

  std::vector<std::string> read(const show_link::crypto::Key& k) const {
    std::vector<std::string> out;
    for (const auto& a : remembered(file, k)) out.push_back(a.to_string());
    return out;
  }
  void write(const std::string& text) const {
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(base::write_file_atomic(file, text));
  }

  // Declared before `file`, which is built from it.
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "stagelink-remembered";
  const std::filesystem::path file = dir / "app" / "stage-link.json";
  const std::string id = show_link::peer::key_id(key(1));
};

TEST_F(RememberedTest, ReadsOnlyTheFileOfTheKeyAndOnlyAddresses) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> expected;
  } cases[] = {
      {"six addresses give four",
       R"({"id":")" + id +
           R"(","addrs":["10.0.0.1:1","10.0.0.2:2","10.0.0.3:3","[fe80::1]:4","10.0.0.5:5","10.0.0.6:6"]})",
       {"10.0.0.1:1", "10.0.0.2:2", "10.0.0.3:3", "[fe80::1]:4"}},
      {"a number and a non-address are skipped",
       R"({"id":")" + id + R"(","addrs":[7422,"stage.local:7422","10.0.0.1:7422"]})",
       {"10.0.0.1:7422"}},
      {"another key's file", R"({"id":"ffffffffffffffff","addrs":["10.0.0.1:7422"]})", {}},
      {"an id that is no text", R"({"id":7,"addrs":["10.0.0.1:7422"]})", {}},
      {"addrs that is no array", R"({"id":")" + id + R"(","addrs":"10.0.0.1:7422"})", {}},
      {"not JSON", "{\"id\":", {}},
  };
  for (const auto& c : cases) {
    write(c.text);
    EXPECT_EQ(read(key(1)), c.expected) << c.what;
  }
  // A missing file reads like a malformed one: no addresses and no error.
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(read(key(1)).empty());
}

TEST_F(RememberedTest, RememberingPutsTheAddressFirstOnceAndKeepsFour) {
  for (const char* a : {"10.0.0.1:7422", "10.0.0.2:7422", "10.0.0.3:7422", "10.0.0.4:7422", "10.0.0.5:7422"})
    remember(file, key(1), *Address::parse(a));
  EXPECT_EQ(read(key(1)),
            (std::vector<std::string>{"10.0.0.5:7422", "10.0.0.4:7422", "10.0.0.3:7422", "10.0.0.2:7422"}));
  // Already third in the list, so it moves to the front and none is dropped.
  remember(file, key(1), *Address::parse("10.0.0.3:7422"));
  EXPECT_EQ(read(key(1)),
            (std::vector<std::string>{"10.0.0.3:7422", "10.0.0.5:7422", "10.0.0.4:7422", "10.0.0.2:7422"}));
  EXPECT_EQ(*base::read_file(file),
            R"({"id":")" + id + R"(","addrs":["10.0.0.3:7422","10.0.0.5:7422","10.0.0.4:7422","10.0.0.2:7422"]})");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The mask leaves the permission bits: read and write for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(RememberedTest, AnotherKeyReplacesTheFile) {
  remember(file, key(1), *Address::parse("10.0.0.1:7422"));
  // The file holds one key's addresses, so key(2) does not add to the list of key(1) but ends it.
  remember(file, key(2), *Address::parse("[fe80::2]:7422"));
  EXPECT_TRUE(read(key(1)).empty());
  EXPECT_EQ(read(key(2)), std::vector<std::string>{"[fe80::2]:7422"});
}

}  // namespace
}  // namespace stagelink
