// The library section: the account, remote play and the studio's updates,
// then the streamer's clips, and for an admin account the admin screens.
import { h } from "../../components/index.js";
import { onAccountChange } from "../../lib/account.js";
import { Cleanup } from "../../lib/bridge.js";
import { mountAccount } from "./account.js";
import { showAdmin } from "./admin.js";
import { mountClips } from "./clips.js";
import { mountRemote } from "./remote.js";
import { mountUpdates } from "./updates.js";
import { libraryProxy } from "./proxy.js";

export function mount(body) {
  const cleanup = new Cleanup();
  const columns = h("div", { class: "library-columns" });
  body.append(columns);
  const first = h("div", { class: "stack" });
  columns.append(first);
  mountAccount(first, cleanup);
  mountRemote(first, cleanup);
  mountUpdates(first, cleanup);
  mountClips(columns, cleanup);
  const admin = h("div", { class: "stack", id: "library-admin" });
  body.append(admin);
  cleanup.add(onAccountChange((status) => showAdmin(admin, status)));
  libraryProxy.account().then((status) => showAdmin(admin, status), () => {});
  return () => cleanup.run();
}
