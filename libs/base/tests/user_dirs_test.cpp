/*
 * Checks how user_dir, runtime_dir, user_folder and runtime_folder choose a path from environment
 * variables, the account's home and the user's id. Each case describes its environment through
 * user_env and passes the result in as an argument. The first three tests cover plain lookups,
 * which give nullopt when no rule yields a path. The last covers the functions that also take a
 * name and end in a temporary folder instead.
 */
#include "base/user_dirs.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "test_support/user_env.hpp"

namespace base {
namespace {
namespace fs = std::filesystem;
using test_support::user_env;

TEST(UserDirs, XdgVariablesCountOnlyWhenAbsolute) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> variables;
    std::optional<std::string> account_home;
    std::optional<fs::path> data;
  };
  // An absolute variable wins even with no home. Otherwise the default hangs under HOME, or under
  // the account's home when HOME is missing or relative: HOME "u" with account home "/home/acct"
  // gives /home/acct/.local/share.
  const Case cases[] = {
      {"absolute", {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}}, {}, "/data"},
      {"relative", {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "data"}}, {}, "/home/u/.local/share"},
      {"dot-relative", {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "./data"}}, {}, "/home/u/.local/share"},
      {"empty", {{"HOME", "/home/u"}, {"XDG_DATA_HOME", ""}}, {}, "/home/u/.local/share"},
      {"unset", {{"HOME", "/home/u"}}, {}, "/home/u/.local/share"},
      {"missing HOME: the account's home", {}, "/home/acct", "/home/acct/.local/share"},
      {"relative HOME: the account's home", {{"HOME", "u"}}, "/home/acct", "/home/acct/.local/share"},
      {"missing HOME, set variable", {{"XDG_DATA_HOME", "/data"}}, {}, "/data"},
      {"no home at all", {{"XDG_DATA_HOME", "data"}}, {}, std::nullopt},
      {"relative account home", {}, "acct", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(user_dir(UserDir::data, user_env(c.variables, c.account_home)), c.data) << c.what;
}

TEST(UserDirs, EachFolderHasItsVariableAndDefault) {
  struct Case {
    UserDir dir;
    const char* variable;
    fs::path under_home;
  };
  for (const Case& c : {Case{UserDir::config, "XDG_CONFIG_HOME", "/h/.config"},
                        Case{UserDir::data, "XDG_DATA_HOME", "/h/.local/share"},
                        Case{UserDir::state, "XDG_STATE_HOME", "/h/.local/state"},
                        Case{UserDir::cache, "XDG_CACHE_HOME", "/h/.cache"}}) {
    EXPECT_EQ(user_dir(c.dir, user_env({{"HOME", "/h"}})), c.under_home) << c.variable;
    // A set variable replaces the whole default path; nothing of /h or its subfolder remains.
    EXPECT_EQ(user_dir(c.dir, user_env({{"HOME", "/h"}, {c.variable, "/set"}})), fs::path("/set")) << c.variable;
  }
}

TEST(UserDirs, RuntimeFolderHasNoDefault) {
  EXPECT_EQ(runtime_dir(user_env({{"XDG_RUNTIME_DIR", "/run/user/7"}})), fs::path("/run/user/7"));
  for (const char* value : {"run", ""})
    EXPECT_EQ(runtime_dir(user_env({{"HOME", "/h"}, {"XDG_RUNTIME_DIR", value}})), std::nullopt) << value;
  // Neither HOME nor the account's home stands in for the runtime folder, so callers of
  // runtime_dir must handle nullopt.
  EXPECT_EQ(runtime_dir(user_env({{"HOME", "/h"}}, "/home/acct")), std::nullopt);
}

TEST(UserDirs, EveryMissingFolderFallsBackToOneTemporaryFolderOfTheUser) {
  const std::string uid = std::to_string(getuid());
  struct Case {
    const char* what;
    std::map<std::string, std::string> variables;
    fs::path data, state, runtime;
  };
  // The name is appended to a folder that was found (/data becomes /data/e), but in the temporary
  // folder it forms one flat entry with the user id, and data and state add their kind so that the
  // three stay apart. Each folder falls back by itself: in the second row only the runtime folder
  // is temporary.
  const Case cases[] = {
      {"all set", {{"HOME", "/h"}, {"XDG_RUNTIME_DIR", "/run/user/7"}},
       "/h/.local/share/e", "/h/.local/state/e", "/run/user/7/e"},
      {"xdg folders without a home", {{"XDG_DATA_HOME", "/data"}, {"XDG_STATE_HOME", "/state"}},
       "/data/e", "/state/e", "/tmp/e-" + uid},
      {"nothing set", {}, "/tmp/e-data-" + uid, "/tmp/e-state-" + uid, "/tmp/e-" + uid},
      {"an absolute TMPDIR", {{"TMPDIR", "/scratch"}},
       "/scratch/e-data-" + uid, "/scratch/e-state-" + uid, "/scratch/e-" + uid},
      {"a relative TMPDIR and HOME", {{"TMPDIR", "scratch"}, {"HOME", "h"}},
       "/tmp/e-data-" + uid, "/tmp/e-state-" + uid, "/tmp/e-" + uid},
  };
  for (const Case& c : cases) {
    const auto env = user_env(c.variables);
    EXPECT_EQ(user_folder(UserDir::data, "e", env), c.data) << c.what;
    EXPECT_EQ(user_folder(UserDir::state, "e", env), c.state) << c.what;
    EXPECT_EQ(runtime_folder("e", env), c.runtime) << c.what;
  }
}

}  // namespace
}  // namespace base
