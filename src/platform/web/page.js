// The page's side of the browser build, run before the game starts: the canvas, a capped
// pixel ratio, the motion sensor for tilt steering and what the first tap unlocks.
var Module = typeof Module !== "undefined" ? Module : {};
(function () {
  // A 3x phone screen drawn at 3x is too slow to stay smooth; 2x looks the same at arm's
  // length. SDL reads the ratio from here.
  var kMostPixelsPerPoint = 2;
  var real = window.devicePixelRatio || 1;
  Object.defineProperty(window, "devicePixelRatio", {
    configurable: true,
    get: function () { return Math.min(real, kMostPixelsPerPoint); }
  });

  Module.canvas = document.getElementById("canvas");
  Module.setStatus = function (text) {
    var status = document.getElementById("status");
    if (status) status.textContent = text ? text.replace(/\(.*\)/, "") : "";
  };
  Module.printErr = function (text) { console.warn(text); };
  Module.onRuntimeInitialized = function () { Module.setStatus(""); };

  // Tilt: in landscape the phone turns like a wheel about the screen's normal, and gravity
  // moves along the device's long axis; its sign follows which way round the phone is held.
  function onMotion(e) {
    var g = e.accelerationIncludingGravity;
    if (!g || g.y === null) return;
    var angle = (screen.orientation && screen.orientation.angle) || window.orientation || 0;
    var along = angle === 90 ? g.y : angle === -90 || angle === 270 ? -g.y : g.x;
    Module.curbsideTilt = Math.max(-1, Math.min(1, along / 9.80665));
  }

  // The first tap: phones that ask before giving motion data ask now (a page may ask only
  // from a tap), and the sound starts (SDL resumes the page's audio on it as well).
  var firstTap = true;
  function onFirstTap() {
    if (!firstTap) return;
    firstTap = false;
    if (typeof DeviceMotionEvent !== "undefined" &&
        typeof DeviceMotionEvent.requestPermission === "function") {
      DeviceMotionEvent.requestPermission().then(function (answer) {
        if (answer === "granted") window.addEventListener("devicemotion", onMotion);
      }).catch(function () {});
    } else {
      window.addEventListener("devicemotion", onMotion);
    }
    if (Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state !== "running") {
      Module.SDL2.audioContext.resume();
    }
  }
  ["touchend", "mouseup", "keydown"].forEach(function (type) {
    window.addEventListener(type, onFirstTap, { capture: true });
  });
})();
