// Text that came from outside (a viewer's name, a copy kept in the page's
// storage) as the studio reads it: each lone UTF-16 surrogate, half of a pair
// cut apart, becomes U+FFFD, so the text is never refused for it.
const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

export const wellFormed = (text) => text.replace(LONE_SURROGATE, "\uFFFD");
