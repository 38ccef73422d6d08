// The library section: the account, then the streamer's clips.
import { h } from "../../components/index.js";
import { Cleanup } from "../../lib/bridge.js";
import { mountAccount } from "./account.js";
import { mountClips } from "./clips.js";

export function mount(body) {
  const cleanup = new Cleanup();
  const columns = h("div", { class: "library-columns" });
  body.append(columns);
  mountAccount(columns, cleanup);
  mountClips(columns, cleanup);
  return () => cleanup.run();
}
