// A file of the studio's clip folders as the pages load it.
export const assetUrl = (path) => "zarnell-asset://localhost" + encodeURI(path);
