#include "phonecam_rtc/ice_servers.hpp"

namespace phonecam_rtc {
namespace {

std::string string_or_empty(const json::Object& entry, std::string_view key) {
  const json::Value* value = entry.find(key);
  const json::String* text = value ? value->if_string() : nullptr;
  return text ? std::string(*text) : std::string();
}

std::vector<std::string> urls_of(const json::Value& urls) {
  if (const json::String* one = urls.if_string()) return {*one};
  std::vector<std::string> list;
  if (const json::Array* many = urls.if_array())
    for (const json::Value& url : *many)
      if (const json::String* text = url.if_string()) list.push_back(*text);
  return list;
}

}  // namespace

std::vector<IceServer> ice_servers(const json::Array& entries) {
  std::vector<IceServer> servers;
  for (const json::Value& element : entries) {
    const json::Object* entry = element.if_object();
    const json::Value* urls = entry ? entry->find("urls") : nullptr;
    if (!urls) continue;
    IceServer server{urls_of(*urls), string_or_empty(*entry, "username"), string_or_empty(*entry, "credential")};
    if (!server.urls.empty()) servers.push_back(std::move(server));
  }
  return servers;
}

bool has_relay(const json::Array& entries) {
  for (const IceServer& server : ice_servers(entries))
    for (const std::string& url : server.urls)
      if (url.starts_with("turn:") || url.starts_with("turns:")) return true;
  return false;
}

}  // namespace phonecam_rtc
