// The sound of the clip on air. The camera output carries only the picture,
// so the main window plays the clip's file beside it, whatever put the clip
// on air (the player, the library, a power, a key, a stage rule), and tells
// the studio where the sound is (player_sound): the picture then follows the
// sound. One copy plays, in the main window alone; it plays at the level of
// the mix's "effects" fader, as the other sounds the pages play.
import { assetUrl, h } from "../components/index.js";
import { windowLabel } from "./bridge.js";
import { DEFAULT_VOLUME, effectsVolume, setVolume } from "./effects_volume.js";
import { mediaUrl } from "./media_url.js";
import { libProxy } from "./proxy.js";

// How often the position is told again while the clip plays: often enough
// that the picture keeps up with a sound that drifts, seldom enough to cost
// nothing.
const REPORT_EVERY_MS = 1000;

let audio = null;
// {plays, path} of the clip whose sound is loaded, or null.
let current = null;
let volume = DEFAULT_VOLUME;
let lastReport = 0;

function hearMixer(mixer) {
  volume = effectsVolume(mixer, volume);
  setVolume(audio, volume);
}

function report() {
  // While it starts, the media engine may know no position yet.
  if (!current || audio.paused || !Number.isFinite(audio.currentTime)) return;
  lastReport = performance.now();
  libProxy.reportClipSound(current.plays, Math.max(0, Math.round(audio.currentTime * 1000))).catch(() => {});
}

function stop() {
  current = null;
  audio.pause();
  if (audio.src) URL.revokeObjectURL(audio.src);
  audio.removeAttribute("src");
  audio.load();
  delete audio.dataset.plays;
  delete audio.dataset.clip;
}

async function start(state) {
  if (current) stop();
  const clip = { plays: state.plays, path: state.path };
  current = clip;
  // The fader may have moved since the last clip.
  libProxy.mixerState().then(hearMixer, () => {});
  let url;
  try {
    url = await mediaUrl(assetUrl(state.path));
  } catch {
    return; // a clip file the page cannot read stays silent
  }
  // Stopped or replaced while its file was read.
  if (current !== clip) return URL.revokeObjectURL(url);
  // Which play of the studio's the sound is of, and of which clip file.
  audio.dataset.plays = String(state.plays);
  audio.dataset.clip = state.path;
  audio.src = url;
  setVolume(audio, volume);
  // A clip the engine cannot play (one without sound among them) stays silent.
  audio.play().catch(() => {});
}

function follow(state) {
  const playing = state?.playing && typeof state.path === "string" && state.path && state.plays;
  if (!playing) {
    if (current) stop();
    return;
  }
  if (current?.plays === state.plays) return;
  start(state);
}

let started = false;
export function startClipSound() {
  if (started || windowLabel() !== "main") return;
  started = true;
  audio = h("audio", { id: "clip-sound", preload: "auto", hidden: true });
  document.body.append(audio);
  // Told as it starts, from the start, and again once it is really playing.
  audio.addEventListener("play", report);
  audio.addEventListener("playing", report);
  audio.addEventListener("timeupdate", () => {
    if (performance.now() - lastReport >= REPORT_EVERY_MS) report();
  });
  // A looping clip starts over on the camera while the studio still says it
  // plays: its sound starts over too.
  audio.addEventListener("ended", () => {
    if (!current) return;
    audio.currentTime = 0;
    audio.play().catch(() => {});
  });
  libProxy.onPlayerState(follow);
  libProxy.playerState().then(follow, () => {});
}
