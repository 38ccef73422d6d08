// QR pictures of texts (a phone's join address, a guest's invite link):
// drawn by the QR code library the pages load (lib/qrcode-generator.js, from
// Debian's node-qrcode-generator), in byte mode with the text as UTF-8, error
// correction level M (a phone camera reads it with up to 15% of it
// smudged), as small a version as the text fits in, up to version 40.
import { wellFormed } from "../components/dom.js";

const { qrcode } = window;
qrcode.stringToBytes = qrcode.stringToBytesFuncs["UTF-8"];

// The light border around the modules that readers need, in modules.
const QUIET = 4;
// The picture stays this small however long the text: its modules shrink
// down to 2 pixels before it grows past it.
const LARGEST_SIDE = 400;
const SMALLEST_SCALE = 2;

// The modules of the QR picture of `text`; throws a RangeError for a text
// longer than a QR picture holds.
function encode(text) {
  const code = qrcode(0, "M");
  code.addData(wellFormed(text), "Byte");
  try {
    code.make();
  } catch {
    throw new RangeError("The text is too long for a QR picture.");
  }
  return code;
}

// Paints the QR picture of `text` on `canvas`, dark on white, each module a
// whole number of pixels (at most `scale`) so that it stays sharp. Gives the
// number of modules a side.
export function drawQr(canvas, text, { scale = 6 } = {}) {
  const code = encode(text);
  const count = code.getModuleCount();
  const unit = Math.max(SMALLEST_SCALE, Math.min(scale, Math.floor(LARGEST_SIDE / (count + 2 * QUIET))));
  const side = (count + 2 * QUIET) * unit;
  canvas.width = canvas.height = side;
  const context = canvas.getContext("2d");
  context.fillStyle = "#ffffff";
  context.fillRect(0, 0, side, side);
  context.fillStyle = "#000000";
  for (let y = 0; y < count; y++)
    for (let x = 0; x < count; x++)
      if (code.isDark(y, x)) context.fillRect((x + QUIET) * unit, (y + QUIET) * unit, unit, unit);
  return count;
}
