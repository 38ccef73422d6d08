// The commands of the Sound section (the mixer and its devices): its pages
// reach the studio only through these. Each function gives the command's
// answer (a promise). A unit test stands a fake in with
// `Object.assign(soundProxy, fakes)`.
import { call } from "../../lib/bridge.js";

export const soundProxy = {
  /** Gives the mixer's state {on, channels, ducking, moreMics, chatOut, …}. */
  state: () => call("mixer_state"),
  /** `on`: whether the studio mixes the sound; gives the state. */
  setOn: (on) => call("mixer_set_on", { on }),
  /** `{channel, level}`: a channel's fader (0-100); gives the state. */
  setLevel: (channel, level) => call("mixer_set_level", { channel, level }),
  /** `{channel, muted}`: mutes a channel; gives the state. */
  setMuted: (channel, muted) => call("mixer_set_muted", { channel, muted }),
  /** `{rule, on}`: a ducking rule. */
  setDucking: (rule, on) => call("mixer_set_ducking", { rule, on }),
  /** `app` (empty: none): where the music comes from; gives the state. */
  pickMusic: (app) => call("mixer_pick_music", app ? { app } : {}),
  /** `id` of an output device: where chat voices play; gives the state. */
  pickOutput: (id) => call("mixer_pick_output", { id }),
  /** `{id, on}`: a microphone mixed in besides the main one; gives the state. */
  moreMic: (id, on) => call("mixer_more_mic", { id, on }),
  /** Gives the output devices [{id, name}]. */
  outputs: () => call("mixer_outputs"),
  /** Gives the microphones {mics, phone_mic}. */
  mics: () => call("mic_list"),
  /** Gives the studio's microphone's state {restartPending}. */
  virtualMic: () => call("vmic_state"),
  /** Gives the track playing now {title, artist}, or null. */
  nowPlaying: () => call("now_playing_get"),
};
