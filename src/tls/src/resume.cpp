#include "tls/resume.hpp"

#include <fmt/format.h>

#include "decimal.hpp"
#include "json/read.hpp"
#include "json/write.hpp"
#include "json/write_record.hpp"
#include "shell/app.hpp"

namespace tls::detail {

// "startedMs" may pass 64 bits, which JSON readers hold only as a float; the
// digits as written give the exact number.
struct Millis {
  template <class Source>
  bool read(Source& source, unsigned __int128& out) const {
    constexpr std::string_view kWhat = "u128";
    if (!json::detail::expect(source, json::Peek::Number, kWhat)) return false;
    json::Number n;
    if (!source.take_number(n)) return false;
    if (n.kind == json::Kind::Unsigned) {
      out = n.u;
      return true;
    }
    const auto wide = n.kind == json::Kind::Float ? parse_decimal(n.text) : std::nullopt;
    if (!wide) return source.fail(json::invalid_value(json::describe(n), kWhat));
    out = *wide;
    return true;
  }
};

}  // namespace tls::detail

template <>
inline constexpr auto json::shape<tls::Resume> =
    json::record("Resume", json::field("phase", &tls::Resume::phase).required(),
                 json::field("version", &tls::Resume::version).required(),
                 json::field("backup", &tls::Resume::backup),
                 json::field("startedMs", &tls::Resume::startedMs, tls::detail::Millis{}).required(),
                 json::field("pick", &tls::Resume::pick))
        .ignore_unknown()
        .objects_only();

namespace tls {

std::optional<Resume> resume_from_text(std::string_view text) {
  auto resume = json::read<Resume>(text);
  if (!resume) return std::nullopt;
  return std::move(*resume);
}

std::string resume_text(const Resume& resume) {
  const auto text_or_null = [](const std::optional<std::string>& text) {
    return text ? json::to_text(json::Value(*text)) : std::string("null");
  };
  return fmt::format(R"({{"phase":{},"version":{},"backup":{},"startedMs":{},"pick":{}}})",
                     json::write(resume.phase), json::to_text(json::Value(resume.version)),
                     text_or_null(resume.backup), detail::decimal(resume.startedMs), text_or_null(resume.pick));
}

std::optional<std::filesystem::path> resume_path(const shell::App& app) {
  auto folder = app.app_data_dir();
  if (!folder) return std::nullopt;
  return *folder / "tls-setup.json";
}

}  // namespace tls
