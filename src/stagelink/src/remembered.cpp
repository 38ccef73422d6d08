/*
 * Keeps the newest addresses of one Stage machine in a small JSON file. Reading treats a missing
 * or malformed file as an empty list, and remember() rewrites the file from that list.
 */
#include "stagelink/remembered.hpp"

#include "base/files.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "show_link/peer/key_id.hpp"

namespace stagelink {
namespace {

constexpr std::size_t kKept = 4;

}  // namespace

std::vector<show_link::net::Address> remembered(const std::filesystem::path& file, const show_link::crypto::Key& key) {
  const auto text = base::read_file(file);
  if (!text) return {};
  const auto value = json::parse(*text);
  const json::Object* object = value ? value->if_object() : nullptr;
  if (!object) return {};
  const json::Value* id = object->find("id");
  // A file written for another key counts as empty, so the next remember() replaces that machine's
  // addresses.
  if (!id || !id->if_string() || *id->if_string() != show_link::peer::key_id(key)) return {};
  const json::Value* addrs = object->find("addrs");
  if (!addrs || !addrs->if_array()) return {};
  std::vector<show_link::net::Address> out;
  for (const auto& element : *addrs->if_array()) {
    // Counts parsed addresses, so unreadable entries do not use up places.
    if (out.size() == kKept) break;
    const json::String* text_form = element.if_string();
    if (!text_form) continue;
    if (auto address = show_link::net::Address::parse(*text_form)) out.push_back(*address);
  }
  return out;
}

void remember(const std::filesystem::path& file, const show_link::crypto::Key& key,
              const show_link::net::Address& address) {
  auto list = remembered(file, key);
  // Removed first so that a known address moves to the front without a repeat: A B C D with C
  // gives C A B D, with E gives E A B C.
  std::erase(list, address);
  list.insert(list.begin(), address);
  if (list.size() > kKept) list.resize(kKept);
  json::Array addrs;
  for (const auto& entry : list) addrs.emplace_back(entry.to_string());
  json::Object object;
  object.set("id", show_link::peer::key_id(key));
  object.set("addrs", std::move(addrs));
  (void)base::create_private_dirs(file.parent_path());
  (void)base::write_file_atomic(file, json::to_text(json::Value(std::move(object))));
}

}  // namespace stagelink
