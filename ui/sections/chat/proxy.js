// The commands of the Live chat section: its pages reach the studio only
// through these. Each function gives the command's answer (a promise). A
// unit test stands a fake in with `Object.assign(chatProxy, fakes)`.
import { call } from "../../lib/bridge.js";

export const chatProxy = {
  /** `url` of a viewer's photo: it as a "data:" URL. */
  avatar: (url) => call("live_avatar", { url }),
  /** `{tiktokUserId, uniqueId?}`: the viewer's gifter clip, or null. */
  gifter: (tiktokUserId, uniqueId = undefined) =>
    call("live_gifter", uniqueId ? { tiktokUserId, uniqueId } : { tiktokUserId }),
  /** `request` {tiktokUserId, uniqueId, nickname, avatarUrl}: makes the viewer's clip; gives {reused}. */
  generate: (request) => call("live_generate", { request }),
};
