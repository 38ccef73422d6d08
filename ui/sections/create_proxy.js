// The commands of the Create section (create.js): the page reaches the
// studio only through these. Each function gives the command's answer (a
// promise). A unit test stands a fake in with `Object.assign(createProxy, fakes)`.
import { call } from "../lib/bridge.js";

export const createProxy = {
  /** Gives the power styles and boosts {styles, boosts: [{id, name}]}. */
  styles: () => call("power_styles"),
  /** Gives the account's credits. */
  credits: () => call("studio_credits"),
  /** `request` {kind, aspect, name?, idea?, style?, boost?, prompt?, image_base64?}: makes a clip. */
  generate: (request) => call("studio_generate", { request }),
  /** `path` of a clip file: plays it on air, once. */
  play: (path) => call("player_play", { path, looping: false }),
  /** Gives the account's sounds (clips). */
  mySounds: () => call("my_sounds"),
  /** Gives the service's public samples {items}. */
  samples: () => call("library_samples"),
  /** `id` of a sample: downloads it; gives its path. */
  downloadSample: (id) => call("sample_download", { id }),
  /** Gives the battles videos {videos, reconnect}. */
  battlesVideos: () => call("battles_videos"),
  /** `id` of a battles video: downloads it; gives its path. */
  downloadBattlesVideo: (id) => call("battles_download", { id }),
};
