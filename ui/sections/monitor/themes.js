// The overlay designs: a picker of the built-in themes with a live picture
// of the one picked (the studio draws it over a sample battle that moves with
// the clock), its colours and fonts, and applying it to the stage display's
// or the camera's overlay.
import { act, button, chooser, fill, group, h, inlineNote } from "../../components/index.js";
import { monitorProxy } from "./proxy.js";
import { OVERLAY_SECTIONS } from "../../lib/vocabularies.js";

const PREVIEW = { w: 320, h: 180 };
// The sample battle moves on, so the picture is asked for again while it shows.
const REFRESH_MS = 1000;

const rgb = (colour) => (Array.isArray(colour) ? `rgb(${colour.join(" ")})` : "transparent");

function swatch(name, colour) {
  return h("span", { class: "theme-swatch", title: name },
    h("span", { class: "theme-swatch-colour", style: `background: ${rgb(colour)}`, "aria-hidden": "true" }), name);
}

export function themesPart() {
  const note = inlineNote({ id: "theme-note" });
  const picture = h("canvas", { id: "theme-preview", width: PREVIEW.w, height: PREVIEW.h, role: "img", "aria-label": "The design picked, over a sample battle" });
  const style = h("p", { id: "theme-style", class: "theme-style" });
  const current = h("p", { id: "theme-current", class: "muted" });
  const target = chooser("Apply to", { id: "theme-target", options: OVERLAY_SECTIONS });
  const theme = chooser("Design", { id: "theme-pick", onchange: () => showPicked() });
  const apply = button("Apply design", { id: "theme-apply", kind: "primary" });
  apply.addEventListener("click", () => act(apply, note, () => monitorProxy.applyTheme(target.select.value, theme.select.value)));
  let names = new Map();
  let settings = null;
  let timer = null;
  let stopped = false;
  // Only the newest drawing goes on asking: a pick while one is on its way starts another.
  let drawing = 0;

  async function drawPreview() {
    clearTimeout(timer);
    const mine = ++drawing;
    const id = theme.select.value;
    if (!id || stopped) return;
    try {
      const bytes = await monitorProxy.themePreview(id, PREVIEW.w, PREVIEW.h);
      if (stopped || mine !== drawing) return;
      picture.getContext("2d").putImageData(new ImageData(new Uint8ClampedArray(bytes), PREVIEW.w, PREVIEW.h), 0, 0);
      picture.dataset.theme = id;
    } catch (failure) {
      if (mine === drawing) note.error(failure);
      return;
    }
    if (document.visibilityState === "visible") timer = setTimeout(drawPreview, REFRESH_MS);
    else document.addEventListener("visibilitychange", drawPreview, { once: true });
  }

  async function showPicked() {
    note.clear();
    drawPreview();
    const id = theme.select.value;
    try {
      const look = await monitorProxy.themeStyle(id);
      if (id !== theme.select.value) return;
      fill(style, swatch("Left team", look.left), swatch("Right team", look.right), swatch("Accent", look.accent),
        h("span", { class: "muted" }, `Names in ${look.nameFont}, numbers in ${look.numberFont}`));
    } catch (failure) {
      note.error(failure);
    }
  }

  const showCurrent = () => {
    const line = (path, label) => {
      const id = settings?.[path]?.layout?.theme;
      return id ? `${label}: ${names.get(id) ?? id}` : `${label}: no design applied`;
    };
    current.textContent = `${line("monitor", "Stage display")} · ${line("camera", "Camera overlay")}`;
  };

  return {
    element: group("Design", h("div", { class: "row" }, theme.element, target.element, apply), picture, style, current, note.element),
    async load() {
      try {
        const list = await monitorProxy.themes();
        names = new Map(list);
        theme.setOptions(list.map(([value, label]) => ({ value, label })));
        showCurrent();
        showPicked();
      } catch (failure) {
        note.error(failure);
      }
    },
    update(next) {
      settings = next;
      showCurrent();
    },
    stop() {
      stopped = true;
      clearTimeout(timer);
      document.removeEventListener("visibilitychange", drawPreview);
    },
  };
}
