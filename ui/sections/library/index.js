// The library section: the account and the studio's updates, then the
// streamer's clips.
import { h } from "../../components/index.js";
import { Cleanup } from "../../lib/bridge.js";
import { mountAccount } from "./account.js";
import { mountClips } from "./clips.js";
import { mountUpdates } from "./updates.js";

export function mount(body) {
  const cleanup = new Cleanup();
  const columns = h("div", { class: "library-columns" });
  body.append(columns);
  const first = h("div", { class: "stack" });
  columns.append(first);
  mountAccount(first, cleanup);
  mountUpdates(first, cleanup);
  mountClips(columns, cleanup);
  return () => cleanup.run();
}
