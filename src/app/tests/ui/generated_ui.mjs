// Lets the page modules under test import the modules the build writes
// (lib/vocabularies.js): a file of ui/ that the source folder does not hold is
// taken from ZZ_GENERATED_UI, as the studio serves it beside ui/.
//   node --import <this file> --test <test file>
import { register } from "node:module";
import { pathToFileURL } from "node:url";

const written = process.env.ZZ_GENERATED_UI;
if (!written) throw new Error("ZZ_GENERATED_UI names no folder of written page modules");
register("./generated_ui_hooks.mjs", import.meta.url, {
  data: { ui: new URL("../../../../ui/", import.meta.url).href, written: pathToFileURL(`${written}/`).href },
});
