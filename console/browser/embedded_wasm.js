// Linked with --pre-js. Without WebAssembly the page shows what it needs
// instead of the questionnaire (adq.css), as it does without scripts; with
// it, browsers whose style sheets cannot tell that scripts run learn it here.
document.documentElement.classList.add(typeof WebAssembly === 'object' ? 'scripted' : 'no-wasm');

// The WebAssembly is embedded in this script as a data: address; compile it
// from there rather than fetch that address, which the page's policy refuses
// (connect-src 'none') before the script falls back to decoding it.
Module['instantiateWasm'] = function(imports, receiveInstance) {
  WebAssembly.instantiate(tryParseAsDataURI(wasmBinaryFile), imports).then(function(result) {
    receiveInstance(result.instance);
  });
  return {};  // the exports come through receiveInstance
};
