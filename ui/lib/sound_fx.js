// Sound effects: the account's sounds (`my_sounds`) are published as
// trigger items, so that a pad, a Stream Deck key or a rule fires them by
// name; firing one asks the pages to play it ("sound://ask"), and the main
// window plays it, once, at the level of the mix's "effects" fader.
import { assetUrl, clipTitle } from "../components/index.js";
import { windowLabel } from "./bridge.js";
import { DEFAULT_VOLUME, effectsVolume, setVolume } from "./effects_volume.js";
import { mediaUrl } from "./media_url.js";
import { libProxy } from "./proxy.js";

export const SOUND_OWNER = "soundfx";
const GROUP = "Sound FX";
const LABEL_LENGTH = 16;

const listeners = new Set();
// {sounds: [{id, title, url}], failure, playing: {url, title} or null, problem}
let state = { sounds: [], failure: null, playing: null, problem: null };
let volume = DEFAULT_VOLUME;
let player = null;

function tell(change) {
  state = { ...state, ...change };
  for (const listener of listeners) listener(state);
}

export function watchSounds(listener) {
  listeners.add(listener);
  listener(state);
  return () => listeners.delete(listener);
}

export const soundTrigger = (id) => `sound:${id}`;

// A label within the registry's bounds: 1 to 16 characters, not blank.
function labelOf(title) {
  const label = [...title.trim()].slice(0, LABEL_LENGTH).join("").trim();
  return label || "Sound";
}

// Reads the account's sounds and publishes them; gives the list shown.
export async function loadSounds() {
  let clips;
  try {
    clips = await libProxy.mySounds();
  } catch (failure) {
    tell({ failure });
    throw failure;
  }
  const sounds = clips.filter((clip) => clip.localPath)
    .map((clip) => ({ id: soundTrigger(clip.id), title: clipTitle(clip), url: assetUrl(clip.localPath) }));
  await libProxy.publishTriggers(SOUND_OWNER, sounds.map((sound) => ({
    id: sound.id, label: labelOf(sound.title), icon: "", group: GROUP, run: { kind: "sound", url: sound.url } })));
  tell({ sounds, failure: null });
  return sounds;
}

export const fireSound = (id) => libProxy.fireTrigger(id);

export function stopSound() {
  player?.pause();
  if (player?.src) URL.revokeObjectURL(player.src);
  player = null;
  tell({ playing: null, problem: null });
}

function applyVolume() {
  if (player) setVolume(player, volume);
}

function play(src) {
  stopSound();
  const title = state.sounds.find((sound) => sound.url === src)?.title ?? decodeURI(src.split("/").pop() ?? src);
  const audio = new Audio();
  player = audio;
  applyVolume();
  // The fader may have moved since the last sound.
  libProxy.mixerState().then(hearMixer, () => {});
  audio.addEventListener("ended", () => player === audio && tell({ playing: null }));
  const failed = () => {
    if (player !== audio) return;
    player = null;
    tell({ playing: null, problem: `${title} could not be played.` });
  };
  audio.addEventListener("error", failed);
  tell({ playing: { url: src, title }, problem: null });
  mediaUrl(src).then((url) => {
    if (player !== audio) return URL.revokeObjectURL(url);
    audio.src = url;
    audio.play().catch(() => {});
  }, failed);
}

function hearMixer(mixer) {
  volume = effectsVolume(mixer, volume);
  applyVolume();
}

let started = false;
// The main window plays what is asked for and publishes the sounds at start.
export function startSoundFx() {
  if (started || windowLabel() !== "main") return;
  started = true;
  libProxy.onSoundAsked((ask) => {
    if (ask?.fx && typeof ask.src === "string") play(ask.src);
  });
  // A sound the list does not hold yet (new, or the first after signing in) joins the pads.
  libProxy.onJobs((jobs) => {
    const fresh = jobs?.items?.some?.((clip) => clip.sound && !state.sounds.some((sound) => sound.id === soundTrigger(clip.id)));
    if (fresh) loadSounds().catch(() => {});
  });
  loadSounds().catch(() => {});
}
