// Going LIVE: connecting to the live events of the account's own handle or
// of one typed here, whether that handle is LIVE now, and the state of the
// connection as it drops and comes back.
import { act, button, group, h, inlineNote, textField } from "../../components/index.js";
import { failureText } from "../../lib/bridge.js";
import { eventsProxy } from "./proxy.js";
import { liveConnection } from "../../lib/live_socket.js";

function stateText(state) {
  switch (state.state) {
    case "connecting":
      return "Connecting…";
    case "connected":
      return state.handle ? `Connected to @${state.handle}` : "Connected";
    case "waiting":
      return `Connection lost${state.failure ? ` (${failureText(state.failure)})` : ""}; trying again in ${state.seconds} s`;
    default:
      return "Not connected";
  }
}

export function connectionPart(cleanup) {
  const note = inlineNote({ id: "live-note" });
  const handle = textField("TikTok handle (empty: your account's)", { id: "live-handle", placeholder: "@you", onenter: () => connect.click() });
  const connect = button("Connect", { id: "live-connect", kind: "primary" });
  const disconnect = button("Disconnect", { id: "live-disconnect" });
  const check = button("Is it LIVE?", { id: "live-check" });
  const status = h("p", { id: "live-state", role: "status" }, "Not connected");

  const typed = () => handle.input.value.trim() || null;
  connect.addEventListener("click", () => act(connect, note, () => liveConnection.connect(typed())));
  disconnect.addEventListener("click", () => liveConnection.disconnect());
  check.addEventListener("click", () => act(check, note, async () => {
    const asked = typed() ?? liveConnection.state.handle;
    if (!asked) throw "Type the handle to ask about.";
    const live = await eventsProxy.liveStatus(asked);
    note.info(live.isLive ? `@${live.uniqueId} is LIVE now.` : `@${live.uniqueId} is not LIVE.`);
  }));

  cleanup.add(liveConnection.watch((state) => {
    status.textContent = stateText(state);
    status.dataset.state = state.state;
    disconnect.disabled = state.state === "off";
  }));

  return { element: group("LIVE", h("div", { class: "row rehearse-row" }, handle.element, connect, disconnect, check), status, note.element) };
}
