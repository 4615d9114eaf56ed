// What the page does around the game: the Module the game starts from, the screen's metrics for
// the layout, fullscreen, sound that may start only after a gesture, downloads of screenshots,
// the end of a run, and the service worker that keeps the game playable offline.
"use strict";

var barragePage = (function () {
  var canvas = document.getElementById("canvas");
  var insets = document.getElementById("insets");

  function px(value) { return parseFloat(value) || 0; }

  function metrics() {
    var rect = canvas.getBoundingClientRect();
    var style = getComputedStyle(insets);
    return [rect.width, rect.height, window.devicePixelRatio || 1, px(style.paddingLeft), px(style.paddingTop),
            px(style.paddingRight), px(style.paddingBottom)];
  }

  // A phone's first tap takes the page to full screen (a browser allows it only in answer to a
  // gesture). A player who leaves it stays out of it until the next visit: no tap pulls them back.
  // Installed, the app is already full screen; a desktop browser keeps its window.
  var askedFullscreen = false;
  function fullscreenFromTap() {
    if (askedFullscreen || !document.fullscreenEnabled || document.fullscreenElement) return;
    if (matchMedia("(display-mode: fullscreen)").matches || !matchMedia("(pointer: coarse)").matches) return;
    askedFullscreen = true;
    var request = document.documentElement.requestFullscreen({ navigationUI: "hide" });
    if (request && request.catch) request.catch(function () {});
  }
  document.addEventListener("touchend", fullscreenFromTap, true);

  // Browsers keep sound off until the page is touched, clicked or typed into.
  function audioContexts() {
    return typeof Module.barrageAudioContexts === "function" ? Module.barrageAudioContexts() : [];
  }
  function unlockSound() {
    audioContexts().forEach(function (c) { if (c.state !== "running") c.resume(); });
  }
  ["pointerdown", "pointerup", "touchend", "mousedown", "keydown"].forEach(function (type) {
    document.addEventListener(type, unlockSound, true);
  });

  function download(path) {
    var bytes = FS.readFile(path);
    var link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type: "image/png" }));
    link.download = path.split("/").pop();
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
  }

  // A tab cannot close itself: a quit ends here, with the way back into the game.
  function ended(code) {
    document.getElementById("ended-text").textContent =
      code === 0 ? "Thanks for playing." : "The game stopped (code " + code + ").";
    document.getElementById("ended").hidden = false;
    canvas.hidden = true;
    if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
  }
  document.getElementById("again").addEventListener("click", function () { location.reload(); });

  // When the first frame was drawn, in milliseconds from the start of the navigation.
  var firstFrameMs = null;

  return {
    metrics: metrics, download: download, ended: ended,
    firstFrame: function () { if (firstFrameMs === null) firstFrameMs = performance.now(); },
    firstFrameMs: function () { return firstFrameMs; },
    audioState: function () {
      var c = audioContexts();
      return c.length ? c[0].state : "none";
    },
  };
})();

var Module = {
  canvas: document.getElementById("canvas"),
  print: function (text) { console.log(text); },
  printErr: function (text) { console.warn(text); },
  setStatus: function (text) {
    var progress = document.getElementById("progress");
    if (progress && text) progress.textContent = text;
  },
  onRuntimeInitialized: function () { document.getElementById("loading").hidden = true; },
};

if ("serviceWorker" in navigator && location.protocol !== "file:") {
  navigator.serviceWorker.register("sw.js").catch(function (e) { console.warn("no offline copy: " + e); });
}
