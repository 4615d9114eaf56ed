// The game reads XDG_DATA_HOME, HOME and its test switches from the real environment, as natively.
Module["preRun"] = (Module["preRun"] || []).concat(function () {
  Object.assign(ENV, process.env);
});
// The .wasm beside this script, read from the disk: node 18 and later have a fetch that this
// loader would try first and that cannot take a file path.
Module["instantiateWasm"] = function (imports, receive) {
  var bytes = require("fs").readFileSync(require("path").join(__dirname, "barrage.wasm"));
  WebAssembly.instantiate(bytes, imports).then(function (result) { receive(result.instance, result.module); },
    function (error) { err("cannot load barrage.wasm: " + error); process.exit(3); });
  return {};
};
