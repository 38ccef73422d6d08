/*
 * Converts messages to and from JSON objects in which "t" names the kind and the other members are
 * that kind's fields. Reading takes two passes, because "t" may come after the fields:
 * read_envelope buffers the members and finds the kind, then a table indexed by kind calls the
 * matching reader. Writing puts "t" first and the kind's members after it. Names and variant
 * alternatives are matched by position, so Msg::kKinds and Msg::Body must keep the same order.
 */
#include "show_link/msg/msg.hpp"

#include <cstddef>
#include <optional>
#include <utility>

namespace show_link::msg {
namespace {

// The last alternative of Body takes every name not found before it, so a new kind has to go ahead
// of it.
constexpr std::size_t kUnknownKind = std::variant_size_v<Msg::Body> - 1;

// The envelope as the text gives it: the kind named by "t" and every other
// member, in document order with repeats kept, for the kind's reader.
struct Envelope {
  std::size_t kind = kUnknownKind;
  json::Value keys;
};

std::size_t kind_named(std::string_view name) {
  for (std::size_t i = 0; i < kUnknownKind; ++i)
    if (Msg::kKinds[i] == name) return i;
  return kUnknownKind;
}

// Reads the whole object; every error here carries its position.
bool read_envelope(json::TextSource& s, Envelope& out) {
  const json::Peek k = s.peek();
  if (k == json::Peek::Bad) return false;
  if (k != json::Peek::Object) return s.fail_invalid_type("internally tagged enum Msg");
  if (!s.begin_object()) return false;
  json::Object keys(json::KeyOrder::Document);
  std::optional<std::size_t> kind;
  std::string_view key;
  // next_key gives zero at the end of the object and a negative value on an error.
  for (int more; (more = s.next_key(key)) != 0;) {
    if (more < 0) return false;
    if (key == "t") {
      // Only a repeated "t" is refused here; other repeats are left for the kind's reader to
      // judge.
      if (kind) return s.fail(json::duplicate_field("t"));
      if (!s.colon()) return false;
      const json::Peek v = s.peek();
      if (v == json::Peek::Bad) return false;
      if (v != json::Peek::String) return s.fail_invalid_type("variant identifier");
      std::string_view name;
      if (!s.take_string(name)) return false;
      kind = kind_named(name);
      continue;
    }
    // The key is a view handed out by the source, so its text is copied before the source reads
    // on.
    std::string name(key);
    json::Value value;
    if (!s.colon() || !s.capture(value, json::kBufferedTree)) return false;
    keys.append(std::move(name), std::move(value));
  }
  s.end_object();
  // Can be decided only after the last member, as "t" may stand anywhere.
  if (!kind) return s.fail(json::missing_field("t"));
  out.kind = *kind;
  out.keys = json::Value(std::move(keys));
  return true;
}

// Reading one kind's record from the buffered keys (errors without position).
template <typename T>
std::expected<T, json::Error> read_kind(const json::Value& keys) {
  return json::read<T>(keys, json::Rules::Buffer);
}
template <>
std::expected<Fire, json::Error> read_kind<Fire>(const json::Value& keys) {
  // Fire wraps a single What whose fields sit directly beside "t", so the same keys are read as
  // What and then wrapped.
  auto what = read_kind<Fire::What>(keys);
  if (!what) return std::unexpected(std::move(what.error()));
  return Fire{std::move(*what)};
}
template <>
std::expected<Status, json::Error> read_kind<Status>(const json::Value& keys) {
  return read_status(keys);
}

template <std::size_t I>
std::expected<Msg, json::Error> read_body(const json::Value& keys) {
  using Kind = std::variant_alternative_t<I, Msg::Body>;
  auto kind = read_kind<Kind>(keys);
  if (!kind) return std::unexpected(std::move(kind.error()));
  // Building by index and not by type keeps the alternative equal to the kind that was looked up.
  return Msg{Msg::Body(std::in_place_index<I>, std::move(*kind))};
}

template <std::size_t... I>
constexpr auto body_readers(std::index_sequence<I...>) {
  return std::array<std::expected<Msg, json::Error> (*)(const json::Value&), sizeof...(I)>{&read_body<I>...};
}

// The keys a kind writes beside "t", as an object.
template <typename T>
json::Value kind_keys(const T& kind) {
  return json::to_value(kind);
}
// Mirrors read_kind for Fire: the inner value's members are written without a level of their own.
json::Value kind_keys(const Fire& fire) { return json::to_value(fire.what); }
json::Value kind_keys(const Status& status) {
  // Writes whichever report is held, with nothing added here to say which one it was.
  return std::visit([](const auto& report) { return json::to_value(report); }, status);
}

}  // namespace

std::string Msg::to_json() const {
  json::Object object(json::KeyOrder::Document);
  object.append("t", json::Value(kKinds[body.index()]));
  json::Value keys = std::visit([](const auto& kind) { return kind_keys(kind); }, body);
  // Each kind must turn into a JSON object, since the result is used without a check. The members
  // can be moved out because `keys` is a local value.
  for (json::Member& member : *keys.if_object()) object.append(std::move(member.key), std::move(member.value));
  std::string text;
  text.reserve(128);
  json::append_text(text, json::Value(std::move(object)));
  return text;
}

std::expected<Msg, json::Error> Msg::from_json(std::string_view text) {
  json::TextSource source(text, json::kBufferedTree);
  Envelope envelope;
  if (!read_envelope(source, envelope) || !source.finish()) return std::unexpected(source.take_error());
  // The table has one entry for each alternative, the unknown kind included, so any index from
  // read_envelope is in range.
  static constexpr auto readers = body_readers(std::make_index_sequence<std::variant_size_v<Body>>());
  return readers[envelope.kind](envelope.keys);
}

std::expected<Msg, json::Error> Msg::from_json(std::span<const std::uint8_t> plaintext) {
  // Views the bytes as text without copying them.
  return from_json(std::string_view(reinterpret_cast<const char*>(plaintext.data()), plaintext.size()));
}

}  // namespace show_link::msg
