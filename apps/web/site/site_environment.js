// The page's own pieces of the game's runtime: the video driver named (the game takes an explicit
// one at its word, as it does with no display variable on a desktop), and the sound's contexts
// handed to the page, which resumes them at the first gesture.
Module["preRun"] = (Module["preRun"] || []).concat(function () {
  ENV["SDL_VIDEODRIVER"] = "emscripten";
});
Module["barrageAudioContexts"] = function () {
  var list = [];
  if (typeof AL !== "undefined" && AL.contexts) {
    for (var id in AL.contexts) {
      var c = AL.contexts[id];
      if (c && c.audioCtx) list.push(c.audioCtx);
    }
  }
  return list;
};
// The game's state for the browser tests: its dump, the canvas size and the scale (null before it
// runs).
Module["barrageState"] = function () {
  var p = typeof _barrage_state === "function" ? _barrage_state() : 0;
  return p ? JSON.parse(UTF8ToString(p)) : null;
};
