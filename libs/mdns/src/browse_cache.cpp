/*
 * Turns received DNS records into browse events while tracking how long each record stays valid.
 * Three maps, keyed by lower-cased names, share the state: browsed types admit instances,
 * instances admit their SRV and TXT, and an instance's SRV target admits host addresses. Packets
 * enter through `take` and time through `tick`; both end by running `report` over the instances,
 * which emits only what differs from the last report. `refresh_questions` yields what to ask next,
 * and `next_deadline` tells the caller when to come back.
 */
#include "browse_cache.hpp"

#include <algorithm>

namespace mdns {
namespace {

constexpr int kRefreshSteps = 4;  // at 80, 85, 90 and 95 % of the TTL

// TXT strings as properties: "key=value", or a bare "key" with an empty value.
// Keys compare without case and the first occurrence wins (RFC 6763 6.4);
// a string that starts with "=" has no key and is ignored.
std::map<std::string, std::string> properties_of(const Txt& txt) {
  // Only the first "=" separates, so "Path=/a=b" becomes key "path" with value "/a=b". An empty
  // string has no key either and is skipped like "=x".
  std::map<std::string, std::string> out;
  for (const auto& text : txt.strings) {
    const auto equals = text.find('=');
    std::string key = text.substr(0, equals);
    if (key.empty()) continue;
    std::ranges::transform(key, key.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    out.try_emplace(std::move(key), equals == std::string::npos ? std::string() : text.substr(equals + 1));
  }
  return out;
}

}  // namespace

// The TTL is in seconds, so a percentage of it in milliseconds is ttl * 10 * percent: a TTL of 120
// falls due at 96, 102, 108 and 114 s. The 64-bit product matters because a large TTL would
// overflow 32 bits. After the last step it returns the maximum time, which never wins a minimum
// and ends the loop in `refresh_questions`.
Clock::time_point BrowseCache::Held::refresh_due() const {
  if (refreshes >= kRefreshSteps) return Clock::time_point::max();
  return received + std::chrono::milliseconds(std::int64_t{ttl} * 10 * (80 + 5 * refreshes));
}

BrowseCache::BrowseCache(std::size_t capacity, Clock::duration address_wait)
    : capacity_(capacity), address_wait_(address_wait) {}

void BrowseCache::add_type(const Name& type) { types_.emplace(key_of(type), type); }

// Instances go without a `ServiceRemoved` event, unlike in `drop_instance`. They must go together
// with the type, because `refresh_questions` looks up each instance's type with `at`, which throws
// when it is missing.
void BrowseCache::remove_type(const Name& type) {
  const std::string key = key_of(type);
  types_.erase(key);
  std::erase_if(instances_, [&](const auto& entry) { return entry.second.type_key == key; });
  drop_unused_hosts();
}

std::size_t BrowseCache::size() const {
  std::size_t count = 0;
  // The 1 stands for the instance's PTR record.
  for (const auto& [key, instance] : instances_) count += 1 + instance.srv.has_value() + instance.txt.has_value();
  for (const auto& [key, host] : hosts_) count += host.addresses.size();
  return count;
}

void BrowseCache::take(const std::vector<Record>& records, Clock::time_point now, std::vector<TypedEvent>& out) {
  // Pointers first, then what they point at: a packet may carry them in any order.
  for (const auto& record : records)
    if (record.type() == Type::Ptr) take_ptr(record, now, out);
  for (const auto& record : records)
    if (record.type() == Type::Srv || record.type() == Type::Txt) take_instance_record(record, now, out);
  // Addresses come last because `take_address` accepts only hosts that a stored SRV names,
  // possibly one from this same packet. Reporting after all three passes lets a packet with SRV,
  // TXT and A give one complete event instead of several partial ones.
  std::set<std::string> flushed;
  for (const auto& record : records)
    if (record.type() == Type::A) take_address(record, now, flushed);
  for (auto& [key, instance] : instances_) report(instance, now, out);
}

void BrowseCache::take_ptr(const Record& record, Clock::time_point now, std::vector<TypedEvent>& out) {
  const auto type = types_.find(key_of(record.name));
  if (type == types_.end()) return;
  const Name& instance_name = std::get<Ptr>(record.data).target;
  // An instance is one label under its type.
  if (instance_name.labels.size() != type->second.labels.size() + 1 || !instance_name.ends_with(type->second)) return;
  const std::string key = key_of(instance_name);
  const auto known = instances_.find(key);
  if (record.ttl == 0) {
    if (known != instances_.end()) drop_instance(key, out);
    return;
  }
  if (known != instances_.end()) {
    // A fresh `Held` also sets the refresh count back to 0, so the 80 % step applies to the new
    // TTL.
    known->second.ptr = {now, record.ttl};
    return;
  }
  if (!room()) return;
  Instance instance;
  instance.type_key = type->first;
  instance.name = instance_name;
  instance.ptr = {now, record.ttl};
  instances_.emplace(key, std::move(instance));
  out.push_back({type->first, ServiceFound{instance_name.to_text()}});
}

void BrowseCache::take_instance_record(const Record& record, Clock::time_point now, std::vector<TypedEvent>& out) {
  const std::string key = key_of(record.name);
  const auto known = instances_.find(key);
  if (known == instances_.end()) return;
  // A goodbye for either the SRV or the TXT removes the whole instance, not just that part.
  if (record.ttl == 0) {
    drop_instance(key, out);
    return;
  }
  Instance& instance = known->second;
  if (const auto* srv = std::get_if<Srv>(&record.data)) {
    instance.srv = *srv;
    instance.srv_held = {now, record.ttl};
  } else {
    instance.txt = std::get<Txt>(record.data);
    instance.txt_held = {now, record.ttl};
  }
  // Set once and kept through later updates, so the address wait runs from the first time both
  // parts were known. `report` dereferences it whenever both are present.
  if (instance.srv && instance.txt && !instance.complete_since) instance.complete_since = now;
}

void BrowseCache::take_address(const Record& record, Clock::time_point now, std::set<std::string>& flushed) {
  const std::string key = key_of(record.name);
  const bool wanted = std::ranges::any_of(
      instances_, [&](const auto& entry) { return entry.second.srv && key_of(entry.second.srv->target) == key; });
  if (!wanted) return;
  Host& host = hosts_[key];
  const std::uint32_t address = std::get<A>(record.data).address;
  // A cache-flush set replaces the host's older addresses (RFC 6762 10.2).
  if (record.cache_flush && flushed.insert(key).second) {
    host.addresses.clear();
    host.order.clear();
  }
  if (record.ttl == 0) {
    host.addresses.erase(address);
    std::erase(host.order, address);
    return;
  }
  const auto [held, added] = host.addresses.try_emplace(address);
  // Only a new address can be refused for lack of room; a known one is still renewed and keeps its
  // place in the order.
  if (added && !room()) {
    host.addresses.erase(held);
    return;
  }
  held->second = {now, record.ttl};
  if (added) host.order.push_back(address);
}

// The key must be present, as the lookup is not checked. The event is built before the erase
// because it reads the instance.
void BrowseCache::drop_instance(const std::string& key, std::vector<TypedEvent>& out) {
  const auto known = instances_.find(key);
  out.push_back({known->second.type_key, ServiceRemoved{known->second.name.to_text()}});
  instances_.erase(known);
  drop_unused_hosts();
}

// Several instances may share one host, so its addresses stay until no stored SRV points at it.
void BrowseCache::drop_unused_hosts() {
  std::erase_if(hosts_, [&](const auto& entry) {
    return std::ranges::none_of(instances_, [&](const auto& instance) {
      return instance.second.srv && key_of(instance.second.srv->target) == entry.first;
    });
  });
}

// Null without an SRV or a host entry. A host whose addresses have all expired keeps its entry, so
// a non-null result may still hold no address.
BrowseCache::Host* BrowseCache::host_of(const Instance& instance) {
  if (!instance.srv) return nullptr;
  const auto host = hosts_.find(key_of(instance.srv->target));
  return host == hosts_.end() ? nullptr : &host->second;
}

void BrowseCache::report(Instance& instance, Clock::time_point now, std::vector<TypedEvent>& out) {
  if (!instance.srv || !instance.txt) return;
  const Host* host = host_of(instance);
  const bool has_addresses = host && !host->order.empty();
  // Without addresses yet, wait a little for the host's A records; after that
  // the instance is reported without any.
  if (!has_addresses && !instance.reported && now < *instance.complete_since + address_wait_) return;
  ServiceResolved resolved{.full_name = instance.name.to_text(),
                           .port = instance.srv->port,
                           .addresses = has_addresses ? host->order : std::vector<std::uint32_t>{},
                           .properties = properties_of(*instance.txt)};
  if (instance.reported == resolved) return;
  instance.reported = resolved;
  out.push_back({instance.type_key, std::move(resolved)});
}

void BrowseCache::tick(Clock::time_point now, std::vector<TypedEvent>& out) {
  // Keys are collected first because `drop_instance` erases from the map being walked.
  std::vector<std::string> expired;
  for (const auto& [key, instance] : instances_) {
    const bool gone = instance.ptr.expires() <= now || (instance.srv && instance.srv_held.expires() <= now) ||
                      (instance.txt && instance.txt_held.expires() <= now);
    if (gone) expired.push_back(key);
  }
  for (const auto& key : expired) drop_instance(key, out);
  for (auto& [key, host] : hosts_) {
    // The order list is trimmed first, since it looks up each expiry in `addresses` and `at` would
    // throw for an entry already erased.
    std::erase_if(host.order, [&](std::uint32_t address) { return host.addresses.at(address).expires() <= now; });
    std::erase_if(host.addresses, [&](const auto& entry) { return entry.second.expires() <= now; });
  }
  for (auto& [key, instance] : instances_) report(instance, now, out);
}

std::vector<Question> BrowseCache::refresh_questions(Clock::time_point now) {
  std::vector<Question> questions;
  const auto ask = [&](const Name& name, Type type) {
    Question question{name, type, false};
    // Instances of one type share the PTR question, and instances on one host the A question, so
    // duplicates are left out.
    if (std::ranges::find(questions, question) == questions.end()) questions.push_back(std::move(question));
  };
  const auto due = [&](Held& held, const Name& name, Type type) {
    if (held.refresh_due() > now) return;
    ask(name, type);
    // Skip the steps already passed, so a late tick asks once.
    while (held.refresh_due() <= now) ++held.refreshes;
  };
  for (auto& [key, instance] : instances_) {
    due(instance.ptr, types_.at(instance.type_key), Type::Ptr);
    if (instance.srv) due(instance.srv_held, instance.name, Type::Srv);
    if (instance.txt) due(instance.txt_held, instance.name, Type::Txt);
    if (!instance.asked && (!instance.srv || !instance.txt)) {
      if (!instance.srv) ask(instance.name, Type::Srv);
      if (!instance.txt) ask(instance.name, Type::Txt);
      instance.asked = true;
    }
    if (Host* host = host_of(instance)) {
      for (auto& [address, held] : host->addresses) due(held, instance.srv->target, Type::A);
    } else if (instance.srv && !instance.asked_address) {
      ask(instance.srv->target, Type::A);
      instance.asked_address = true;
    }
  }
  return questions;
}

std::optional<Clock::time_point> BrowseCache::next_deadline() const {
  std::optional<Clock::time_point> next;
  const auto consider = [&](Clock::time_point t) {
    if (!next || t < *next) next = t;
  };
  for (const auto& [key, instance] : instances_) {
    consider(instance.ptr.expires());
    consider(instance.ptr.refresh_due());
    if (instance.srv) consider(std::min(instance.srv_held.expires(), instance.srv_held.refresh_due()));
    if (instance.txt) consider(std::min(instance.txt_held.expires(), instance.txt_held.refresh_due()));
    // Without this, an instance whose host never answers would have no deadline for the end of its
    // wait and would be reported only at some later wake-up.
    if (instance.complete_since && !instance.reported) consider(*instance.complete_since + address_wait_);
  }
  for (const auto& [key, host] : hosts_)
    for (const auto& [address, held] : host.addresses) consider(std::min(held.expires(), held.refresh_due()));
  return next;
}

}  // namespace mdns
