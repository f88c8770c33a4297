// JSZip's deflate: the page's own pako, already inside the page.
module.exports = pako;
