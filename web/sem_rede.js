// Prepended to the engine's module: without a `fetch` in its scope it decodes
// the WebAssembly inlined in it instead of fetching its own data URL, which
// the page's policy (connect-src 'none') rightly refuses.
var fetch;
