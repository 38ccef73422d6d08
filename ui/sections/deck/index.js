// Stream Deck: the keypad's state, and the layout of its keys the user
// arranges from the studio's published actions.
import { h } from "../../components/index.js";
import { call, Cleanup } from "../../lib/bridge.js";
import { editorPart } from "./editor.js";
import { statusPart } from "./status.js";

export function mount(body) {
  const cleanup = new Cleanup();
  const status = statusPart();
  const editor = editorPart();
  body.append(h("div", { class: "stack" }, status.element, editor.element));

  const showStatus = (state) => editor.connected(status.show(state));
  call("deck_status").then(showStatus, () => {});
  cleanup.listen("deck://status", showStatus);
  cleanup.listen("deck://page", editor.pageShown);
  const loadTriggers = () => call("trigger_list").then(editor.showTriggers, () => {});
  loadTriggers();
  cleanup.listen("trigger://changed", loadTriggers);
  return () => cleanup.run();
}
