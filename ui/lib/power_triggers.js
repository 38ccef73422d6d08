// The powers as trigger items, so that a Stream Deck key or any other
// trigger fires a power by name: each is published as an event item, and
// the main window fires the power when the studio says the item fired.
import { toast } from "../components/index.js";
import { call, failureText, on, windowLabel } from "./bridge.js";

const OWNER = "powers";
const PREFIX = "power:";
const LABEL_LENGTH = 16;

function itemOf(power) {
  const label = [...(power.name ?? "").trim()].slice(0, LABEL_LENGTH).join("").trim() || "Power";
  return { id: PREFIX + power.id, label, icon: "", group: "Powers", run: { kind: "event" } };
}

const publish = () => call("power_list")
  .then((powers) => call("trigger_publish", { owner: OWNER, items: powers.map(itemOf) }))
  .catch((failure) => call("app_log", { line: `power triggers not published: ${failure?.message ?? failure}` }).catch(() => {}));

let started = false;
export function startPowerTriggers() {
  if (started || windowLabel() !== "main") return;
  started = true;
  on("power://list", publish);
  on("trigger://fire", (fired) => {
    if (typeof fired?.id === "string" && fired.id.startsWith(PREFIX))
      call("power_fire", { id: fired.id.slice(PREFIX.length) }).catch((failure) => toast(failureText(failure), "error"));
  });
  publish();
}
