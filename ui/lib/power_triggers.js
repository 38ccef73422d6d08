// The powers as trigger items, so that a Stream Deck key or any other
// trigger fires a power by name: each is published as an event item, and
// the main window fires the power when the studio says the item fired.
import { toast } from "../components/index.js";
import { failureText, windowLabel } from "./bridge.js";
import { libProxy } from "./proxy.js";

const OWNER = "powers";
const PREFIX = "power:";
const LABEL_LENGTH = 16;

function itemOf(power) {
  const label = [...(power.name ?? "").trim()].slice(0, LABEL_LENGTH).join("").trim() || "Power";
  return { id: PREFIX + power.id, label, icon: "", group: "Powers", run: { kind: "event" } };
}

const publish = () => libProxy.powers()
  .then((powers) => libProxy.publishTriggers(OWNER, powers.map(itemOf)))
  .catch((failure) => libProxy.log(`power triggers not published: ${failure?.message ?? failure}`).catch(() => {}));

let started = false;
export function startPowerTriggers() {
  if (started || windowLabel() !== "main") return;
  started = true;
  libProxy.onPowers(publish);
  libProxy.onTriggerFired((fired) => {
    if (typeof fired?.id === "string" && fired.id.startsWith(PREFIX))
      libProxy.firePower(fired.id.slice(PREFIX.length)).catch((failure) => toast(failureText(failure), "error"));
  });
  publish();
}
