/*
 * Turns the system's audio inputs into the list of microphones a person can pick. A listing passes
 * through classify, which compares lower-cased names against fixed texts and words, drops repeats
 * and puts plain microphones before capture cards. The studio's own microphone never becomes a
 * row; it only sets a flag, and resolve finds it again from the saved word "phone". Nothing is
 * kept between calls, so each listing reflects the devices present at that moment.
 */
#include "mic_list/mic_list.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

#include "base/log.hpp"
#include "base/text.hpp"
#include "mic_list/platform.hpp"

namespace mic_list {
namespace {

// Loopback, virtual-cable and meeting-app devices: no microphone behind them.
constexpr std::array kSkippedTexts = {
    "stereo mix",  "what u hear",       "wave out",     "battles audio", "voicemeeter",
    "vb-audio",    "cable output",      "blackhole",    "soundflower",   "aggregate device",
    "multi-output", "teams audio",      "zoomaudiodevice"};

// Whole words only, so that "Jobs Microphone" stays and "OBS-Audio" goes.
constexpr std::array kSkippedWords = {"ndi", "obs", "default", "virtual", "loopback", "communications"};

// Looked for anywhere in the lower-cased name: "USB Digital Audio Interface" is a capture card,
// while "USB Audio Device" matches none of these and stays a microphone.
constexpr std::array kCaptureTexts = {"cam link",   "elgato",      "capture",  "hdmi",
                                      "game link",  "avermedia",   "live gamer", "magewell",
                                      "digital audio interface", "usb video"};

bool contains_any(std::string_view text, const auto& needles) {
  return std::ranges::any_of(needles, [&](std::string_view n) { return text.find(n) != std::string_view::npos; });
}

bool has_skipped_word(std::string_view lower) {
  return std::ranges::any_of(base::unicode_words(lower), [](std::string_view word) {
    return std::ranges::find(kSkippedWords, word) != kSkippedWords.end();
  });
}

// "2- USB Audio Device" is the second of two same devices: it names the same
// microphone as "USB Audio Device".
std::string name_key(std::string_view name) {
  std::string key = base::lowercase_unicode(base::trim_unicode(name));
  std::size_t digits = 0;
  while (digits < key.size() && std::isdigit(static_cast<unsigned char>(key[digits]))) ++digits;
  // For "2- usb audio device" one digit is followed by "- ", so the key starts at index 3 and
  // becomes "usb audio device". A name such as "2nd mic" lacks the dash and keeps its digit.
  if (digits > 0 && std::string_view(key).substr(digits).starts_with("- "))
    key = std::string(base::trim_unicode(std::string_view(key).substr(digits + 2)));
  return key;
}

}  // namespace

json::Value MicList::to_value() const {
  json::Array rows;
  for (const auto& mic : mics) {
    json::Object row;
    row.set("id", mic.id);
    row.set("name", mic.name);
    row.set("kind", mic.kind == MicKind::Capture ? "capture" : "mic");
    row.set("is_default", mic.is_default);
    rows.push_back(std::move(row));
  }
  json::Object answer;
  answer.set("mics", std::move(rows));
  answer.set("phone_mic", phone_mic);
  return answer;
}

bool is_ours(std::string_view lower) {
  // Lower-cased once and kept. It is searched for as a part of the name, so text that the system
  // puts before or after it does no harm.
  static const std::string own = base::ascii_lowercase(kOwnMicName);
  return lower.find(own) != std::string_view::npos;
}

std::optional<Endpoint> resolve(std::string_view saved, const std::vector<Endpoint>& endpoints) {
  const auto own = [](const Endpoint& e) { return is_ours(base::lowercase_unicode(e.name)); };
  const auto saved_id = [&](const Endpoint& e) {
    // An empty choice means nothing was saved; without this test it would match an endpoint whose
    // id is empty.
    return !saved.empty() && base::equal_ignoring_ascii_case(e.id, saved);
  };
  // Only the exact lower-case "phone" is the special word. "PHONE" is compared as an id like any
  // other.
  const auto found =
      saved == "phone" ? std::ranges::find_if(endpoints, own) : std::ranges::find_if(endpoints, saved_id);
  if (found == endpoints.end()) return std::nullopt;
  return *found;
}

MicList classify(const Endpoints& endpoints) {
  MicList answer;
  std::vector<Mic> mics;
  std::vector<Mic> captures;
  std::set<std::string> seen_ids;
  std::set<std::string> seen_names;
  for (const auto& endpoint : endpoints.list) {
    const std::string lower = base::lowercase_unicode(endpoint.name);
    // Has to come before the skipping below: a name like "Zarnell Zovuzo Mic (virtual)" holds a
    // skipped word and would otherwise vanish without setting the flag.
    if (is_ours(lower)) {
      answer.phone_mic = true;
      continue;
    }
    if (contains_any(lower, kSkippedTexts) || has_skipped_word(lower)) continue;
    const MicKind kind = contains_any(lower, kCaptureTexts) ? MicKind::Capture : MicKind::Mic;
    if (endpoint.id.empty()) continue;
    std::string id_key = base::ascii_lowercase(endpoint.id);
    std::string key = name_key(endpoint.name);
    // Both keys are checked before either is stored, so a device dropped as a repeat leaves no key
    // behind that could hide a later one. The first of several twins wins and keeps its own
    // spelling.
    if (seen_ids.contains(id_key) || seen_names.contains(key)) continue;
    seen_ids.insert(std::move(id_key));
    seen_names.insert(std::move(key));
    (kind == MicKind::Mic ? mics : captures).push_back({endpoint.id, endpoint.name, kind, false});
  }
  if (!mics.empty()) {
    auto picked = mics.begin();
    // The default is looked for among the microphones only. When it is a capture card, a skipped
    // device or the studio's own microphone, the first microphone is marked instead.
    if (endpoints.default_id) {
      const auto match = std::ranges::find_if(
          mics, [&](const Mic& m) { return base::equal_ignoring_ascii_case(m.id, *endpoints.default_id); });
      if (match != mics.end()) picked = match;
    }
    // Moves the picked one to the front and shifts those before it back by one, keeping their
    // order: a, b, c with c picked becomes c, a, b.
    std::rotate(mics.begin(), picked, picked + 1);
    mics.front().is_default = true;
  }
  answer.mics = std::move(mics);
  answer.mics.insert(answer.mics.end(), captures.begin(), captures.end());
  return answer;
}

MicList mic_list(const std::function<Listing()>& list_endpoints) {
  const Listing listed = list_endpoints();
  // The caller gets the same empty answer as for a system without devices; only the log tells the
  // two apart.
  if (!listed) {
    base::log_error("mic list failed: " + listed.error());
    return {};
  }
  return classify(*listed);
}

MicList mic_list() { return mic_list(platform::endpoints); }

}  // namespace mic_list
