#pragma once
// The pages' words for the kinds and names the studio stores: the label a
// page shows for each, which ui_vocabularies.cpp writes out beside the
// records' own lists, so that the lists a page offers are the studio's. Each
// kind is found by its record's own type, so a kind added to a record without
// words here does not compile; the named lists are checked against the
// records' names when the tool is compiled.
#include <span>
#include <string_view>
#include <type_traits>

#include "caption_out/settings.hpp"
#include "mixer/fader.hpp"
#include "player/transition/kind.hpp"
#include "api/admin.hpp"
#include "player/setup/settings.hpp"
#include "scenes/clean.hpp"
#include "show_input/event_in.hpp"
#include "show_switches/show_switches.hpp"
#include "showmode/showmode.hpp"
#include "stage/settings.hpp"
#include "stage_overlay/power.hpp"
#include "stagerules/records.hpp"

namespace app::page_words {

// One of a kind's own keys and the label of its field.
struct Value {
  std::string_view key;
  std::string_view label;
};

struct Kind {
  std::string_view label;
  std::span<const Value> values = {};  // in the record's key order
};

// A name the studio stores (an enumerator or a code) and its label.
template <typename N>
struct Named {
  N name;
  std::string_view label;
};

// Words are looked up by type: words(Of<stagerules::when::Gift>{}).
template <typename T>
using Of = std::type_identity<T>;

// ---- stage rule triggers ----

namespace when = stagerules::when;
inline constexpr Value kGiftValues[] = {
    {"giftId", "Gift id (empty: any gift)"}, {"minCount", "At least this many"}, {"minCoins", "At least these coins"}};
inline constexpr Value kLikesValues[] = {{"likes", "Likes"}, {"windowMs", "Within milliseconds"}};
inline constexpr Value kChatWordValues[] = {{"word", "Word"}};
inline constexpr Value kStageValues[] = {{"id", "Stage key"}};
inline constexpr Value kSectionValues[] = {{"name", "Song section"}};
inline constexpr Value kDeckKeyValues[] = {{"key", "Key"}};
inline constexpr Value kBeatValues[] = {{"everyBars", "Every bars"}};
inline constexpr Value kBpmOverValues[] = {{"n", "Beats per minute"}};

constexpr Kind words(Of<when::Gift>) { return {"A gift", kGiftValues}; }
constexpr Kind words(Of<when::Follow>) { return {"A follow"}; }
constexpr Kind words(Of<when::Share>) { return {"A share"}; }
constexpr Kind words(Of<when::LikeBurst>) { return {"A burst of likes", kLikesValues}; }
constexpr Kind words(Of<when::ChatWord>) { return {"A word in the chat", kChatWordValues}; }
constexpr Kind words(Of<when::BattleWin>) { return {"A battle won"}; }
constexpr Kind words(Of<when::BattleLose>) { return {"A battle lost"}; }
constexpr Kind words(Of<when::Stage>) { return {"A key on the Stage machine", kStageValues}; }
constexpr Kind words(Of<when::Section>) { return {"A song section", kSectionValues}; }
constexpr Kind words(Of<when::TrackChange>) { return {"A new track"}; }
constexpr Kind words(Of<when::DeckKey>) { return {"A deck key", kDeckKeyValues}; }
constexpr Kind words(Of<when::Beat>) { return {"Every few bars", kBeatValues}; }
constexpr Kind words(Of<when::BpmOver>) { return {"The tempo rises above", kBpmOverValues}; }
constexpr Kind words(Of<when::Hands>) { return {"Hands raised"}; }

// When a rule's Stage cue starts.
inline constexpr Named<stagerules::Quantize> kCueStarts[] = {{stagerules::Quantize::Now, "At once"},
                                                             {stagerules::Quantize::Beat, "On the beat"},
                                                             {stagerules::Quantize::Bar, "On the bar"}};

// ---- live events the show reads (the rehearsal offers each) ----

namespace in = show_input::in;
constexpr Kind words(Of<in::Gift>) { return {"Gift"}; }
constexpr Kind words(Of<in::Like>) { return {"Likes"}; }
constexpr Kind words(Of<in::Share>) { return {"Share"}; }
constexpr Kind words(Of<in::Join>) { return {"Viewer joins"}; }
constexpr Kind words(Of<in::Chat>) { return {"Comment"}; }
constexpr Kind words(Of<in::BattleStart>) { return {"Battle starts"}; }
constexpr Kind words(Of<in::BattleScore>) { return {"Battle score"}; }
constexpr Kind words(Of<in::BattleEnd>) { return {"Battle ends"}; }

// ---- named lists, in the order the page shows them ----

inline constexpr Named<showmode::Mode> kShowModes[] = {
    {showmode::Mode::Solo, "Solo"}, {showmode::Mode::Battle, "Battle"}, {showmode::Mode::Podcast, "Podcast"}};

// The show switches by their keys in the switches file.
inline constexpr Named<std::string_view> kShowSwitches[] = {
    {"director", "Director"}, {"powers", "Powers"}, {"alerts", "Alerts"}, {"videos", "Videos"}};

// What the camera output shows.
inline constexpr Named<player::setup::Mode> kOutputModes[] = {{player::setup::Mode::Camera, "Camera picture"},
                                                              {player::setup::Mode::Layer, "Clips only, no camera"}};

// How a power's card comes in.
inline constexpr Named<stage_overlay::power::Entry> kPowerEntries[] = {{stage_overlay::power::Entry::Smash, "Smash"},
                                                                       {stage_overlay::power::Entry::Shake, "Shake"},
                                                                       {stage_overlay::power::Entry::Flash, "Flash"},
                                                                       {stage_overlay::power::Entry::None, "Straight in"}};

// The stage settings' overlay sections (a theme is applied to one) and styles.
inline constexpr Named<std::string_view> kOverlaySections[] = {{"monitor", "Stage display"},
                                                               {"camera", "Camera overlay"}};
inline constexpr Named<std::string_view> kNicknameStyles[] = {{"3d", "3-D"}, {"flat", "Flat"}};
inline constexpr Named<std::string_view> kBattleStyles[] = {{"3d", "3-D"}, {"flat", "Flat"}, {"classic", "Classic"}};

// A scene item kind, its label and the family the scene editor colours it
// by; "media" and "capture" kinds are added with pickers of their own, the
// others from the editor's list. In the order the editor lists them.
struct ItemKind {
  std::string_view name;
  std::string_view label;
  std::string_view family;
};
inline constexpr ItemKind kSceneItemKinds[] = {
    {"camera", "Camera", "camera"},         {"image", "Picture", "media"},         {"gif", "GIF", "media"},
    {"video", "Video", "media"},            {"screen", "Screen", "capture"},       {"window", "Window", "capture"},
    {"text", "Text", "text"},               {"chat", "Live chat", "widget"},       {"gifts", "Gifts", "widget"},
    {"goal", "Goal", "widget"},             {"likes", "Likes bar", "widget"},      {"followers", "Followers bar", "widget"},
    {"clock", "Clock", "widget"},           {"stage", "Stage picture", "stage"},   {"world", "Stage world", "stage"}};

// What an uploaded video is for, and its shape.
inline constexpr Named<std::string_view> kUploadKinds[] = {
    {"clip", "A clip"}, {"background", "A background"}, {"name", "A name clip"}};
inline constexpr Named<std::string_view> kAspects[] = {{"9:16", "Portrait 9:16"}, {"16:9", "Landscape 16:9"}};

inline constexpr Named<std::string_view> kCaptionLanguages[] = {{"en", "English"}, {"el", "Greek"},  {"es", "Spanish"},
                                                                {"de", "German"},  {"fr", "French"}, {"it", "Italian"}};

inline constexpr Named<mixer::Channel> kMixerChannels[] = {{mixer::Channel::Music, "Music"},
                                                           {mixer::Channel::Mic, "Microphone"},
                                                           {mixer::Channel::Effects, "Sound effects"},
                                                           {mixer::Channel::Chat, "Chat voices"},
                                                           {mixer::Channel::Stage, "Stage sound"}};

inline constexpr Named<mixer::duck::Rule> kDuckingRules[] = {
    {mixer::duck::Rule::VoiceMusic, "Your voice lowers music and stage sound"},
    {mixer::duck::Rule::VoiceEffects, "Your voice lowers sound effects"},
    {mixer::duck::Rule::EffectsMusic, "Sound effects lower music"}};

inline constexpr Named<player::transition::Kind> kTransitions[] = {{player::transition::Kind::Cut, "Cut"},
                                                                   {player::transition::Kind::Fade, "Fade"},
                                                                   {player::transition::Kind::Wipe, "Wipe"},
                                                                   {player::transition::Kind::Zoom, "Zoom"}};

}  // namespace app::page_words
