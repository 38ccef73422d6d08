// The byte answers of the picture commands: a preview frame (an 8-byte
// sequence number, then RGBA pixels) and a tile strip (sequence number, tile
// count, then per tile an id and its pixels). Empty answers mean "nothing newer".

export const PREVIEW_WIDTH = 270;
export const PREVIEW_HEIGHT = 480;
export const WALL_TILE = { width: 270, height: 480 };
export const BAR_TILE = { width: 90, height: 160 };

const sequenceOf = (view) => Number(view.getBigUint64(0, true));

// {seq, pixels} of a preview or clip preview answer; null when it holds no picture.
export function decodeFrame(buffer, width = PREVIEW_WIDTH, height = PREVIEW_HEIGHT) {
  const size = width * height * 4;
  if (!(buffer instanceof ArrayBuffer) || buffer.byteLength !== 8 + size) return null;
  return { seq: sequenceOf(new DataView(buffer)), pixels: new Uint8ClampedArray(buffer, 8, size) };
}

// {seq, picture} of a preview answer asked for with {form: "jpeg"} (the
// sequence number, then a JPEG file), the picture decoded into an
// ImageBitmap; a studio that answered with the pixels themselves gives them
// as the picture. Null when it holds no picture.
export async function decodeJpegFrame(buffer) {
  const raw = decodeFrame(buffer);
  if (raw) return { seq: raw.seq, picture: new ImageData(raw.pixels, PREVIEW_WIDTH, PREVIEW_HEIGHT) };
  if (!(buffer instanceof ArrayBuffer) || buffer.byteLength <= 8) return null;
  const file = new Blob([new Uint8Array(buffer, 8)], { type: "image/jpeg" });
  // The colours as the studio made them, as the pixel form draws them.
  const picture = await createImageBitmap(file, { colorSpaceConversion: "none", premultiplyAlpha: "none" });
  return { seq: sequenceOf(new DataView(buffer)), picture };
}

// {seq, tiles: [{id, pixels}]} of a tile strip; null when empty or cut short.
export function decodeTiles(buffer, tile = WALL_TILE) {
  if (!(buffer instanceof ArrayBuffer) || buffer.byteLength < 12) return null;
  const view = new DataView(buffer);
  const count = view.getUint32(8, true);
  const size = tile.width * tile.height * 4;
  const decoder = new TextDecoder();
  const tiles = [];
  let at = 12;
  for (let i = 0; i < count; i++) {
    if (at + 1 > buffer.byteLength) return null;
    const idLength = view.getUint8(at);
    if (at + 1 + idLength + size > buffer.byteLength) return null;
    const id = decoder.decode(new Uint8Array(buffer, at + 1, idLength));
    tiles.push({ id, pixels: new Uint8ClampedArray(buffer, at + 1 + idLength, size) });
    at += 1 + idLength + size;
  }
  return { seq: sequenceOf(view), tiles };
}

// Draws a picture of `decodeJpegFrame` onto a canvas of its size and lets it go.
export function paintPicture(canvas, picture) {
  if (canvas.width !== picture.width) canvas.width = picture.width;
  if (canvas.height !== picture.height) canvas.height = picture.height;
  const context = canvas.getContext("2d");
  if (picture instanceof ImageData) return context.putImageData(picture, 0, 0);
  context.drawImage(picture, 0, 0);
  picture.close();
}

// Draws RGBA pixels of `width` x `height` onto a canvas of that size.
export function paint(canvas, pixels, width = PREVIEW_WIDTH, height = PREVIEW_HEIGHT) {
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  canvas.getContext("2d").putImageData(new ImageData(pixels, width, height), 0, 0);
}

// {seq, width, height, pixels} of a scene preview answer (the sequence
// number, the picture's width and height as u32 each, then RGBA pixels,
// whatever size the studio drew it at); null when it holds no picture.
export function decodeSizedFrame(buffer) {
  if (!(buffer instanceof ArrayBuffer) || buffer.byteLength < 16) return null;
  const view = new DataView(buffer);
  const width = view.getUint32(8, true), height = view.getUint32(12, true);
  if (!width || !height || buffer.byteLength !== 16 + width * height * 4) return null;
  return { seq: sequenceOf(view), width, height, pixels: new Uint8ClampedArray(buffer, 16, width * height * 4) };
}
