// The commands and events of the Support section (the chat with support):
// its pages reach the studio only through these. Each function gives the
// command's answer (a promise) or, for an event, the function that stops
// listening. A unit test stands a fake in with `Object.assign(supportProxy, fakes)`.
import { call, on } from "../../lib/bridge.js";

export const supportProxy = {
  /** Gives the conversation {messages, unread}. */
  history: () => call("support_history"),
  /** Marks what support wrote as read. */
  markRead: () => call("support_read"),
  /** `content`: sends a message. */
  send: (content) => call("support_send", { content }),
  /** `file`: sends a photo (its bytes as the body). */
  sendPhoto: (file) => call("support_send_photo", file),
  /** `url` of a photo in the conversation: its bytes. */
  image: (url) => call("support_image", { url }),
  /** `fn(count)` when the unread count changes. */
  onUnread: (fn) => on("support://unread", fn),
};
