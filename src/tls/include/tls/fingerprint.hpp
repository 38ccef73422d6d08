#pragma once
// The shape of a LIVE Zovuzo settings document for compatibility and support
// reports: key names and item types only, never values such as names, device
// ids or paths.
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"

namespace tls {

// At most 64 texts: the source state's keys ("SourceService.state.<key>"),
// the transform keys of our own camera item ("camera.transform.<key>"; without
// one, of the first camera item that has any), the item types ("type:<type>")
// and the top-level keys. Texts that are empty, longer than 64 bytes or hold
// characters other than ASCII letters, digits and "_.:/@-" are dropped, and
// repeats keep their first place.
std::vector<std::string> fingerprint(const json::Value& document);

// `prefix` followed by each key of `value` when it is an object (nothing
// otherwise), sorted by bytes.
std::vector<std::string> fingerprint_names(const json::Value* value, std::string_view prefix);

}  // namespace tls
