// Writes the pages' vocabularies (lib/vocabularies.js) from the studio's own
// records: the stage rule triggers with their keys and when a rule's cue
// starts, the live events the show reads, the show modes and switches, what
// the camera output shows, how a power comes in, the stage overlay's sections
// and styles, the scene item kinds, the uploads' kinds and shapes, the
// caption languages, the mixer's channels and ducking rules, the transitions
// and the keypad models. The build runs it and embeds its output with the
// pages, so that each list a page offers is the one the studio reads, with
// the words of page_words.hpp.
//
//   ui_vocabularies <out.js>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/log.hpp"
#include "base/log_stderr.hpp"
#include "json/write.hpp"
#include "page_words.hpp"
#include "streamdeck/kind.hpp"

namespace {

namespace words = app::page_words;

template <typename M>
struct Optional : std::false_type {};
template <typename M>
struct Optional<std::optional<M>> : std::true_type {};

// How a page reads a key's value: "text", "flag", or a whole number from 0
// that fits 32 bits ("u32") or 64 ("u64", within the page's safe integers).
template <typename M>
constexpr std::string_view type_of() {
  if constexpr (Optional<M>::value) {
    return type_of<typename M::value_type>();
  } else if constexpr (std::is_same_v<M, std::string>) {
    return "text";
  } else if constexpr (std::is_same_v<M, bool>) {
    return "flag";
  } else if constexpr (std::is_unsigned_v<M> && sizeof(M) <= 4) {
    return "u32";
  } else {
    static_assert(std::is_same_v<M, std::uint64_t>, "a key of a type the pages cannot read");
    return "u64";
  }
}

// True when the words name the record's keys, in its order.
template <typename T>
constexpr bool words_match_keys() {
  constexpr auto& keys = json::shape<T>.keys;
  constexpr words::Kind kind = words::words(words::Of<T>{});
  if (kind.values.size() != keys.size()) return false;
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (kind.values[i].key != keys[i]) return false;
  return true;
}

// True when the named list holds each of the studio's names exactly once.
template <typename Entry, std::size_t Count, typename Names>
constexpr bool names_each_once(const Entry (&named)[Count], const Names& names) {
  if (Count != names.size()) return false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::size_t seen = 0;
    for (const auto& entry : named) {
      if constexpr (std::is_enum_v<decltype(Entry::name)>)
        seen += static_cast<std::size_t>(entry.name) == i;
      else
        seen += entry.name == names[i];
    }
    if (seen != 1) return false;
  }
  return true;
}

static_assert(names_each_once(words::kCueStarts, json::shape<stagerules::Quantize>.names));
static_assert(names_each_once(words::kShowModes, json::shape<showmode::Mode>.names));
static_assert(names_each_once(words::kCaptionLanguages, caption_out::kLanguages));
static_assert(names_each_once(words::kMixerChannels, json::shape<mixer::Channel>.names));
static_assert(names_each_once(words::kDuckingRules, json::shape<mixer::duck::Rule>.names));
static_assert(names_each_once(words::kTransitions, json::shape<player::transition::Kind>.names));
static_assert(names_each_once(words::kShowSwitches, json::shape<show_switches::Switches>.keys));
static_assert(names_each_once(words::kOutputModes, json::shape<player::setup::Mode>.names));
static_assert(names_each_once(words::kPowerEntries, json::shape<stage_overlay::power::Entry>.names));
static_assert(names_each_once(words::kOverlaySections, stage::kOverlaySections));
static_assert(names_each_once(words::kNicknameStyles, stage::kNicknameStyles));
static_assert(names_each_once(words::kBattleStyles, stage::kBattleStyles));
static_assert(names_each_once(words::kSceneItemKinds, scenes::kItemKinds));
static_assert(names_each_once(words::kUploadKinds, api::kUploadKinds));
static_assert(names_each_once(words::kAspects, api::kAspects));

class Writer {
 public:
  void text(std::string_view s) { json::append_quoted(out_, s); }
  void raw(std::string_view s) { out_ += s; }
  const std::string& result() const { return out_; }

  // Opens `export const <constant> = `, after a line of `comment` when it has one.
  void exported(std::string_view constant, std::string_view comment = {}) {
    if (!comment.empty()) {
      raw("// ");
      raw(comment);
      raw("\n");
    }
    raw("export const ");
    raw(constant);
    raw(" = ");
  }

  // A record's keys: [{key, type, required[, label]}, ...].
  template <typename T>
  void keys(std::span<const words::Value> labels = {}) {
    raw("[");
    std::size_t index = 0;
    std::apply([&](const auto&... field) { (key(field, index++, labels), ...); }, json::shape<T>.fields);
    raw("]");
  }

  // Each alternative of a tagged variant: {kind, label, <keys_name>: keys}.
  template <typename V, bool Labelled>
  void kinds(std::string_view keys_name) {
    raw("[");
    each_alternative<V>([&]<typename T>(std::size_t index) {
      if (index) raw(", ");
      const words::Kind kind = words::words(words::Of<T>{});
      raw("{\"kind\": ");
      text(json::shape<V>.names[index]);
      raw(", \"label\": ");
      text(kind.label);
      raw(", \"");
      raw(keys_name);
      raw("\": ");
      if constexpr (Labelled) {
        static_assert(words_match_keys<T>(), "the words of a trigger's values name its record's keys in order");
        keys<T>(kind.values);
      } else {
        keys<T>();
      }
      raw("}");
    });
    raw("]");
  }

  // A named list: [{<name_key>: the stored name, <label_key>: its label}, ...].
  template <typename N, std::size_t Count, typename Names>
  void named(const words::Named<N> (&list)[Count], const Names& names, std::string_view name_key,
             std::string_view label_key) {
    raw("[");
    for (std::size_t i = 0; i < Count; ++i) {
      if (i) raw(", ");
      raw("{\"");
      raw(name_key);
      raw("\": ");
      if constexpr (std::is_enum_v<N>)
        text(names[static_cast<std::size_t>(list[i].name)]);
      else
        text(list[i].name);
      raw(", \"");
      raw(label_key);
      raw("\": ");
      text(list[i].label);
      raw("}");
    }
    raw("]");
  }

 private:
  template <typename V, typename F, std::size_t... I>
  static void each_alternative_in(F&& f, std::index_sequence<I...>) {
    (f.template operator()<std::variant_alternative_t<I, V>>(I), ...);
  }
  template <typename V, typename F>
  static void each_alternative(F&& f) {
    each_alternative_in<V>(f, std::make_index_sequence<std::variant_size_v<V>>());
  }

  template <typename Field>
  void key(const Field& field, std::size_t index, std::span<const words::Value> labels) {
    if (index) raw(", ");
    raw("{\"key\": ");
    text(field.key);
    raw(", \"type\": ");
    text(type_of<typename Field::member_type>());
    raw(field.is_required ? ", \"required\": true" : ", \"required\": false");
    if (!labels.empty()) {
      raw(", \"label\": ");
      text(labels[index].label);
    }
    raw("}");
  }

  std::string out_;
};

// The scene item kinds: [{kind, label, family}, ...].
void scene_item_kinds(Writer& out) {
  out.raw("[");
  for (const words::ItemKind& kind : words::kSceneItemKinds) {
    if (&kind != words::kSceneItemKinds) out.raw(", ");
    out.raw("{\"kind\": ");
    out.text(kind.name);
    out.raw(", \"label\": ");
    out.text(kind.label);
    out.raw(", \"family\": ");
    out.text(kind.family);
    out.raw("}");
  }
  out.raw("]");
}

// The keypad models by the name the studio reports, each once, with the keys it drives.
void keypad_models(Writer& out) {
  out.raw("[");
  std::vector<std::string_view> seen;
  for (std::uint8_t n = 0; n < streamdeck::Kind::kCount; ++n) {
    const streamdeck::Model& model = streamdeck::Kind::from_number(n)->model();
    if (std::ranges::find(seen, model.name) != seen.end()) continue;
    if (!seen.empty()) out.raw(", ");
    seen.push_back(model.name);
    out.raw("{\"name\": ");
    out.text(model.name);
    out.raw(", \"keys\": " + std::to_string(model.keys) + "}");
  }
  out.raw("]");
}

// `export const <constant> = [...];` of a named list whose names are the studio's `names`.
template <typename N, std::size_t Count, typename Names>
void named_export(Writer& out, std::string_view constant, std::string_view comment, const words::Named<N> (&list)[Count],
                  const Names& names, std::string_view name_key = "value", std::string_view label_key = "label") {
  out.exported(constant, comment);
  out.named(list, names, name_key, label_key);
  out.raw(";\n");
}

std::string module_text() {
  Writer out;
  out.raw("// Generated at build time from the studio's records (src/app/tools/ui_vocabularies.cpp); do not edit.\n");
  out.raw("// Each list is the one the studio reads; the labels are the pages' words for them.\n\n");
  out.exported("STAGE_TRIGGERS", "The stage rule triggers, each with its own values.");
  out.kinds<stagerules::When, true>("values");
  out.raw(";\n");
  named_export(out, "CUE_STARTS", "When a stage rule's cue starts.", words::kCueStarts,
               json::shape<stagerules::Quantize>.names);
  out.exported("SHOW_EVENTS", "The live events the show reads, each with its keys.");
  out.kinds<show_input::ShowEventIn, false>("keys");
  out.raw(";\n");
  named_export(out, "SHOW_MODES", {}, words::kShowModes, json::shape<showmode::Mode>.names);
  named_export(out, "SHOW_SWITCHES", "The show switches, by their keys in the switches file.", words::kShowSwitches,
               json::shape<show_switches::Switches>.keys, "name", "text");
  named_export(out, "OUTPUT_MODES", "What the camera output shows.", words::kOutputModes,
               json::shape<player::setup::Mode>.names);
  named_export(out, "POWER_ENTRIES", "How a power's card comes in.", words::kPowerEntries,
               json::shape<stage_overlay::power::Entry>.names);
  named_export(out, "OVERLAY_SECTIONS", "The stage settings' overlay sections, and the nickname's and the battle's styles.",
               words::kOverlaySections, stage::kOverlaySections);
  named_export(out, "NICKNAME_STYLES", {}, words::kNicknameStyles, stage::kNicknameStyles);
  named_export(out, "BATTLE_STYLES", {}, words::kBattleStyles, stage::kBattleStyles);
  out.exported("SCENE_ITEM_KINDS", "The kinds of item a scene holds.");
  scene_item_kinds(out);
  out.raw(";\n");
  named_export(out, "UPLOAD_KINDS", "What an uploaded video is for, and the shapes of a video.", words::kUploadKinds,
               api::kUploadKinds);
  named_export(out, "ASPECTS", {}, words::kAspects, api::kAspects);
  named_export(out, "CAPTION_LANGUAGES", {}, words::kCaptionLanguages, caption_out::kLanguages);
  named_export(out, "MIXER_CHANNELS", {}, words::kMixerChannels, json::shape<mixer::Channel>.names, "name", "title");
  named_export(out, "DUCKING_RULES", {}, words::kDuckingRules, json::shape<mixer::duck::Rule>.names, "rule", "title");
  named_export(out, "TRANSITIONS", {}, words::kTransitions, json::shape<player::transition::Kind>.names);
  out.exported("KEYPAD_MODELS", "The keypad models by the name the studio reports, with the keys it drives.");
  keypad_models(out);
  out.raw(";\n");
  return out.result();
}

}  // namespace

int main(int argc, char** argv) {
  base::add_log_sink(base::log_to_stderr);
  if (argc != 2) {
    base::log_error("usage: ui_vocabularies <out.js>");
    return 2;
  }
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << module_text();
  file.close();
  if (!file) {
    base::log_error(std::string("ui_vocabularies: cannot write ") + argv[1]);
    return 1;
  }
  return 0;
}
