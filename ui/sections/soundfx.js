// Sound FX: a pad for each of the account's sounds. A pad fires the sound's
// trigger item, as a Stream Deck key or a rule would, and the main window
// plays it at the level of the sound effects fader, which is here too.
import { act, button, group, h, inlineNote, outside, slider } from "../components/index.js";
import { Cleanup, windowLabel } from "../lib/bridge.js";
import { soundFxProxy } from "./soundfx_proxy.js";
import { fireSound, loadSounds, stopSound, watchSounds } from "../lib/sound_fx.js";

export function mount(body) {
  const cleanup = new Cleanup();
  const note = inlineNote({ id: "soundfx-note" });
  const pads = h("div", { id: "soundfx-pads", class: "soundfx-pads" });
  const playing = h("p", { id: "soundfx-playing", role: "status" }, "No sound is playing.");
  const refresh = button("Refresh", { id: "soundfx-refresh" });
  const stop = button("Stop", { id: "soundfx-stop" });
  const level = slider("Sound effects volume", {
    id: "soundfx-level", min: 0, max: 100, unit: "%",
    onchange: (value) => act(null, note, () => soundFxProxy.setVolume(value)),
  });

  refresh.addEventListener("click", () => act(refresh, note, loadSounds));
  stop.addEventListener("click", stopSound);
  // Only the main window plays, so only it can stop a sound or say what plays.
  stop.hidden = playing.hidden = windowLabel() !== "main";

  let shownSounds = null;
  cleanup.add(watchSounds((state) => {
    if (state.sounds !== shownSounds) {
      shownSounds = state.sounds;
      pads.replaceChildren(...state.sounds.map((sound) => {
        const pad = button(outside(sound.title), { label: `Play ${sound.title}` });
        pad.classList.add("soundfx-pad");
        pad.dataset.sound = sound.id;
        pad.addEventListener("click", () => act(pad, note, () => fireSound(sound.id)));
        return pad;
      }));
      if (!state.sounds.length)
        pads.replaceChildren(h("p", { class: "muted grid-empty" }, "No sounds yet. The sound clips of your account show here."));
    }
    if (state.failure) note.error(state.failure);
    if (state.problem) playing.textContent = state.problem;
    else if (state.playing) playing.replaceChildren("Playing: ", outside(state.playing.title));
    else playing.textContent = "No sound is playing.";
  }));
  soundFxProxy.mixerState().then((mixer) => level.set(mixer.faders.effects.level), () => {});

  body.append(group("Sounds", h("div", { class: "row" }, refresh, stop), pads, playing, note.element),
    group("Volume", level.element));
  return () => cleanup.run();
}
