// The loops over a list's and a map's items, shared by every container type
// but lists of numbers: each hands over the reader of one item (json/read.hpp).
#include "json/read.hpp"

namespace json::detail {

template <typename S>
bool read_list_items(S& s, void* list, void (*clear)(void*), bool (*append)(S&, void* list, std::string_view),
                     std::string_view integer_name) {
  return read_list_loop(s, [&] { clear(list); }, [&] { return append(s, list, integer_name); });
}

template <typename S>
bool read_map_entries(S& s, void* map, void (*clear)(void*), bool (*entry)(S&, void* map, std::string_view key)) {
  if (!expect(s, Peek::Object, "a map") || !s.begin_object()) return false;
  clear(map);
  std::string_view key;
  for (int more; (more = s.next_key(key)) != 0;) {
    if (more < 0) return false;
    if (!entry(s, map, key)) return false;
  }
  s.end_object();
  return true;
}

template bool read_list_items(TextSource&, void*, void (*)(void*), bool (*)(TextSource&, void*, std::string_view),
                              std::string_view);
template bool read_list_items(ValueSource&, void*, void (*)(void*), bool (*)(ValueSource&, void*, std::string_view),
                              std::string_view);
template bool read_map_entries(TextSource&, void*, void (*)(void*), bool (*)(TextSource&, void*, std::string_view));
template bool read_map_entries(ValueSource&, void*, void (*)(void*), bool (*)(ValueSource&, void*, std::string_view));

}  // namespace json::detail
