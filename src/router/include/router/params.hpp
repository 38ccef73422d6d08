#pragma once
// The parameters a handler declares, in its order, and how each is decoded
// from a call. The first parameter that fails ends the call with its failure.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "router/call.hpp"
#include "router/kinds.hpp"
#include "router/result.hpp"

namespace router {

// "invalid args `key` for command `name`: detail"
std::string argument_failure(std::string_view key, std::string_view command, std::string_view detail);
// "invalid args for command `name`: the body does not parse: detail", for a
// body whose fault lies in no argument's value.
std::string body_failure(std::string_view command, std::string_view detail);
// The text for a shared state object that has not been registered.
std::string missing_state(std::string_view key, std::string_view command);

// A JSON member read with kind `K`; must be present.
template <typename K>
struct Arg {
  using Kind = K;
  std::string_view key;
};
// A JSON member read with kind `K`; missing or null gives absent.
template <typename K>
struct Opt {
  using Kind = K;
  std::string_view key;
};
// The application handle.
struct AppParam {};
// The label of the window whose page sent the call.
struct WindowParam {};
// A shared state object registered at start-up, found by its type.
template <typename T>
struct StateParam {
  std::string_view key;
};
// The raw request: the body as sent (bytes with their headers, or JSON text).
struct RawParam {};

template <typename K>
constexpr Arg<K> arg(std::string_view key) { return {key}; }
template <typename K>
constexpr Opt<K> opt(std::string_view key) { return {key}; }
inline constexpr AppParam app{};
inline constexpr WindowParam window{};
inline constexpr RawParam raw{};
template <typename T>
constexpr StateParam<T> state(std::string_view key) { return {key}; }

// The raw request handed to a handler.
struct RawRequest {
  shell::Body body;
};

// What each parameter decodes to, and what the handler receives.
template <typename P>
struct Decoded;
template <typename K>
struct Decoded<Arg<K>> {
  using type = typename K::type;
};
template <typename K>
struct Decoded<Opt<K>> {
  using type = std::optional<typename K::type>;
};
template <>
struct Decoded<AppParam> {
  using type = shell::App*;
};
template <>
struct Decoded<WindowParam> {
  using type = std::string;
};
template <typename T>
struct Decoded<StateParam<T>> {
  using type = std::shared_ptr<T>;
};
template <>
struct Decoded<RawParam> {
  using type = RawRequest;
};
template <typename P>
using decoded_t = typename Decoded<P>::type;

namespace detail {

// The member under `key`, nothing when absent, or the argument failure.
std::expected<const json::Value*, std::string> member(Call& call, std::string_view key);

}  // namespace detail

template <typename K>
std::expected<typename K::type, std::string> decode(const Arg<K>& p, Call& call) {
  auto found = detail::member(call, p.key);
  if (!found) return std::unexpected(std::move(found.error()));
  if (!*found)
    return std::unexpected(argument_failure(
        p.key, call.command(), "command " + std::string(call.command()) + " missing required key " + std::string(p.key)));
  auto read = K::read(**found);
  if (!read) return std::unexpected(argument_failure(p.key, call.command(), read.error()));
  return std::move(*read);
}

template <typename K>
std::expected<std::optional<typename K::type>, std::string> decode(const Opt<K>& p, Call& call) {
  auto found = detail::member(call, p.key);
  if (!found) return std::unexpected(std::move(found.error()));
  if (!*found || (*found)->is_null()) return std::optional<typename K::type>{};
  auto read = K::read(**found);
  if (!read) return std::unexpected(argument_failure(p.key, call.command(), read.error()));
  return std::optional<typename K::type>(std::move(*read));
}

inline std::expected<shell::App*, std::string> decode(const AppParam&, Call& call) { return call.app(); }
inline std::expected<std::string, std::string> decode(const WindowParam&, Call& call) { return call.window(); }
inline std::expected<RawRequest, std::string> decode(const RawParam&, Call& call) {
  return RawRequest{call.take_body()};
}

template <typename T>
std::expected<std::shared_ptr<T>, std::string> decode(const StateParam<T>& p, Call& call) {
  std::shared_ptr<T> object;
  if (call.state()) object = call.state()->try_get<T>();
  if (!object) return std::unexpected(missing_state(p.key, call.command()));
  return object;
}

// What the handler receives for a decoded value: the application by
// reference, everything else moved in.
template <typename V>
decltype(auto) pass(V& value) {
  if constexpr (std::is_same_v<V, shell::App*>) return *value;
  else return std::move(value);
}

}  // namespace router
