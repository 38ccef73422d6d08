// The voices of the show: the streamer's own voice on and off air and its
// volume (the guests' own are on their rows), and a meter for each voice the
// studio hears, read again and again while the section shows.
import { act, group, h, inlineNote, listView, slider, toggle } from "../../components/index.js";
import { phonesProxy } from "./proxy.js";

// The meters move about as fast as an eye follows them.
const LEVELS_EVERY_MS = 200;
// The id under which the studio takes the streamer's own voice.
const HOST = "host";

// The studio starts the streamer on air at full volume and has no way to
// read them back: the page keeps what was last set for as long as it lives.
const host = { live: true, volume: 100 };

function personName(person, guests) {
  if (person === HOST) return "You";
  const [kind, number] = person.split(":");
  if (kind === "mic") return `Microphone ${Number(number) + 1}`;
  if (kind === "guest") return guests.find((guest) => String(guest.lane) === number)?.name || `Guest on seat ${number}`;
  return person;
}

export function mountVoices() {
  const note = inlineNote({ id: "voices-note" });
  const levelsNote = inlineNote({ id: "voice-levels-note" });
  const live = toggle("You are on air", {
    id: "host-live", checked: host.live,
    onchange: (on) => act(live.input, note, async () => {
      try {
        await phonesProxy.setLive(HOST, on);
        host.live = on;
      } catch (failure) {
        live.set(host.live);
        throw failure;
      }
    }),
  });
  const volume = slider("Your volume", {
    id: "host-volume", value: host.volume, unit: "%",
    onchange: (level) => act(null, note, async () => {
      await phonesProxy.setVolume(HOST, level);
      host.volume = level;
    }),
  });
  const meters = listView("Voice levels", { id: "voice-levels", empty: "No voice heard yet." });
  const shown = new Map(); // person → meter
  let drawn = null;

  const showLevels = async (levels) => {
    const people = levels.map((entry) => entry.person).join("\n");
    if (people !== drawn) {
      // A voice that joins or leaves: the guests' names are read again.
      const guests = levels.some(({ person }) => person.startsWith("guest:")) ? await phonesProxy.guests().catch(() => []) : [];
      drawn = people;
      shown.clear();
      meters.show(levels, ({ person }) => {
        const name = personName(person, guests);
        const meter = h("meter", { id: `voice-level-${person.replace(":", "-")}`, min: 0, max: 1, value: 0, "aria-label": `Voice level of ${name}` });
        shown.set(person, meter);
        return h("div", { class: "row voice-level", "data-person": person }, h("span", { class: "voice-name" }, name), meter);
      });
    }
    for (const { person, level } of levels) shown.get(person).value = level;
    levelsNote.clear();
  };

  let running = true;
  let timer = null;
  const read = async () => {
    if (document.visibilityState !== "hidden") {
      try {
        await showLevels(await phonesProxy.levels());
      } catch (failure) {
        levelsNote.error(failure);
      }
    }
    if (running) timer = setTimeout(read, LEVELS_EVERY_MS);
  };
  read();

  const element = group("Voices", h("div", { class: "row" }, live.element, volume.element), meters.element, levelsNote.element, note.element);
  return {
    element,
    stop: () => {
      running = false;
      clearTimeout(timer);
    },
  };
}
