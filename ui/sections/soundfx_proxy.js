// The commands of the Sound FX section (soundfx.js): the page reaches the
// studio only through these; the sounds themselves are the shared sound
// library's (lib/sound_fx.js). A unit test stands a fake in with
// `Object.assign(soundFxProxy, fakes)`.
import { call } from "../lib/bridge.js";

export const soundFxProxy = {
  /** Gives the mixer's state {faders, …}. */
  mixerState: () => call("mixer_state"),
  /** `level` (0-100): the mixer's "effects" fader. */
  setVolume: (level) => call("mixer_set_level", { channel: "effects", level }),
};
