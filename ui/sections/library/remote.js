// Remote play: whether the studio is linked to the web service's remote
// layer, the layer page's address to open in the streaming program, what
// plays now, and stopping the layer.
import { act, button, group, h, inlineNote } from "../../components/index.js";
import { clipName } from "../../lib/words.js";
import { libraryProxy } from "./proxy.js";

export function mountRemote(root, cleanup) {
  const note = inlineNote({ id: "remote-note" });
  const status = h("p", { id: "remote-status", role: "status" }, "…");
  const playing = h("p", { id: "remote-playing" }, "Nothing is playing.");
  const link = button("Get the layer page's address", { id: "remote-link" });
  const address = h("input", { type: "text", id: "remote-address", readOnly: true, "aria-label": "Layer page address", hidden: true });
  const stop = button("Stop the layer", { id: "remote-stop" });
  root.append(group("Remote play", status, playing, h("div", { class: "row" }, link, stop), address, note.element));

  const showStatus = (connected) => (status.textContent = connected ? "Remote play is linked." : "Remote play is not linked.");
  const readStatus = () => libraryProxy.remoteStatus().then(showStatus, () => {});
  link.addEventListener("click", () => act(link, note, async () => {
    const answer = await libraryProxy.linkLayer();
    address.value = answer.url;
    address.hidden = false;
    address.select();
    showStatus(answer.connected);
  }));
  stop.addEventListener("click", () => act(stop, note, () => libraryProxy.stopLayer()));
  cleanup.hear(libraryProxy.onPlayer, (state) => {
    const name = clipName(state?.path);
    playing.textContent = state?.playing && name ? `Playing now: ${name}` : "Nothing is playing.";
    readStatus();
  });
  readStatus();
}
