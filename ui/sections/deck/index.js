// Stream Deck: the keypad's state, and the layout of its keys the user
// arranges from the studio's published actions.
import { h } from "../../components/index.js";
import { Cleanup } from "../../lib/bridge.js";
import { deckProxy } from "./proxy.js";
import { editorPart } from "./editor.js";
import { statusPart } from "./status.js";

export function mount(body) {
  const cleanup = new Cleanup();
  const status = statusPart();
  const editor = editorPart();
  body.append(h("div", { class: "stack" }, status.element, editor.element));

  const showStatus = (state) => editor.connected(status.show(state));
  deckProxy.status().then(showStatus, () => {});
  cleanup.hear(deckProxy.onStatus, showStatus);
  cleanup.hear(deckProxy.onPage, editor.pageShown);
  const loadTriggers = () => deckProxy.triggers().then(editor.showTriggers, () => {});
  loadTriggers();
  cleanup.hear(deckProxy.onTriggersChanged, loadTriggers);
  return () => cleanup.run();
}
