// The service's sample powers: the public samples that are power clips are
// offered to the studio as powers (power_samples). The studio takes each one
// into the stored list once, so a sample the user removed stays removed;
// with no list of the user's own, the samples stand in for the defaults.
import { clipTitle } from "../components/index.js";
import { libProxy } from "./proxy.js";

const NAME_LENGTH = 24;

// A sample's power: its clip plays on the camera when fired.
function powerOf(sample) {
  const name = [...clipTitle(sample).trim()].slice(0, NAME_LENGTH).join("").trim() || "Sample";
  return { id: `sample-${sample.id}`, name, kind: "clip", clip: sample.id, at: [0.5, 0.4], size: 0.6, entry: "none" };
}

// Gives the active list after the offer; a service out of reach offers nothing.
export async function offerSamplePowers() {
  const samples = await libProxy.librarySamples();
  return libProxy.offerSamplePowers((samples.items ?? []).filter((sample) => sample.power).map(powerOf));
}
