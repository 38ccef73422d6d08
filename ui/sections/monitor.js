// The monitor: the stage output on a display of its own, turned on and off
// here, full screen or not and mirrored or not, with a sketch of what it
// shows whose parts are moved on it, the battle screen, the background, the
// nickname, the overlay's design and the settings' copy on the web service.
// The state is the stage snapshot (`stage_state`, then "stage://settings").
import { act, button, chooser, group, h, inlineNote, progressBar, toggle } from "../components/index.js";
import { Cleanup } from "../lib/bridge.js";
import { monitorProxy } from "./monitor/proxy.js";
import { stageOutputText } from "../lib/words.js";
import { BATTLE_STYLES } from "../lib/vocabularies.js";
import { layoutEditor } from "./monitor/layout.js";
import { nicknamePart } from "./monitor/nickname.js";
import { syncPart } from "./monitor/sync.js";
import { themesPart } from "./monitor/themes.js";

const NO_BACKGROUND = { value: "none:", label: "No background" };

// A battle the stage shows for a minute, to see how it looks.
function testBattle(active) {
  return {
    active, battleId: "test", endsAtMs: Date.now() + 60000,
    teams: [
      { side: "left", hostId: "left", name: "You", avatar: "", score: 120, top: [] },
      { side: "right", hostId: "right", name: "Guest", avatar: "", score: 80, top: [] },
    ],
  };
}

const displayLabel = (display) =>
  `${display.name} (${display.width}×${display.height}${display.primary ? ", main display" : ""})`;

export function mount(body) {
  const cleanup = new Cleanup();
  let snapshot = null;
  const setStage = (control, note, patch) => act(control, note, () => monitorProxy.setMonitor(patch));

  // The output and where it shows.
  const outputNote = inlineNote({ id: "monitor-output-note" });
  const status = h("p", { id: "monitor-status", role: "status" }, "…");
  const progress = progressBar("Downloading", { id: "monitor-progress" });
  const on = toggle("Stage output on", { id: "monitor-on", onchange: (value) =>
    act(on.input, outputNote, async () => show(await monitorProxy.output(value))) });
  const display = chooser("Display", { id: "monitor-display", onchange: (id) => {
    if (id) act(display.select, outputNote, async () => show(await monitorProxy.display(id)));
  } });
  const refresh = button("Find displays", { id: "monitor-displays" });
  const loadDisplays = () => act(refresh, outputNote, async () => {
    const list = await monitorProxy.displays();
    display.setOptions([{ value: "", label: "Default display" }, ...list.map((d) => ({ value: d.id || d.name, label: displayLabel(d) }))],
      snapshot?.display ?? "");
  });
  refresh.addEventListener("click", loadDisplays);
  const fullscreen = toggle("Full screen", { id: "monitor-fullscreen", onchange: (value) => setStage(fullscreen.input, outputNote, { fullscreen: value }) });
  const mirror = toggle("Mirror the stage", { id: "monitor-mirror", onchange: (value) => setStage(mirror.input, outputNote, { mirror: value }) });
  const windowed = h("p", { id: "monitor-windowed", class: "muted", hidden: true },
    "The chosen display is not connected, so the stage shows in a window.");
  const sync = syncPart();

  const sketch = h("canvas", { id: "monitor-preview", width: 320, height: 180, role: "img", "aria-label": "What the stage display shows: drag a part, or click it and use the arrow keys, to move it" });
  const layout = layoutEditor(sketch);
  const nickname = nicknamePart((control, note, patch) => setStage(control, note, { nickname: patch }));
  const themes = themesPart();

  // The battle screen.
  const battleNote = inlineNote({ id: "monitor-battle-note" });
  const battle = toggle("Show battles on the stage", { id: "monitor-battle", onchange: (value) => setStage(battle.input, battleNote, { battle: value }) });
  const style = chooser("Battle style", { id: "monitor-battle-style", options: BATTLE_STYLES, onchange: (value) =>
    setStage(style.select, battleNote, { battleStyle: value }) });
  const tryBattle = button("Test battle", { id: "monitor-battle-test" });
  tryBattle.addEventListener("click", () => act(tryBattle, battleNote, () => monitorProxy.testBattle(testBattle(true))));
  const endBattle = button("End test", { id: "monitor-battle-end" });
  endBattle.addEventListener("click", () => act(endBattle, battleNote, () => monitorProxy.testBattle(testBattle(false))));

  // The background behind the stage: loops and worlds of the catalogue.
  const backgroundNote = inlineNote({ id: "monitor-background-note" });
  const background = chooser("Background", { id: "monitor-background", options: [NO_BACKGROUND], onchange: (value) => {
    const [kind, id] = value.split(/:(.*)/s);
    setStage(background.select, backgroundNote, { background: { kind, id: id ?? "" } });
  } });
  const loadCatalog = async () => {
    try {
      const catalog = await monitorProxy.catalog();
      const items = (kind, list, word) => list.map((item) => ({ value: `${kind}:${item.id}`, label: `${word}: ${item.name}` }));
      background.setOptions([NO_BACKGROUND, ...items("loop", catalog.loops ?? [], "Loop"), ...items("world", catalog.worlds ?? [], "World")], backgroundValue());
    } catch (failure) {
      backgroundNote.error(failure);
    }
  };
  const backgroundValue = () => {
    const chosen = snapshot?.settings?.monitor?.background;
    return chosen ? `${chosen.kind}:${chosen.id ?? ""}` : NO_BACKGROUND.value;
  };

  function show(next) {
    if (!next) return;
    snapshot = next;
    const monitor = next.settings?.monitor ?? {};
    on.set(next.output?.running || next.output?.starting);
    status.textContent = stageOutputText(next.output);
    status.dataset.running = String(!!next.output?.running);
    progress.set(next.output?.download ?? null);
    if (next.display) display.set(next.display);
    battle.set(monitor.battle);
    style.set(monitor.battleStyle ?? "3d");
    background.set(backgroundValue());
    fullscreen.set(monitor.fullscreen);
    mirror.set(monitor.mirror);
    windowed.hidden = !next.windowed;
    sync.update(next);
    layout.update(monitor, !!next.output?.running);
    nickname.update(monitor.nickname);
    themes.update(next.settings);
  }

  body.append(h("div", { class: "monitor-columns" },
    h("div", { class: "stack" },
      group("Stage output", h("div", { class: "row" }, on.element), status, progress.element,
        h("div", { class: "row" }, display.element, refresh), h("div", { class: "row" }, fullscreen.element, mirror.element),
        windowed, outputNote.element, sync.element),
      nickname.element,
      group("Battle", h("div", { class: "row" }, battle.element, style.element),
        h("div", { class: "row" }, tryBattle, endBattle), battleNote.element),
      group("Background", background.element, backgroundNote.element)),
    h("div", { class: "stack" },
      group("Preview", sketch, h("p", { class: "muted" }, "Where the score, timer, gifts and other parts sit on the stage display."),
        layout.element),
      themes.element)));

  cleanup.hear(monitorProxy.onSettings, show);
  monitorProxy.state().then(show, (failure) => outputNote.error(failure));
  loadDisplays();
  loadCatalog();
  nickname.load();
  themes.load();
  cleanup.add(() => themes.stop());
  return () => cleanup.run();
}
