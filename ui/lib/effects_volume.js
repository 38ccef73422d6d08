// The level the sounds the pages play go at: the mix's "effects" fader
// ({level 0 to 100, muted}).
export const DEFAULT_VOLUME = { level: 80, muted: false };

// The fader in a mixer_state answer; `known` when the answer holds none.
export function effectsVolume(mixer, known) {
  const fader = mixer?.faders?.effects;
  return fader ? { level: fader.level, muted: fader.muted } : known;
}

export function setVolume(audio, volume) {
  audio.volume = Math.min(Math.max(volume.level / 100, 0), 1);
  audio.muted = volume.muted;
}
