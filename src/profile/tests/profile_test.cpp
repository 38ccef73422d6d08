/*
 * Checks the profile rules through the functions that take their values as arguments, so the
 * results do not depend on the environment of the machine running the tests. Most rules are tables
 * of cases run in a loop, with the failing input printed beside the expectation. The folder test
 * passes a made-up user environment in the same way.
 */
#include <gtest/gtest.h>

#include <string>

#include "profile/folders.hpp"
#include "profile/profile.hpp"
#include "test_support/user_env.hpp"

namespace profile {
namespace {

using test_support::user_env;

TEST(Profile, NameRules) {
  struct Case {
    const char* value;
    bool counts;
  };
  // The cases keep only pointers from c_str(), so these strings need names that outlive the table.
  // They sit on both sides of the limit of 32 bytes.
  const std::string thirty_two(32, 'a'), thirty_three(33, 'a');
  const Case cases[] = {
      {"test2", true},   {"a-b-9", true},  {thirty_two.c_str(), true}, {"Test", false},
      {"a_b", false},    {"", false},      {thirty_three.c_str(), false}, {"a b", false},
      {"caf\xC3\xA9", false}, {nullptr, false},
  };
  for (const auto& c : cases) {
    const auto read = profile_from(c.value);
    // A null value is replaced before printing, as streaming a null char pointer is undefined.
    EXPECT_EQ(read.has_value(), c.counts) << (c.value ? c.value : "(unset)");
    if (c.counts) {
      EXPECT_EQ(*read, c.value);
    }
  }
}

TEST(Profile, EntryNames) {
  EXPECT_EQ(entry_name(kBaseName, std::string("test2")), "app.zarnell.studio.desktop-test2");
  EXPECT_EQ(entry_name(kBaseName, std::nullopt), "app.zarnell.studio.desktop");
  // The invalid name reaches entry_name without passing profile_from, and the base name comes back
  // without a suffix.
  EXPECT_EQ(entry_name(kBaseName, std::string("Bad")), "app.zarnell.studio.desktop") << "checked again";
}

TEST(Profile, SkipCameraExtension) {
  const std::optional<std::string> some = "test2";
  struct Case {
    std::optional<std::string> profile;
    const char* value;
    bool skip;
  };
  // "true" and "11" show that the value is compared as a whole with "1", not read as a truth value
  // or a prefix.
  const Case cases[] = {
      {std::nullopt, "1", false}, {some, "1", true},     {some, "true", false},
      {some, "11", false},        {some, nullptr, false}, {some, "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(skip_camera_extension_from(c.profile, c.value), c.skip)
        << (c.profile ? "profile " : "no profile ") << (c.value ? c.value : "(unset)");
}

// The name the studio shows to linked machines: the first of the two
// variables that is set and valid UTF-8, unchanged.
TEST(Profile, InstanceName) {
  struct Case {
    const char* computername;
    const char* hostname;
    const char* name;
  };
  // "bad\xc3" ends in a lead byte without its continuation, so it is not valid UTF-8 and the next
  // choice is taken. The blanks in " Desk 7\t" must survive.
  for (const Case c : {Case{nullptr, "studio-mac", "studio-mac"}, Case{nullptr, nullptr, "Zarnell Zovuzo"},
                       Case{"desk", "studio-mac", "desk"}, Case{"bad\xc3", "studio-mac", "studio-mac"},
                       Case{"bad\xc3", nullptr, "Zarnell Zovuzo"}, Case{" Desk 7\t", nullptr, " Desk 7\t"}}) {
    EXPECT_EQ(profile::instance_name_from(c.computername, c.hostname), c.name)
        << (c.computername ? c.computername : "unset") << " / " << (c.hostname ? c.hostname : "unset");
  }
}

TEST(Profile, Unstamped) {
  EXPECT_TRUE(unstamped("0.1.0"));
  for (const char* version : {"0.1.0.1", "0.1", "0.26.1", ""}) EXPECT_FALSE(unstamped(version)) << version;
}

TEST(Folders, FollowTheXdgRules) {
  const std::string entry = "app.zarnell.studio.desktop-test2";
  const auto home_only = user_env({{"HOME", "/home/s"}});
  EXPECT_EQ(log_folder(entry, home_only), "/home/s/.local/state/" + entry + "/logs");

  // The data and runtime variables are set as well, to show that only XDG_STATE_HOME moves the
  // logs.
  const auto xdg = user_env(
      {{"HOME", "/home/s"}, {"XDG_DATA_HOME", "/data"}, {"XDG_STATE_HOME", "/state"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}});
  EXPECT_EQ(log_folder(entry, xdg), "/state/" + entry + "/logs");

  const auto nothing = user_env({});
  EXPECT_EQ(log_folder(entry, nothing), base::temp_user_folder(entry + "-state", nothing) / "logs")
      << "without HOME the temporary folder holds the log";
}

}  // namespace
}  // namespace profile
