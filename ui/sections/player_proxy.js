// The commands and events of the Player section (player.js): the page
// reaches the studio only through these. Each function gives the command's
// answer (a promise) or, for an event, the function that stops listening.
// A unit test stands a fake in with `Object.assign(playerProxy, fakes)`.
import { call, on } from "../lib/bridge.js";
import { streamFrames } from "../lib/poll.js";

export const playerProxy = {
  /** `{path, looping}`: plays the clip file on air. */
  play: (path, looping) => call("player_play", { path, looping }),
  /** Stops the clip on air. */
  stop: () => call("player_stop"),
  /** Gives the player's state {playing, path, error}. */
  state: () => call("player_state"),
  /** `fn(state)` when the player's state changes. */
  onState: (fn) => on("player://state", fn),
  /** `fn(failure)` when a clip fails on air. */
  onError: (fn) => on("player://error", fn),
  /** `path`: starts the clip's preview on the page. */
  previewPlay: (path) => call("clip_preview_play", { path }),
  /** Stops the clip's preview. */
  previewStop: () => call("clip_preview_stop"),
  /** `options` of streamFrames: the preview's pictures; gives the stop function. */
  previewFrames: (options) => streamFrames("clip_preview_stream", options),
};
