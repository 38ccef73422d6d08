// Reading names out of source text: the command and event names a page
// script uses, and the string literals of C++ sources.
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
  // Every string literal, wherever it stands: a command named through a
  // helper of the pages is called where its name is handed on.
  std::set<std::string> texts;
};

// `file` names the script in the places it gives.
PageUses page_names(std::string_view script, std::string_view file);

// The contents of the string literals of C++ source text, comments skipped.
std::set<std::string> cpp_strings(std::string_view source);

}  // namespace router::page_sources
