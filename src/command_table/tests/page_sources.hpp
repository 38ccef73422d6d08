// Reading names out of source text: the command and event names a page
// script uses, whether it may name them (only a proxy may), and the string
// literals of C++ sources.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace router::page_sources {

// A name and where it stands ("ui/x.js:12").
struct Use {
  std::string name;
  std::string where;
};

struct PageUses {
  // The first argument of a bridge call (call, invoke, stream, pollFrames,
  // streamFrames) when it is a string literal.
  std::vector<Use> commands;
  // The first argument of listen or on when it is a string literal.
  std::vector<Use> events;
  // Every string literal, wherever it stands, but an element's id
  // (`{ id: "tls-phase" }`), which may read as a name and names none.
  std::vector<Use> texts;
};

// `file` names the script in the places it gives.
PageUses page_names(std::string_view script, std::string_view file);

// Whether the page file `file` ("ui/sections/deck/proxy.js") is a proxy: the
// one file of a section, a single-file section or a part of the pages that
// names the commands and events it uses ("proxy.js", or "<page>_proxy.js"
// beside a page of one file).
bool is_proxy(std::string_view file);

// What is wrong with a page file naming commands or events: outside a proxy,
// every bridge call with a name of its own and every text that is one of
// `names` (the commands of the table and the events the proxies hear), one
// line each, naming the place.
std::vector<std::string> names_outside_proxies(const PageUses& uses, std::string_view file,
                                               const std::set<std::string>& names);

// The contents of the string literals of C++ source text, comments skipped.
std::set<std::string> cpp_strings(std::string_view source);

}  // namespace router::page_sources
