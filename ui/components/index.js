// The shared components every page builds from.
export { h, fill, uid, outside } from "./dom.js";
export { button, toggle, slider, chooser, textField, colorField } from "./controls.js";
export { inlineNote, act, toast, progressBar } from "./feedback.js";
export { confirmDialog, askText } from "./dialogs.js";
export { listView, group, emptyState } from "./lists.js";
export { assetUrl, clipTitle, clipStateText, clipPoster } from "./clips.js";
