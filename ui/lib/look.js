// The camera look as the set-up controls show it: zoom as a percentage of
// the 1080 x 1920 output, crop in percent, the key colour as #rrggbb.

export const OUTPUT = { width: 1080, height: 1920 };
export const ZOOM = { min: 100, max: 300 };

// The picture's rectangle covers the output at 100 % and grows around the
// centre of the output as the zoom rises.
export function zoomOf(rect) {
  const percent = Math.round(((rect?.w ?? OUTPUT.width) / OUTPUT.width) * 100);
  return Math.min(ZOOM.max, Math.max(ZOOM.min, percent));
}

export function rectFor(zoom) {
  const w = Math.round((OUTPUT.width * zoom) / 100);
  const h = Math.round((OUTPUT.height * zoom) / 100);
  return { x: Math.round((OUTPUT.width - w) / 2), y: Math.round((OUTPUT.height - h) / 2), w, h };
}

// Crop edges travel in hundredths of a percent (10000 = the whole picture).
export const cropPercent = (value) => (value ?? 0) / 100;
export const cropValue = (percent) => Math.round(Number(percent) * 100);

export function hexOf(color) {
  if (!Array.isArray(color) || color.length !== 3) return "#00ff00";
  return "#" + color.map((c) => Math.max(0, Math.min(255, c | 0)).toString(16).padStart(2, "0")).join("");
}

export function colorOf(hex) {
  const match = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(hex ?? "");
  return match ? match.slice(1).map((part) => parseInt(part, 16)) : null;
}

// The look without its green key (the look command ignores it) and with
// every value the controls edit present.
export function plainLook(look = {}) {
  return {
    rect: look.rect ?? rectFor(100),
    crop: { left: 0, top: 0, right: 0, bottom: 0, ...look.crop },
    rotation: look.rotation ?? 0,
    flip_h: !!look.flip_h,
    flip_v: !!look.flip_v,
    brightness: look.brightness ?? 0,
    contrast: look.contrast ?? 0,
    saturation: look.saturation ?? 0,
    gamma: look.gamma ?? 0,
  };
}

export const DEFAULT_LOOK = plainLook();
