// The module resolution of generated_ui.mjs: an import of a ui/ file that is
// not in the source folder resolves into the written folder.
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";

let ui;
let written;
export function initialize(data) {
  ({ ui, written } = data);
}

export async function resolve(specifier, context, next) {
  const relative = /^\.\.?\//.test(specifier) && context.parentURL;
  const url = relative ? new URL(specifier, context.parentURL).href : specifier;
  if (url.startsWith(ui) && !existsSync(fileURLToPath(url))) return { url: written + url.slice(ui.length), shortCircuit: true };
  return next(specifier, context);
}
