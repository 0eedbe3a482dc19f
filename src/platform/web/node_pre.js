// emscripten 3.1.6 loads the .wasm with fetch() whenever there is one, and node 18 and later
// have one that takes no file paths: under node the file is read from disk instead.
if (typeof process === "object" && typeof fetch === "function") {
  globalThis.fetch = undefined;
}
