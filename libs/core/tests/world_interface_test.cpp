// The world logic asked without knowing the world's kind, the scene's first
// enabled palette rotation, and the lock held while a graphics device opens.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "base/panic.hpp"
#include "base/thread.hpp"
#include "core/gpu_open.hpp"
#include "core/scene.hpp"
#include "core/world_logic.hpp"

namespace {

using core::fx_channels::Palettes;
using core::march::MarchWorld;
using core::prism::PrismField;
using core::scene::Element;
using core::scene::Scene;
using core::tunnel::FractalTunnel;
using core::tunnel::Held;
using core::worlds::WorldLogic;

using Names = std::vector<std::string_view>;

// A vector can be compared and printed by the test library, which a span cannot. The views in it
// still point at the original text.
Names names_of(std::span<const std::string_view> names) { return {names.begin(), names.end()}; }

TEST(WorldLogics, EachKindAnswersItsNamesSettingsSlotsAndCheck) {
  FractalTunnel held;
  held.held = Held{};
  // Copied after `held` is set, so the two records differ only in the look.
  FractalTunnel starry_held = held;
  starry_held.look = 3;
  MarchWorld march;
  // Given so that the slots show both sets, `colors` first and then `colors_b`.
  march.colors_b = {64, 65, 66, 67};
  const Names tunnel_effects{"fold", "twist", "scale", "kaleid", "zoom", "reverse", "depth_flip"};
  struct Row {
    const char* what;
    Element element;
    Names looks;
    Names effects;
    bool palettes;
    std::vector<std::size_t> slots;
    std::string check;
  };
  // A held tunnel lists three looks where a flying one lists four, and it still does so when its
  // look is the star; only the check reports that clash. The march world has no scheduled effects
  // and no palette settings, so its effects are empty and its settings null.
  const std::vector<Row> rows{
      {"a flying tunnel", FractalTunnel{}, {"hex", "octa", "disc", "star"}, tunnel_effects, true, {1, 6, 2}, ""},
      {"a held tunnel", held, {"hex", "octa", "disc"}, tunnel_effects, true, {1, 6, 2}, ""},
      {"a held tunnel with the star look", starry_held, {"hex", "octa", "disc"}, tunnel_effects, true, {1, 6, 2},
       "fractal_tunnel: a held tunnel has no star look"},
      {"a prism field", PrismField{}, {"needles", "crystals", "lenses", "spires"},
       {"shatter", "wave", "lens", "steps", "mirror", "depth_flip"}, true, {1, 4, 6}, ""},
      {"a march world", march, {"cube"}, {}, false, {1, 2, 3, 4, 64, 65, 66, 67}, ""},
  };
  for (const Row& row : rows) {
    const std::optional<WorldLogic> logic = WorldLogic::of(row.element);
    // Stops the test before an empty optional would be read below.
    ASSERT_TRUE(logic) << row.what;
    EXPECT_EQ(names_of(logic->looks()), row.looks) << row.what;
    EXPECT_EQ(names_of(logic->effects()), row.effects) << row.what;
    EXPECT_EQ(logic->palette_settings() != nullptr, row.palettes) << row.what;
    EXPECT_EQ(logic->slots(), row.slots) << row.what;
    const auto checked = logic->validate();
    // `error()` may be asked only of a failed result; a passed check is compared as an empty text.
    EXPECT_EQ(checked ? "" : checked.error(), row.check) << row.what;
  }
  // An element that is not a world has no logic, so the optional comes back empty and callers must
  // test it.
  EXPECT_FALSE(WorldLogic::of(Element{core::vfx::Orbit{}}));
}

// The addresses are compared, not the values: the settings are not a copy, so the pointer is good
// only as long as the record it came from.
TEST(WorldLogics, ThePaletteSettingsPointIntoTheRecord) {
  const PrismField field;
  EXPECT_EQ(core::worlds::palette_settings(field), &field.palettes);
  const FractalTunnel tunnel;
  EXPECT_EQ(WorldLogic(&tunnel).palette_settings(), &tunnel.palettes);
}

TEST(ScenePalettes, TheFirstWorldWithEnabledSettingsWins) {
  PrismField disabled;
  PrismField enabled_field;
  enabled_field.palettes.enabled = true;
  enabled_field.palettes.fade_beats = 3.0f;
  FractalTunnel enabled_tunnel;
  enabled_tunnel.palettes.enabled = true;

  Scene scene;
  // The assignment copies the worlds into the scene, so the addresses wanted are those of the
  // scene's elements, not of the locals. Both enabled worlds come after a disabled one, and the
  // tunnel stands first.
  scene.elements = {MarchWorld{}, disabled, core::vfx::Orbit{}, enabled_tunnel, enabled_field};
  EXPECT_EQ(core::worlds::palettes(scene), &std::get<FractalTunnel>(scene.elements[3]).palettes);
  // Erasing moves the prism field to index 3 and makes earlier pointers into the elements stale,
  // so the settings are asked for again.
  scene.elements.erase(scene.elements.begin() + 3);
  const Palettes* found = core::worlds::palettes(scene);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->fade_beats, 3.0f);
  EXPECT_EQ(found, &std::get<PrismField>(scene.elements[3]).palettes);

  // With no enabled world, or no elements at all, the answer is null.
  scene.elements = {MarchWorld{}, disabled};
  EXPECT_EQ(core::worlds::palettes(scene), nullptr);
  EXPECT_EQ(core::worlds::palettes(Scene{}), nullptr);
}

TEST(ScenePalettes, TheSeedIsThatOfTheWorldWhoseSettingsWin) {
  PrismField quiet;
  quiet.seed = 11;
  PrismField field;
  field.seed = 22;
  field.palettes.enabled = true;
  FractalTunnel tunnel;
  tunnel.seed = 33;
  tunnel.palettes.enabled = true;

  Scene scene;
  // Three different seeds tell the worlds apart: 11 would mean the disabled field was taken, 33
  // that the later tunnel won.
  scene.elements = {MarchWorld{}, quiet, field, tunnel};
  const auto found = core::worlds::palettes_with_seed(scene);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->settings, &std::get<PrismField>(scene.elements[2]).palettes);
  EXPECT_EQ(found->seed, 22u);
  scene.elements = {quiet, tunnel};
  ASSERT_TRUE(core::worlds::palettes_with_seed(scene));
  EXPECT_EQ(core::worlds::palettes_with_seed(scene)->seed, 33u);
  scene.elements = {MarchWorld{}, quiet};
  EXPECT_FALSE(core::worlds::palettes_with_seed(scene));
}

TEST(GpuOpen, ASecondCallerWaitsWhileTheGuardIsHeld) {
  // The temporary guard dies at the end of this statement. Were it kept, the next `gpu_open` on
  // this thread would wait for itself.
  std::mutex* const lock = core::gpu_open().mutex();  // the guard is dropped at once
  auto held = core::gpu_open();
  EXPECT_EQ(held.mutex(), lock) << "one lock for the whole process";
  std::atomic<bool> started{false};
  std::atomic<bool> taken{false};
  std::thread second([&] {
    // Tried from the second thread, because `try_lock` by the thread that already owns a
    // `std::mutex` is undefined.
    EXPECT_FALSE(lock->try_lock()) << "held by the first caller";
    started = true;
    started.notify_all();
    const auto guard = core::gpu_open();
    taken = true;
  });
  // Once this returns the second thread has made its `try_lock` and is about to ask for the guard.
  // This thread still holds it, so `taken` cannot be true yet, however the threads are timed.
  started.wait(false);
  EXPECT_FALSE(taken.load());
  // Must come before the join: the second thread ends only after it has taken the guard.
  held.unlock();
  second.join();
  EXPECT_TRUE(taken.load());
}

TEST(GpuOpen, AHolderThatPanicsLeavesTheLockFree) {
  std::mutex* const lock = core::gpu_open().mutex();
  // An empty hook replaces the current one, since this panic is wanted. The old hook goes back
  // after the join, when the thread can no longer panic.
  const base::PanicHook previous = base::set_panic_hook([](const base::PanicInfo&) {});
  auto failing = base::spawn_thread("gpu-open-test", [] {
    // The guard lives on the panicking thread's stack, so unwinding destroys it and releases the
    // lock.
    const auto guard = core::gpu_open();
    base::panic("device failed while opening");
  });
  ASSERT_TRUE(failing);
  failing->join();
  base::set_panic_hook(previous);
  ASSERT_TRUE(lock->try_lock()) << "free after the holder unwound";
  // Released by hand, since `try_lock` leaves no guard; otherwise the `gpu_open` below would never
  // return.
  lock->unlock();
  const auto next = core::gpu_open();
  EXPECT_TRUE(next.owns_lock());
}

}  // namespace
