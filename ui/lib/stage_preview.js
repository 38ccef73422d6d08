// A sketch of what the stage display shows: the monitor layout's elements
// as boxes on the 16:9 canvas, over the chosen background.

// The box of an element ({x, y, w, h} as parts of the canvas) in pixels.
export function boxOf(element, width, height) {
  return {
    x: Math.round(element.x * width),
    y: Math.round(element.y * height),
    w: Math.round(element.w * width),
    h: Math.round(element.h * height),
  };
}

// The elements to draw, lowest first, without the hidden ones and, when the
// stage shows no battles, without the battle's own.
const BATTLE_KINDS = new Set(["score", "timer", "mvps"]);
export function shownElements(monitor) {
  const elements = monitor?.layout?.elements ?? [];
  return elements
    .filter((element) => element.visible !== false && (monitor.battle || !BATTLE_KINDS.has(element.kind)))
    .sort((a, b) => (a.z ?? 0) - (b.z ?? 0));
}

// Each part as the streamer knows it; a kind of a newer version is shown as it is named.
const PART_NAMES = {
  score: "Score", timer: "Timer", gifts: "Gifts", mvps: "Top gifters", bigGift: "Big gift", ticker: "Ticker",
  text: "Text", image: "Picture", nowPlaying: "Now playing",
};
const partName = (kind) => PART_NAMES[kind] ?? String(kind ?? "");

// The sketch is framed in green while the stage shows on its display; the
// state in words is beside it, never over a part. `chosen`: the id of the
// element being moved, drawn brighter.
export function drawStage(canvas, monitor, { running = false, chosen = null } = {}) {
  const context = canvas.getContext("2d");
  const { width, height } = canvas;
  context.fillStyle = monitor?.background?.kind && monitor.background.kind !== "none" ? "#1d2a44" : "#08090c";
  context.fillRect(0, 0, width, height);
  context.font = "11px sans-serif";
  context.textBaseline = "top";
  for (const element of shownElements(monitor)) {
    const box = boxOf(element, width, height);
    const isChosen = element.id === chosen;
    context.fillStyle = isChosen ? "rgb(255 59 107 / 50%)" : "rgb(255 59 107 / 25%)";
    context.fillRect(box.x, box.y, box.w, box.h);
    context.strokeStyle = isChosen ? "#ffffff" : "#ff3b6b";
    context.strokeRect(box.x + 0.5, box.y + 0.5, box.w - 1, box.h - 1);
    context.fillStyle = "#ecedf2";
    context.fillText(partName(element.kind), box.x + 3, box.y + 3, Math.max(0, box.w - 6));
  }
  if (running) {
    context.strokeStyle = "#3ecf7a";
    context.lineWidth = 2;
    context.strokeRect(1, 1, width - 2, height - 2);
    context.lineWidth = 1;
  }
}
