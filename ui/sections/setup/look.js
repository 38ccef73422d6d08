// The look of the edited source: rotation, zoom, crop, mirroring and colour.
import { button, chooser, group, h, inlineNote, slider, toggle } from "../../components/index.js";
import { cropPercent, cropValue, DEFAULT_LOOK, plainLook, rectFor, ZOOM, zoomOf } from "../../lib/look.js";
import { sourceEdit } from "./edit.js";
import { setupProxy } from "./proxy.js";

const ROTATIONS = [0, 90, 180, 270].map((degrees) => ({ value: String(degrees), label: `${degrees}°` }));
const CROP_EDGES = [["left", "Crop left"], ["top", "Crop top"], ["right", "Crop right"], ["bottom", "Crop bottom"]];
const COLOURS = [["brightness", "Brightness"], ["contrast", "Contrast"], ["saturation", "Saturation"], ["gamma", "Gamma"]];

export function lookPart(setup) {
  const note = inlineNote({ id: "look-note" });
  const edit = sourceEdit(setupProxy.setLook, setup, note, plainLook());
  const look = () => edit.value;

  const rotation = chooser("Rotation", { id: "look-rotation", options: ROTATIONS,
    onchange: edit.sets((value) => (look().rotation = Number(value))) });
  const zoom = slider("Zoom", { id: "look-zoom", min: ZOOM.min, max: ZOOM.max, unit: "%",
    ...edit.moves((value) => (look().rect = rectFor(value))) });
  const crops = CROP_EDGES.map(([edge, label]) => [edge, slider(label, {
    id: `look-crop-${edge}`, min: 0, max: 45, step: 0.5, unit: "%", ...edit.moves((value) => (look().crop[edge] = cropValue(value))),
  })]);
  const flipH = toggle("Mirror left to right", { id: "look-flip-h", onchange: edit.sets((on) => (look().flip_h = on)) });
  const flipV = toggle("Flip upside down", { id: "look-flip-v", onchange: edit.sets((on) => (look().flip_v = on)) });
  const colours = COLOURS.map(([key, label]) => [key, slider(label, {
    id: `look-${key}`, min: -100, max: 100, ...edit.moves((value) => (look()[key] = value)),
  })]);
  const reset = button("Reset look", { id: "look-reset" });
  reset.addEventListener("click", () => {
    edit.value = plainLook(DEFAULT_LOOK);
    show();
    edit.commit();
  });

  function show() {
    rotation.set(String(look().rotation));
    zoom.set(zoomOf(look().rect));
    for (const [edge, control] of crops) control.set(cropPercent(look().crop[edge]));
    flipH.set(look().flip_h);
    flipV.set(look().flip_v);
    for (const [key, control] of colours) control.set(look()[key]);
  }

  return {
    element: group("Look",
      h("div", { class: "row" }, rotation.element, flipH.element, flipV.element),
      zoom.element, ...crops.map(([, control]) => control.element), ...colours.map(([, control]) => control.element),
      h("div", { class: "row" }, reset), note.element),
    update(source) {
      edit.value = plainLook(source?.look);
      show();
    },
  };
}
