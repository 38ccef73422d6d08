// Sound's devices: the app whose sound is the music, the extra microphones
// picked from the microphone list, where the chat voices play, the studio's
// virtual microphone and the song now playing.
import { chooser, group, h, listView, toggle } from "../../components/index.js";
import { soundProxy } from "./proxy.js";

const NOW_PLAYING_MS = 5000;

const same = (a, b) => a.toLowerCase() === b.toLowerCase();

export function mountDevices({ change, cleanup }) {
  let state = null;
  const music = chooser("Music from", {
    id: "mixer-music-app",
    onchange: (app) => change(music.select, () => soundProxy.pickMusic(app)),
  });
  const output = chooser("Chat voices play on", {
    id: "mixer-output",
    onchange: (id) => change(output.select, () => soundProxy.pickOutput(id)),
  });
  const mics = listView("Microphones", { id: "mic-list", empty: "No microphone is plugged in." });
  const virtual = h("p", { id: "vmic-state", class: "muted" });
  const playing = h("p", { id: "now-playing", class: "muted" }, "Nothing is playing.");
  let micRows = [];

  const showMics = () => mics.show(micRows, (mic) => {
    const extra = toggle(`Also use ${mic.name}`, {
      id: `more-mic-${mic.id}`,
      checked: state?.moreMics.some((id) => same(id, mic.id)),
      onchange: (on) => change(extra.input, () => soundProxy.moreMic(mic.id, on)),
    });
    const kind = [mic.kind === "capture" ? "capture card" : null, mic.is_default ? "default" : null].filter(Boolean);
    return [h("span", { class: "spacer" }, mic.name, kind.length ? ` (${kind.join(", ")})` : ""), extra.element];
  });

  soundProxy.mics().then((list) => {
    micRows = list.mics;
    showMics();
    virtual.textContent = list.phone_mic ? "The studio's microphone is installed." : "The studio's microphone is not installed.";
  }, () => {});
  soundProxy.virtualMic().then((vmic) => {
    if (vmic.restartPending) virtual.after(h("p", { class: "note note-info" }, "Restart the computer to finish setting up the studio's microphone."));
  }, () => {});
  soundProxy.outputs().then((list) => output.setOptions(
    [{ value: "", label: list.length ? "Pick a device" : "No output device found" },
      ...list.map((device) => ({ value: device.id, label: device.name }))], state?.chatOut ?? ""), () => {});

  const showPlaying = (track) => {
    playing.textContent = track ? `Now playing: ${track.title}${track.artist ? ` by ${track.artist}` : ""}` : "Nothing is playing.";
  };
  const askPlaying = () => soundProxy.nowPlaying().then(showPlaying, () => {});
  askPlaying();
  const timer = setInterval(askPlaying, NOW_PLAYING_MS);
  cleanup.add(() => clearInterval(timer));

  return {
    elements: [
      group("Music app", music.element, h("p", { class: "muted" }, "The app whose sound counts as music.")),
      group("Microphones", mics.element, virtual),
      group("Chat voices", output.element),
      group("Now playing", playing),
    ],
    show(next) {
      state = next;
      music.setOptions([{ value: "", label: next.apps.length ? "No app" : "No app is playing sound" },
        ...next.apps.map((app) => ({ value: app.app, label: app.playing ? `${app.name} (playing)` : app.name }))], next.musicApp ?? "");
      showMics();
    },
  };
}
