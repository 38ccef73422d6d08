// The names the pages (ui/) and the studio share: the pages name commands and
// events only in their proxies; every command a proxy calls is in the command
// table and allowed from the window its page shows in, every event a proxy
// listens to is one the studio emits, and every command of the table is
// called by a proxy or listed with who calls it instead in no_page_callers.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command_table/table.hpp"
#include "page_sources.hpp"
#include "router/permissions.hpp"
#include "test_support/from_program.hpp"

namespace router {
namespace {

namespace fs = std::filesystem;
using page_sources::Use;

const fs::path kRoot = test_support::from_program(ZZ_SOURCE_DIR);
const fs::path kReasons = kRoot / "src/command_table/no_page_callers.txt";

// Who calls a command that no page calls.
const std::set<std::string> kReasonGroups = {"keypad runner", "tests", "another program", "page pending"};

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool is_test_folder(const fs::path& folder) {
  const std::string name = folder.filename().string();
  return name == "tests" || name == "testing" || name == "fuzz";
}

// The files below `folder` ending in one of `extensions`: those outside test
// folders, or (`tests`) those inside them.
std::vector<fs::path> files_below(const fs::path& folder, std::initializer_list<std::string_view> extensions,
                                  bool tests = false) {
  std::vector<fs::path> found;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory() && !tests && is_test_folder(it->path())) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || std::ranges::find(extensions, it->path().extension().string()) == extensions.end())
      continue;
    const bool in_tests =
        std::ranges::any_of(fs::relative(it->path(), kRoot), [](const fs::path& part) { return is_test_folder(part); });
    if (in_tests == tests) found.push_back(it->path());
  }
  std::ranges::sort(found);
  return found;
}

// The windows a page file is shown in, as the permissions name them: the
// help page is both the approval window and the bar.
std::vector<std::string_view> windows_of(const fs::path& file) {
  const std::string relative = fs::relative(file, kRoot / "ui").generic_string();
  if (relative == "help.js" || relative == "help_proxy.js") return {"help-approve", "help-bar"};
  if (relative.starts_with("cameras/")) return {"cameras"};
  return {"main"};
}

struct Pages {
  std::vector<Use> commands;  // named as a command where a proxy calls one
  std::vector<Use> events;    // named as an event where a proxy listens
  std::map<std::string, page_sources::PageUses> others;  // the names in each page file that is no proxy
};

Pages read_pages() {
  Pages pages;
  for (const fs::path& file : files_below(kRoot / "ui", {".js"})) {
    const std::string relative = fs::relative(file, kRoot).generic_string();
    auto found = page_sources::page_names(read(file), relative);
    if (!page_sources::is_proxy(relative)) {
      pages.others.emplace(relative, std::move(found));
      continue;
    }
    pages.commands.insert(pages.commands.end(), found.commands.begin(), found.commands.end());
    pages.events.insert(pages.events.end(), found.events.begin(), found.events.end());
  }
  return pages;
}

// The string literals of the studio's own sources (tests and fakes left out).
std::set<std::string> studio_texts() {
  std::set<std::string> texts;
  for (const char* folder : {"src", "libs"})
    for (const fs::path& file : files_below(kRoot / folder, {".cpp", ".hpp"})) {
      const auto found = page_sources::cpp_strings(read(file));
      texts.insert(found.begin(), found.end());
    }
  return texts;
}

// The whole text of the suite's own sources, to look names up in.
std::string test_sources() {
  std::string all;
  for (const char* folder : {"src", "libs"})
    for (const fs::path& file : files_below(kRoot / folder, {".cpp", ".hpp", ".py"}, true)) all += read(file);
  return all;
}

// name -> reason group, from the reasons file; a line that does not read fails the test.
std::map<std::string, std::string> read_reasons() {
  std::map<std::string, std::string> reasons;
  std::istringstream lines(read(kReasons));
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (line.empty() || line.starts_with('#')) continue;
    // "<command> <who>: <why>"
    const auto colon = line.find(':');
    const std::string head = line.substr(0, colon);
    const auto blank = head.find(' ');
    const std::string name = head.substr(0, blank);
    const std::string group = colon == std::string::npos || blank == std::string::npos ? "" : head.substr(blank + 1);
    EXPECT_TRUE(kReasonGroups.contains(group)) << kReasons.string() << ":" << number << ": \"" << line
                                               << "\" is not \"<command> <who>: <why>\" with <who> one of "
                                               << "keypad runner, tests, another program, page pending";
    EXPECT_TRUE(reasons.emplace(name, group).second)
        << kReasons.string() << ":" << number << ": " << name << " is listed twice";
  }
  return reasons;
}

class PageNames : public ::testing::Test {
 protected:
  std::span<const Command> table = command_table::command_table();
  Pages pages = read_pages();

  const Command* command_named(std::string_view name) const {
    const auto found = std::ranges::find(table, name, &Command::name);
    return found == table.end() ? nullptr : &*found;
  }
};

// The readers on the forms the pages and the sources take: a name inside a
// comment, a text or a regular expression is no call, one inside a template's
// expression is.
TEST(PageSources, CallsAndListensAreReadPastCommentsTextsAndExpressions) {
  const auto uses = page_sources::page_names(R"js(
    // call("in_a_comment") /* call("in_a_block") */
    const parts = value.split(/["'/]/); call("after_a_regex", {});
    const label = `${await call("in_a_template")} and "quoted"`;
    const text = 'call("in_a_text")';
    cleanup.listen("a://event", show); on("b://event", (x) => x / 2 / call("after_division"));
  )js",
                                             "ui/x.js");
  std::vector<std::string> commands, events;
  for (const Use& use : uses.commands) commands.push_back(use.name + "@" + use.where);
  for (const Use& use : uses.events) events.push_back(use.name);
  EXPECT_EQ(commands, (std::vector<std::string>{"after_a_regex@ui/x.js:3", "in_a_template@ui/x.js:4",
                                                "after_division@ui/x.js:6"}));
  EXPECT_EQ(events, (std::vector<std::string>{"a://event", "b://event"}));
  const auto has_text = [&](std::string_view text) {
    return std::ranges::any_of(uses.texts, [&](const Use& use) { return use.name == text; });
  };
  EXPECT_TRUE(has_text("call(\"in_a_text\")"));
  EXPECT_FALSE(has_text("in_a_comment"));

  const auto texts = page_sources::cpp_strings(R"cpp(
    int n = 1'000;
    char q = '"';  // "in_a_comment"
    emit("x://y", R"(raw "inner" text)");
    const char* e = "a\"b";
  )cpp");
  EXPECT_EQ(texts, (std::set<std::string>{"x://y", "raw \"inner\" text", "a\\\"b"}));
}

TEST(PageSources, AProxyIsTheOneFileOfAPartThatNamesCommands) {
  for (const auto& [file, proxy] : std::vector<std::pair<std::string, bool>>{{"ui/sections/deck/proxy.js", true},
                                                                             {"ui/sections/player_proxy.js", true},
                                                                             {"ui/lib/proxy.js", true},
                                                                             {"ui/help_proxy.js", true},
                                                                             {"ui/sections/deck/editor.js", false},
                                                                             {"ui/sections/deck/myproxy.js", false},
                                                                             {"ui/proxy.js/editor.js", false}})
    EXPECT_EQ(page_sources::is_proxy(file), proxy) << file;
}

// A page that calls, hears, or only spells a command or an event is told so
// with the place; a proxy may, and neither a text that names nothing nor an
// element's id is a fault.
TEST(PageSources, ANameSpelledOutsideAProxyIsAFault) {
  const std::string script = R"js(
    const save = () => call("deck_save", { layout });
    cleanup.listen("deck://page", show);
    const buttons = [{ label: "Save", command: "deck_save" }];
    const run = (command) => call(command);
    const label = `deck_save ${"Save"}`;
    const page = h("p", { id: "deck://page" });
  )js";
  const std::set<std::string> names = {"deck_save", "deck://page"};
  const auto faults = [&](std::string_view file) {
    return page_sources::names_outside_proxies(page_sources::page_names(script, file), file, names);
  };
  const std::string advice = " outside a proxy: name it only in the proxy of this part of the pages (proxy.js, or "
                             "<page>_proxy.js beside a page of one file) and call that proxy's function";
  EXPECT_EQ(faults("ui/sections/deck/editor.js"),
            (std::vector<std::string>{"ui/sections/deck/editor.js:2 calls \"deck_save\"" + advice,
                                      "ui/sections/deck/editor.js:3 listens to \"deck://page\"" + advice,
                                      "ui/sections/deck/editor.js:4 spells \"deck_save\"" + advice}));
  EXPECT_TRUE(faults("ui/sections/deck/proxy.js").empty());
  EXPECT_TRUE(faults("ui/sections/player_proxy.js").empty());
}

TEST_F(PageNames, TheReadersFindWhatThePagesName) {
  // Guards the readers themselves: a reader that found nothing would let every page name pass.
  EXPECT_GT(pages.commands.size(), 100U);
  EXPECT_GT(pages.events.size(), 20U);
}

TEST_F(PageNames, NoPageNamesACommandOrAnEventOutsideAProxy) {
  std::set<std::string> names;
  for (const Command& command : table) names.emplace(command.name);
  for (const Use& use : pages.events) names.insert(use.name);
  for (const auto& [file, uses] : pages.others)
    for (const std::string& fault : page_sources::names_outside_proxies(uses, file, names)) ADD_FAILURE() << fault;
}

TEST_F(PageNames, EveryCommandAPageCallsIsInTheTableForItsWindow) {
  for (const Use& use : pages.commands) {
    const Command* command = command_named(use.name);
    EXPECT_TRUE(command != nullptr)
        << use.where << " calls \"" << use.name
        << "\", which is not in the command table: call a command of the table (src/command_table), "
           "or add it to the module that owns it";
    if (!command) continue;
    const auto windows = windows_of(kRoot / use.where.substr(0, use.where.find(':')));
    EXPECT_TRUE(
        std::ranges::any_of(windows, [&](std::string_view window) { return window_in(command->windows, window); }))
        << use.where << " calls \"" << use.name << "\" from the " << windows.front()
        << " window, which the command table does not allow it from: call it from a page of a window its row allows";
  }
}

TEST_F(PageNames, EveryEventAPageHearsIsOneTheStudioEmits) {
  const std::set<std::string> studio = studio_texts();
  for (const Use& use : pages.events)
    EXPECT_TRUE(studio.contains(use.name)) << use.where << " listens to \"" << use.name
                                           << "\", which the studio never names: listen to an event the studio emits, "
                                              "or emit this one where it happens";
}

TEST_F(PageNames, EveryCommandIsCalledByAPageOrListedWithWhoCallsIt) {
  const auto reasons = read_reasons();
  const std::string tests = test_sources();
  // As the command or as its handler's own name.
  const auto named_by_tests = [&](const std::string& name) {
    const auto word_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (auto at = tests.find(name); at != std::string::npos; at = tests.find(name, at + 1))
      if ((at == 0 || !word_char(tests[at - 1])) &&
          (at + name.size() == tests.size() || !word_char(tests[at + name.size()])))
        return true;
    return false;
  };
  for (const Command& command : table) {
    const std::string name(command.name);
    const bool called = std::ranges::any_of(pages.commands, [&](const Use& use) { return use.name == name; });
    const auto reason = reasons.find(name);
    if (called) {
      if (reason != reasons.end())
        ADD_FAILURE() << name << " is called by a page now: remove its line from " << kReasons.string();
    } else if (reason == reasons.end()) {
      ADD_FAILURE() << name << " is in the command table but no page calls it: call it from the page it belongs to, "
                    << "or add the line \"" << name << " <who>: <why>\" to " << kReasons.string()
                    << " (<who>: keypad runner, tests, another program, page pending)";
    } else if (reason->second == "tests") {
      EXPECT_TRUE(named_by_tests(name)) << name << " is listed as called by the tests, but no test names it";
    }
  }
  for (const auto& [name, group] : reasons)
    EXPECT_TRUE(command_named(name) != nullptr)
        << kReasons.string() << " lists " << name << ", which is not in the command table: remove its line";
}

}  // namespace
}  // namespace router
