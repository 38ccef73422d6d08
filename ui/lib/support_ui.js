// What the support report says about the page: the section the user is on
// and whether the support chat is open. Each change is sent whole, since
// the studio keeps only the last report.
import { libProxy } from "./proxy.js";

const ui = { page: "create", activity: "idle", chatOpen: false };

export function reportUi(change) {
  Object.assign(ui, change);
  libProxy.supportState({ ...ui }).catch(() => {});
}
