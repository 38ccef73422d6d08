/*
 * Checks the ALSA fallback with hand-written hints passed to from_alsa, so the results do not
 * depend on the sound cards of the machine.
 */
#include <gtest/gtest.h>

#include "mic_list/platform.hpp"

namespace mic_list::platform {
namespace {

TEST(AlsaFallback, ListsTheCapturePcmsByTheFirstLineOfTheirDescription) {
  const std::vector<AlsaHint> hints = {
      {"hw:CARD=PCH,DEV=0", "HDA Intel PCH, ALC295 Analog\nDirect hardware device", std::nullopt},
      {"front:CARD=PCH,DEV=0", "HDA Intel PCH, ALC295 Analog\nFront output", "Output"},
      {"dsnoop:CARD=U0x46d,DEV=0", "USB Device 0x46d\nDirect sample snooping device", "Input"},
      {"", "Nameless", std::nullopt},
      {"plughw:CARD=X,DEV=0", "", std::nullopt}};
  const Listing listed = from_alsa(hints);
  ASSERT_TRUE(listed);
  // The "Output" hint and the one without a name are gone. An empty description is no reason to
  // drop a device: the last one stays, with an empty name.
  EXPECT_EQ(listed->list, (std::vector<Endpoint>{{"hw:CARD=PCH,DEV=0", "HDA Intel PCH, ALC295 Analog"},
                                                 {"dsnoop:CARD=U0x46d,DEV=0", "USB Device 0x46d"},
                                                 {"plughw:CARD=X,DEV=0", ""}}));
  EXPECT_FALSE(listed->default_id);
}

TEST(AlsaFallback, NoSoundCardsIsAnEmptyListAndNoAlsaIsNoDeviceList) {
  const Listing none = from_alsa(std::vector<AlsaHint>{});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->list.empty());
  // The error number does not reach the caller; the message is the same fixed text for it.
  const Listing failed = from_alsa(std::unexpected(-2));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "no device list");
}

}  // namespace
}  // namespace mic_list::platform
