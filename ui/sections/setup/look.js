// The look of the edited source: rotation, zoom, crop, mirroring and
// colour. Dragging shows the change on the output at once without saving;
// letting go saves it.
import { act, button, chooser, group, h, inlineNote, slider, toggle } from "../../components/index.js";
import { call } from "../../lib/bridge.js";
import { latest } from "../../lib/latest.js";
import { cropPercent, cropValue, DEFAULT_LOOK, plainLook, rectFor, ZOOM, zoomOf } from "../../lib/look.js";

const ROTATIONS = [0, 90, 180, 270].map((degrees) => ({ value: String(degrees), label: `${degrees}°` }));
const CROP_EDGES = [["left", "Crop left"], ["top", "Crop top"], ["right", "Crop right"], ["bottom", "Crop bottom"]];
const COLOURS = [["brightness", "Brightness"], ["contrast", "Contrast"], ["saturation", "Saturation"], ["gamma", "Gamma"]];

export function lookPart(setup) {
  const note = inlineNote({ id: "look-note" });
  let look = plainLook();
  const send = (save) => call("setup_look", { look, save, source: setup.editing() });
  const preview = latest(() => send(false));
  const commit = () => act(null, note, () => send(true));
  // Each control edits `look`; moving shows it, letting go saves it.
  const edits = (change) => ({
    oninput: (value) => {
      change(value);
      preview();
    },
    onchange: (value) => {
      change(value);
      commit();
    },
  });

  const rotation = chooser("Rotation", { id: "look-rotation", options: ROTATIONS, onchange: (value) => {
    look.rotation = Number(value);
    commit();
  } });
  const zoom = slider("Zoom", { id: "look-zoom", min: ZOOM.min, max: ZOOM.max, unit: "%", ...edits((value) => (look.rect = rectFor(value))) });
  const crops = CROP_EDGES.map(([edge, label]) => [edge, slider(label, {
    id: `look-crop-${edge}`, min: 0, max: 45, step: 0.5, unit: "%", ...edits((value) => (look.crop[edge] = cropValue(value))),
  })]);
  const flipH = toggle("Mirror left to right", { id: "look-flip-h", onchange: (on) => {
    look.flip_h = on;
    commit();
  } });
  const flipV = toggle("Flip upside down", { id: "look-flip-v", onchange: (on) => {
    look.flip_v = on;
    commit();
  } });
  const colours = COLOURS.map(([key, label]) => [key, slider(label, {
    id: `look-${key}`, min: -100, max: 100, ...edits((value) => (look[key] = value)),
  })]);
  const reset = button("Reset look", { id: "look-reset" });
  reset.addEventListener("click", () => {
    look = plainLook(DEFAULT_LOOK);
    show();
    act(reset, note, () => send(true));
  });

  function show() {
    rotation.set(String(look.rotation));
    zoom.set(zoomOf(look.rect));
    for (const [edge, control] of crops) control.set(cropPercent(look.crop[edge]));
    flipH.set(look.flip_h);
    flipV.set(look.flip_v);
    for (const [key, control] of colours) control.set(look[key]);
  }

  return {
    element: group("Look",
      h("div", { class: "row" }, rotation.element, flipH.element, flipV.element),
      zoom.element, ...crops.map(([, control]) => control.element), ...colours.map(([, control]) => control.element),
      h("div", { class: "row" }, reset), note.element),
    update(source) {
      look = plainLook(source?.look);
      show();
    },
  };
}
