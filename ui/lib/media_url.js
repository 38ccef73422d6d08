// The web view's media player does not load files of the studio's asset
// scheme itself: a sound is read by script and played from its bytes.
// Gives an object URL, to be given back with URL.revokeObjectURL.
export async function mediaUrl(assetUrl) {
  const answer = await fetch(assetUrl);
  if (!answer.ok) throw new Error(`${assetUrl} could not be read (${answer.status})`);
  return URL.createObjectURL(await answer.blob());
}
