#pragma once
// What must hold for any input to the URL parser: what it gives reads back
// to itself, and carries no byte that could let a check and a request
// disagree about the address. Shared by the fuzz target and the replay test.
#include <string>
#include <string_view>

#include "api/url.hpp"

namespace api::url_fuzz {

// An empty text when every property holds, else what failed.
inline std::string check(std::string_view input) {
  static const url::Url base = *url::parse("https://a.example/x/y?q#f");
  for (const url::Url* with : {static_cast<const url::Url*>(nullptr), &base}) {
    const auto parsed = url::parse(input, with);
    if (!parsed) continue;
    const std::string href = parsed->href();
    for (char c : href) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte >= 0x7F || (byte == 0x20 && parsed->special()))
        return "serialised URL holds a control, blank or non-ASCII byte: " + href;
    }
    if (parsed->host) {
      if (parsed->host->empty()) return "empty host: " + href;
      if (parsed->host->find_first_of("/\\@?#:%") != std::string::npos && !parsed->host->starts_with('['))
        return "host holds a delimiter: " + href;
    }
    const auto again = url::parse(href);
    if (!again) return "serialised URL does not parse: " + href;
    if (again->href() != href) return "serialised URL changes when read again: " + href + " -> " + again->href();
    if (again->host != parsed->host || again->port != parsed->port || again->scheme != parsed->scheme)
      return "serialised URL names another origin: " + href;
  }
  return {};
}

}  // namespace api::url_fuzz
