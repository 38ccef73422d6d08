// The words the pages show for the studio's states.

const CAMERA_STATES = {
  off: "Camera off",
  opening: "Camera opening…",
  live: "Camera live",
  no_signal: "The webcam sends no picture",
  busy: "The webcam is in use by another app",
  not_connected: "The webcam is not connected",
  blocked: "Camera access is blocked",
};

// A CameraStatus ({"state"} and, when failed, "message").
export function cameraStatusText(status) {
  if (!status) return "Camera off";
  if (status.state === "failed") return status.message ? `Camera failed: ${status.message}` : "Camera failed";
  return CAMERA_STATES[status.state] ?? status.state;
}

// The stage output record ({running, starting, download, message}).
export function stageOutputText(output) {
  if (!output) return "Stage off";
  if (output.download !== null && output.download !== undefined) return `Stage downloading ${output.download}%`;
  if (output.starting) return "Stage starting…";
  if (output.running) return "Stage on";
  return output.message ? `Stage off: ${output.message}` : "Stage off";
}

// A camera source as lists and keys name it.
export function sourceLabel(source, index) {
  return source?.name || source?.camera_name || `Camera ${index + 1}`;
}

// The file name of a clip path.
export function clipName(path) {
  if (!path) return "";
  return path.split("/").pop();
}
