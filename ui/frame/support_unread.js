// The unread count of the support chat on its tab, from the studio's
// "support://unread" (heard by the main window only).
import { h } from "../components/index.js";
import { frameProxy } from "./proxy.js";

let show = () => {};

// The chat read what support wrote: no count until the studio's next one.
export const clearUnread = () => show(0);

export function mountUnread(tab) {
  const badge = h("span", { class: "count-badge", id: "support-unread", hidden: true });
  tab.append(badge);
  show = (count) => {
    badge.textContent = String(count);
    badge.hidden = !(count > 0);
    badge.setAttribute("aria-label", `${count} unread`);
  };
  frameProxy.supportUnread().then(show, () => {});
  return frameProxy.onSupportUnread(show);
}
