// QR pictures of short texts (a phone's join address): byte mode, error
// correction level M (a phone camera reads it with up to 15% of it smudged),
// versions 1 to 10, that is up to 213 bytes of UTF-8. `qrModules(text)`
// gives the square of modules, true for dark; `drawQr` paints it on a canvas
// with the quiet border readers need.

// Error correction at level M for versions 1..10: the codewords of each
// block, the blocks, and how many data codewords the short blocks hold (the
// long blocks hold one more).
const LEVEL_M = [
  null,
  { ecc: 10, blocks: 1, total: 26 },
  { ecc: 16, blocks: 1, total: 44 },
  { ecc: 26, blocks: 1, total: 70 },
  { ecc: 18, blocks: 2, total: 100 },
  { ecc: 24, blocks: 2, total: 134 },
  { ecc: 16, blocks: 4, total: 172 },
  { ecc: 18, blocks: 4, total: 196 },
  { ecc: 22, blocks: 4, total: 242 },
  { ecc: 22, blocks: 5, total: 292 },
  { ecc: 26, blocks: 5, total: 346 },
];
const ALIGNMENT = [null, [], [6, 18], [6, 22], [6, 26], [6, 30], [6, 34], [6, 22, 38], [6, 24, 42], [6, 26, 46], [6, 28, 50]];
const MAX_VERSION = LEVEL_M.length - 1;
const LEVEL_M_BITS = 0b00;

const dataCodewords = (version) => LEVEL_M[version].total - LEVEL_M[version].ecc * LEVEL_M[version].blocks;
const countBits = (version) => (version <= 9 ? 8 : 16);

// ---- Reed-Solomon over GF(256) with the polynomial x^8+x^4+x^3+x^2+1 ----

function gfMultiply(x, y) {
  let z = 0;
  for (let i = 7; i >= 0; i--) {
    z = (z << 1) ^ ((z >>> 7) * 0x11d);
    z ^= ((y >>> i) & 1) * x;
  }
  return z;
}

// The generator polynomial of `degree` error codewords, highest term left out.
function rsDivisor(degree) {
  const result = new Array(degree).fill(0);
  result[degree - 1] = 1;
  let root = 1;
  for (let i = 0; i < degree; i++) {
    for (let j = 0; j < degree; j++) {
      result[j] = gfMultiply(result[j], root);
      if (j + 1 < degree) result[j] ^= result[j + 1];
    }
    root = gfMultiply(root, 0x02);
  }
  return result;
}

function rsRemainder(data, divisor) {
  const result = new Array(divisor.length).fill(0);
  for (const byte of data) {
    const factor = byte ^ result.shift();
    result.push(0);
    divisor.forEach((coefficient, i) => (result[i] ^= gfMultiply(coefficient, factor)));
  }
  return result;
}

// ---- the bit stream ----

function smallestVersion(length) {
  for (let version = 1; version <= MAX_VERSION; version++)
    if (4 + countBits(version) + 8 * length <= 8 * dataCodewords(version)) return version;
  throw new RangeError(`too long for a QR picture (${length} bytes, at most 213)`);
}

function dataBytes(bytes, version) {
  const bits = [];
  const put = (value, count) => {
    for (let i = count - 1; i >= 0; i--) bits.push((value >>> i) & 1);
  };
  put(0b0100, 4); // byte mode
  put(bytes.length, countBits(version));
  bytes.forEach((byte) => put(byte, 8));
  const capacity = 8 * dataCodewords(version);
  put(0, Math.min(4, capacity - bits.length)); // terminator
  put(0, (8 - (bits.length % 8)) % 8);
  const out = [];
  for (let i = 0; i < bits.length; i += 8) out.push(bits.slice(i, i + 8).reduce((byte, bit) => (byte << 1) | bit, 0));
  for (let pad = 0xec; out.length < capacity / 8; pad ^= 0xec ^ 0x11) out.push(pad);
  return out;
}

// Splits the data into the version's blocks, adds each block's error
// codewords and interleaves them as readers expect.
function codewords(data, version) {
  const { ecc, blocks } = LEVEL_M[version];
  const shortLength = Math.floor(data.length / blocks);
  const shortBlocks = blocks - (data.length % blocks);
  const divisor = rsDivisor(ecc);
  const dataBlocks = [];
  for (let i = 0, at = 0; i < blocks; i++) {
    const length = shortLength + (i < shortBlocks ? 0 : 1);
    dataBlocks.push(data.slice(at, at + length));
    at += length;
  }
  const eccBlocks = dataBlocks.map((block) => rsRemainder(block, divisor));
  const out = [];
  for (let i = 0; i <= shortLength; i++) dataBlocks.forEach((block) => i < block.length && out.push(block[i]));
  for (let i = 0; i < ecc; i++) eccBlocks.forEach((block) => out.push(block[i]));
  return out;
}

// ---- the matrix ----

class Matrix {
  constructor(version) {
    this.size = version * 4 + 17;
    this.dark = Array.from({ length: this.size }, () => new Array(this.size).fill(false));
    this.fixed = Array.from({ length: this.size }, () => new Array(this.size).fill(false));
  }
  set(x, y, dark) {
    this.dark[y][x] = dark;
    this.fixed[y][x] = true;
  }
}

function drawFinder(matrix, cx, cy) {
  for (let dy = -4; dy <= 4; dy++)
    for (let dx = -4; dx <= 4; dx++) {
      const x = cx + dx;
      const y = cy + dy;
      const ring = Math.max(Math.abs(dx), Math.abs(dy));
      if (x >= 0 && x < matrix.size && y >= 0 && y < matrix.size) matrix.set(x, y, ring !== 2 && ring !== 4);
    }
}

// The 15 format bits (level and mask, BCH-protected), both copies, and the dark module.
function drawFormat(matrix, mask) {
  const data = (LEVEL_M_BITS << 3) | mask;
  let rem = data;
  for (let i = 0; i < 10; i++) rem = (rem << 1) ^ ((rem >>> 9) * 0x537);
  const bits = ((data << 10) | rem) ^ 0x5412;
  const bit = (i) => ((bits >>> i) & 1) === 1;
  const size = matrix.size;
  for (let i = 0; i <= 5; i++) matrix.set(8, i, bit(i));
  matrix.set(8, 7, bit(6));
  matrix.set(8, 8, bit(7));
  matrix.set(7, 8, bit(8));
  for (let i = 9; i < 15; i++) matrix.set(14 - i, 8, bit(i));
  for (let i = 0; i < 8; i++) matrix.set(size - 1 - i, 8, bit(i));
  for (let i = 8; i < 15; i++) matrix.set(8, size - 15 + i, bit(i));
  matrix.set(8, size - 8, true);
}

// Versions 7 and up carry their number twice, BCH-protected.
function drawVersion(matrix, version) {
  if (version < 7) return;
  let rem = version;
  for (let i = 0; i < 12; i++) rem = (rem << 1) ^ ((rem >>> 11) * 0x1f25);
  const bits = (version << 12) | rem;
  for (let i = 0; i < 18; i++) {
    const dark = ((bits >>> i) & 1) === 1;
    const a = matrix.size - 11 + (i % 3);
    const b = Math.floor(i / 3);
    matrix.set(a, b, dark);
    matrix.set(b, a, dark);
  }
}

function drawFunctionPatterns(matrix, version) {
  const size = matrix.size;
  for (let i = 0; i < size; i++) {
    matrix.set(6, i, i % 2 === 0);
    matrix.set(i, 6, i % 2 === 0);
  }
  drawFinder(matrix, 3, 3);
  drawFinder(matrix, size - 4, 3);
  drawFinder(matrix, 3, size - 4);
  const centres = ALIGNMENT[version];
  const last = centres.length - 1;
  centres.forEach((cx, i) => centres.forEach((cy, j) => {
    if ((i === 0 && j === 0) || (i === 0 && j === last) || (i === last && j === 0)) return;
    for (let dy = -2; dy <= 2; dy++)
      for (let dx = -2; dx <= 2; dx++) matrix.set(cx + dx, cy + dy, Math.max(Math.abs(dx), Math.abs(dy)) !== 1);
  }));
  drawFormat(matrix, 0); // reserves the format areas; the chosen mask's bits are drawn later
  drawVersion(matrix, version);
}

// The codewords in the zigzag of two-module columns, from the bottom right.
function drawCodewords(matrix, words) {
  const size = matrix.size;
  let i = 0;
  for (let right = size - 1; right >= 1; right -= 2) {
    if (right === 6) right = 5; // the vertical timing line
    const upward = ((right + 1) & 2) === 0;
    for (let vert = 0; vert < size; vert++)
      for (let j = 0; j < 2; j++) {
        const x = right - j;
        const y = upward ? size - 1 - vert : vert;
        if (matrix.fixed[y][x] || i >= words.length * 8) continue;
        matrix.dark[y][x] = ((words[i >>> 3] >>> (7 - (i & 7))) & 1) === 1;
        i++;
      }
  }
}

const MASKS = [
  (x, y) => (x + y) % 2 === 0,
  (x, y) => y % 2 === 0,
  (x) => x % 3 === 0,
  (x, y) => (x + y) % 3 === 0,
  (x, y) => (Math.floor(x / 3) + Math.floor(y / 2)) % 2 === 0,
  (x, y) => ((x * y) % 2) + ((x * y) % 3) === 0,
  (x, y) => (((x * y) % 2) + ((x * y) % 3)) % 2 === 0,
  (x, y) => (((x + y) % 2) + ((x * y) % 3)) % 2 === 0,
];

function applyMask(matrix, mask) {
  for (let y = 0; y < matrix.size; y++)
    for (let x = 0; x < matrix.size; x++) if (!matrix.fixed[y][x] && MASKS[mask](x, y)) matrix.dark[y][x] = !matrix.dark[y][x];
}

// How hard the picture is to read: long runs, 2x2 blocks, finder look-alikes
// and an unbalanced share of dark modules all cost.
function penalty(matrix) {
  const size = matrix.size;
  const at = (x, y) => matrix.dark[y][x];
  let score = 0;
  const lines = [];
  for (let i = 0; i < size; i++) {
    lines.push(Array.from({ length: size }, (_, j) => at(j, i)));
    lines.push(Array.from({ length: size }, (_, j) => at(i, j)));
  }
  const finderLike = [true, false, true, true, true, false, true];
  for (const line of lines) {
    for (let start = 0; start < size;) {
      let end = start;
      while (end < size && line[end] === line[start]) end++;
      if (end - start >= 5) score += 3 + (end - start - 5);
      start = end;
    }
    for (let i = 0; i + 7 <= size; i++) {
      if (!finderLike.every((dark, k) => line[i + k] === dark)) continue;
      const lightBefore = i >= 4 && line.slice(i - 4, i).every((dark) => !dark);
      const lightAfter = i + 11 <= size && line.slice(i + 7, i + 11).every((dark) => !dark);
      if (lightBefore || lightAfter) score += 40;
    }
  }
  let darkCount = 0;
  for (let y = 0; y < size; y++)
    for (let x = 0; x < size; x++) {
      if (at(x, y)) darkCount++;
      if (x + 1 < size && y + 1 < size && at(x, y) === at(x + 1, y) && at(x, y) === at(x, y + 1) && at(x, y) === at(x + 1, y + 1))
        score += 3;
    }
  score += 10 * Math.floor(Math.abs((darkCount * 100) / (size * size) - 50) / 5);
  return score;
}

// The modules of the QR picture of `text`, rows of booleans (true: dark).
// Throws a RangeError for a text longer than version 10 holds.
export function qrModules(text) {
  const bytes = [...new TextEncoder().encode(text)];
  const version = smallestVersion(bytes.length);
  const words = codewords(dataBytes(bytes, version), version);
  let best = null;
  for (let mask = 0; mask < MASKS.length; mask++) {
    const matrix = new Matrix(version);
    drawFunctionPatterns(matrix, version);
    drawCodewords(matrix, words);
    applyMask(matrix, mask);
    drawFormat(matrix, mask);
    const score = penalty(matrix);
    if (!best || score < best.score) best = { score, matrix };
  }
  return best.matrix.dark;
}

// The light border around the modules that readers need, in modules.
const QUIET = 4;

// Paints the QR picture of `text` on `canvas`, dark on white, each module a
// whole number of pixels so that it stays sharp.
export function drawQr(canvas, text, { scale = 6 } = {}) {
  const modules = qrModules(text);
  const side = (modules.length + 2 * QUIET) * scale;
  canvas.width = canvas.height = side;
  const context = canvas.getContext("2d");
  context.fillStyle = "#ffffff";
  context.fillRect(0, 0, side, side);
  context.fillStyle = "#000000";
  modules.forEach((row, y) => row.forEach((dark, x) => dark && context.fillRect((x + QUIET) * scale, (y + QUIET) * scale, scale, scale)));
  return modules.length;
}
