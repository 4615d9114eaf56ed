// The page in Debian's headless Chromium as a notched phone: touch only, a phone's viewport, scale
// and safe-area insets. Each step writes a screenshot. The menu comes up filling the screen clear
// of the notch and follows a rotation; sound waits for the first touch, which also goes full
// screen; a touch on Play starts level 1; F12 gives a screenshot as a download; fingers on the
// on-screen controls (one on an arrow while another taps Jump) win level 1; a reload shows it won
// and level 2 open; a hidden page brings the level back paused; a win of a lower level in one tab
// leaves the higher "LevelPassed" another tab saved; with the server gone and the network cut, a
// reload still plays; Quit ends on a page that offers to play again.
// Usage: node browser_test.js SITE_DIR SHOTS_DIR portrait|landscape
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");
const { Browser, safeInsets, sleep } = require("./cdp.js");

const [siteDir, shots, orientation = "portrait"] = process.argv.slice(2);
if (!siteDir || !shots || !["portrait", "landscape"].includes(orientation)) {
  console.error("usage: node browser_test.js SITE_DIR SHOTS_DIR portrait|landscape");
  process.exit(2);
}
const phone = orientation === "portrait" ? { w: 390, h: 844 } : { w: 844, h: 390 };
const SCALE = 3;
fs.mkdirSync(shots, { recursive: true });

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream", ".webmanifest": "application/manifest+json",
                ".png": "image/png" };
function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
    const file = path.resolve(dir, name);
    if (!file.startsWith(path.resolve(dir)) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream",
                         "Cache-Control": "no-cache" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

let step = 0;
async function shot(page, name) {
  step += 1;
  const file = path.join(shots, `${orientation}-${String(step).padStart(2, "0")}-${name}.png`);
  await page.screenshot(file);
  console.log(`  screenshot ${file}`);
}

async function state(page) {
  const text = await page.eval("Module.barrageState && JSON.stringify(Module.barrageState())");
  return text ? JSON.parse(text) : null;
}
function find(s, p) { return s.dump.objects.find((o) => o.path === p); }
// Shown: it and everything above it active.
function shown(s, p) {
  const parts = p.split("/");
  for (let i = 1; i <= parts.length; ++i) {
    const o = find(s, parts.slice(0, i).join("/"));
    if (!o || !o.active) return false;
  }
  return true;
}
// The middle of an object's rectangle, in the page's CSS pixels.
function centre(s, p) {
  const o = find(s, p);
  if (!o || !o.rect) throw new Error(`no ${p} on screen`);
  const [x, y, w, h] = o.rect;
  const cssPerPixel = phone.w / s.width;
  return { x: (x + w / 2) * cssPerPixel, y: (y + h / 2) * cssPerPixel };
}

// What IndexedDB itself holds, read past the game's copy.
function storedLevelPassed(page) {
  return page.eval(`new Promise((resolve, reject) => {
    const open = indexedDB.open("barrage", 1);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction("prefs").objectStore("prefs").get("LevelPassed");
      get.onsuccess = () => { open.result.close(); resolve(get.result); };
      get.onerror = () => reject(get.error);
    };
  })`);
}

// The shown ones of `paths` are laid out in the canvas less the covered edges: their centres lie
// inside it. (A control grown to its smallest touch size grows about its centre, which the layout
// does on every screen; the insets' part is where the centres go.)
function insideSafeArea(s, paths, width, height) {
  const k = s.width / width;  // canvas pixels per CSS pixel
  const inset = safeInsets(width, height);
  const bad = [];
  for (const p of paths) {
    if (!shown(s, p)) continue;
    const [x, y, w, h] = find(s, p).rect;
    const cx = x + w / 2, cy = y + h / 2;
    if (cx < inset.left * k || cy < inset.top * k || cx > s.width - inset.right * k || cy > s.height - inset.bottom * k) bad.push(`${p} at [${[x, y, w, h].map(Math.round)}]`);
  }
  check(bad.length === 0, `${paths.length} controls laid out clear of the notch and bars${bad.length ? ": " + bad.join(", ") : ""}`);
}

async function tap(page, s, p, id = 1) {
  const c = centre(s, p);
  await page.touch("touchStart", [{ ...c, id }]);
  await sleep(80);
  await page.touch("touchEnd", []);
}

// The menu, once its layout holds still (the canvas follows the page a frame after it changes).
async function menu(page, what) {
  let last = "";
  return page.until(what, async () => {
    const s = await state(page);
    if (!s || s.dump.scene !== 0 || !shown(s, "Canvas/Main/Play")) return null;
    const layout = JSON.stringify([s.width, s.height, find(s, "Canvas/Main/Quit").rect, find(s, "Canvas/Levels").rect]);
    const settled = layout === last;
    last = layout;
    if (!settled) await sleep(300);
    return settled && s;
  });
}

async function scene(page, n, what) {
  return page.until(what, async () => {
    const s = await state(page);
    return s && s.dump.scene === n && s;
  });
}

function check(ok, what) {
  if (!ok) throw new Error(what);
  console.log(`  ok: ${what}`);
}

// Played as a person plays it, by looking: one finger holds the arrow towards the flag, and when
// the player stands blocked (the ledge) a second finger taps Jump, the first still down. Until the
// win panel shows.
async function winLevel1(page) {
  let s = await scene(page, 1, "level 1");
  const button = { Right: centre(s, "Canvas/Controls/Right"), Left: centre(s, "Canvas/Controls/Left"),
                   Jump: centre(s, "Canvas/Controls/Jump") };
  const goalX = find(s, "Goal").position[0];
  let held = null;
  async function hold(name) {
    if (held === name) return;
    if (held) await page.touch("touchEnd", [{ ...button[held], id: 1 }]);
    held = name;
    if (held) await page.touch("touchStart", [{ ...button[held], id: 1 }]);
  }
  const startX = find(s, "Player").position[0];
  // Blocked means standing still for three frames, however many frames pass between two looks.
  let lastX = startX, stillSince = s.dump.frame, moved = false, jumps = 0;
  const end = Date.now() + 180000;
  while (Date.now() < end) {
    s = await state(page);
    if (shown(s, "Canvas/WinPanel")) break;
    if (shown(s, "PauseMenu/PausePanel")) {  // back from the background
      await hold(null);
      await tap(page, s, "PauseMenu/PausePanel/Resume");
      await sleep(300);
      continue;
    }
    const x = find(s, "Player").position[0];
    if (Math.abs(x - startX) > 1) moved = true;
    if (Math.abs(x - lastX) >= 0.05) stillSince = s.dump.frame;
    if (process.env.WEB_TEST_TRACE) console.log(`    player at ${x.toFixed(2)}, frame ${s.dump.frame}, holding ${held}`);
    const before = held;
    await hold(x < goalX ? "Right" : "Left");
    if (held === before && s.dump.frame >= stillSince + 3) {
      await page.touch("touchStart", [{ ...button[held], id: 1 }, { ...button.Jump, id: 2 }]);
      await sleep(100);
      await page.touch("touchEnd", [{ ...button.Jump, id: 2 }]);  // the second finger lifts, the first stays
      jumps += 1;
      stillSince = (await state(page)).dump.frame;  // the jump's own frames before another
    }
    lastX = x;
    await sleep(150);
  }
  await hold(null);
  check(moved, "a finger on an arrow moves the player");
  check(shown(s, "Canvas/WinPanel"), `level 1 won by touch (${jumps} taps on Jump with an arrow held)`);
  return s;
}

async function main() {
  const server = await serve(siteDir);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await Browser.launch();
  const figures = {};
  let page = null;
  try {
    page = await browser.newPage();
    await page.emulatePhone(phone.w, phone.h, SCALE);
    await page.navigate(url);

    console.log("menu");
    let s = await menu(page, "the menu");
    figures.firstFrameMs = await page.eval("barragePage.firstFrameMs()");
    check(s.width > 0 && Math.abs(s.width / s.height - phone.w / phone.h) < 0.01,
          `the canvas fills the ${phone.w}x${phone.h} viewport (${s.width}x${s.height} pixels)`);
    const menuControls = ["Canvas/Header/Title", "Canvas/Main/Play", "Canvas/Main/Continue", "Canvas/Main/Level 1",
                          "Canvas/Main/Reset progress", "Canvas/Main/Quit"];
    insideSafeArea(s, menuControls, phone.w, phone.h);
    await shot(page, "menu");

    // Turning the phone: the canvas and the layout follow.
    await page.emulatePhone(phone.h, phone.w, SCALE);
    s = await page.until("the canvas to follow the rotation", async () => {
      const r = await state(page);
      return r && r.width > r.height === phone.h > phone.w && r;
    });
    check(shown(s, "Canvas/Main/Play"), `the menu follows a rotation (${s.width}x${s.height})`);
    s = await page.until("the layout to follow the rotation's insets", async () => {
      const r = await state(page);
      return r && menuControls.every((p) => find(r, p).rect) && r;
    });
    await sleep(300);
    insideSafeArea(await state(page), menuControls, phone.h, phone.w);
    await shot(page, "menu-rotated");
    await page.emulatePhone(phone.w, phone.h, SCALE);
    s = await page.until("the canvas to turn back", async () => {
      const r = await state(page);
      return r && r.width > r.height === phone.w > phone.h && r;
    });

    const soundBefore = await page.eval("barragePage.audioState()");
    check(soundBefore !== "running", `no sound before a touch (audio ${soundBefore})`);
    console.log("tap Play");
    await tap(page, s, "Canvas/Main/Play");
    s = await scene(page, 1, "level 1 after tapping Play");
    const soundAfter = await page.until("sound after the first touch", async () => {
      const a = await page.eval("barragePage.audioState()");
      return a === "running" && a;
    });
    check(soundAfter === "running", "sound starts with the first touch");
    await page.until("full screen after the first tap", () => page.eval("!!document.fullscreenElement"));
    check(true, "the first tap takes the page to full screen");
    insideSafeArea(s, ["Canvas/Controls/Left", "Canvas/Controls/Right", "Canvas/Controls/Jump", "PauseMenu/Pause",
                       "Canvas/Restart", "Canvas/Watch ad"], phone.w, phone.h);
    await shot(page, "level1");

    // F12's screenshot reaches the player as a download.
    const downloads = fs.mkdtempSync(path.join(shots, "downloads-"));
    await browser.call("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
    for (const type of ["keyDown", "keyUp"]) {
      await page.call("Input.dispatchKeyEvent", { type, key: "F12", code: "F12", windowsVirtualKeyCode: 123 });
    }
    const download = await page.until("the screenshot's download", async () =>
      fs.readdirSync(downloads).find((f) => /^barrage-\d+\.png$/.test(f)), 15);
    const bytes = fs.readFileSync(path.join(downloads, download));
    check(bytes.length > 1000 && bytes.subarray(1, 4).toString() === "PNG", `F12 downloads ${download}`);
    fs.rmSync(downloads, { recursive: true, force: true });

    console.log("win level 1 by touch");
    s = await winLevel1(page);
    await page.until("the win to be stored", () =>
      page.eval("barrageStore.settled() && barrageStore.get('LevelPassed') === 1"));
    check(await storedLevelPassed(page) === 1, "the win is in IndexedDB");
    await shot(page, "level1-won");

    console.log("reload");
    await page.reload();
    s = await menu(page, "the menu after a reload");
    check(s.dump.prefs.LevelPassed === 1, `the reload kept LevelPassed = 1 (${JSON.stringify(s.dump.prefs)})`);
    check(find(s, "Canvas/Main/Level 1").marked === true, "level 1 is marked won");
    check(find(s, "Canvas/Levels/Level 02").interactable === true, "level 2 is open");
    check(find(s, "Canvas/Levels/Level 03").interactable === false, "level 3 stays locked");
    await shot(page, "reloaded-menu");

    console.log("hidden page");
    await tap(page, s, "Canvas/Main/Play");
    s = await scene(page, 1, "level 1 again");
    await sleep(500);
    check(!(await state(page)).dump.classWide["Menu.GameIsPased"], "level 1 runs");
    const other = await browser.newPage();
    await page.until("the game's page to be hidden", async () =>
      (await page.eval("document.visibilityState")) === "hidden");
    await sleep(300);
    await browser.call("Target.closeTarget", { targetId: other.targetId });
    await browser.call("Target.activateTarget", { targetId: page.targetId });
    await page.call("Page.bringToFront");
    await page.until("the game's page to be shown", async () =>
      (await page.eval("document.visibilityState")) === "visible");
    s = await page.until("the level to come back paused", async () => {
      const r = await state(page);
      return r && r.dump.classWide["Menu.GameIsPased"] === true && shown(r, "PauseMenu/PausePanel") && r;
    });
    check(true, "a hidden page brings level 1 back paused");
    await shot(page, "back-paused");

    console.log("second tab");
    // Progress starts over, through the menu's own panel: the first tab's level then reads
    // "LevelPassed" = 0.
    await tap(page, s, "PauseMenu/PausePanel/Main menu");
    s = await menu(page, "the menu");
    await tap(page, s, "Canvas/Main/Reset progress");
    s = await page.until("the reset question", async () => {
      const r = await state(page);
      return r && shown(r, "Canvas/Confirm reset/Reset") && r;
    });
    await tap(page, s, "Canvas/Confirm reset/Reset");
    await page.until("the reset to be stored", async () =>
      (await page.eval("barrageStore.settled() && barrageStore.get('LevelPassed') === 0")));
    s = await state(page);
    await tap(page, s, "Canvas/Main/Play");
    await scene(page, 1, "level 1 in the first tab");
    // The second tab records a win of level 3, as the game's own win of it does.
    const tab2 = await browser.newPage();
    await tab2.emulatePhone(phone.w, phone.h, SCALE);
    await tab2.navigate(url);
    await menu(tab2, "the menu in the second tab");
    await tab2.eval("barrageStore.write('raise', 'LevelPassed', 3)");
    await tab2.until("the second tab's win to be stored", () => tab2.eval("barrageStore.settled()"));
    await shot(tab2, "second-tab-menu");
    await browser.call("Target.closeTarget", { targetId: tab2.targetId });
    await browser.call("Target.activateTarget", { targetId: page.targetId });
    await page.call("Page.bringToFront");
    // Back in the first tab, which was hidden meanwhile: its level comes back paused, and the
    // win below resumes it first.
    await page.until("the first tab to be shown", async () =>
      (await page.eval("document.visibilityState")) === "visible");
    await winLevel1(page);
    await page.until("the first tab's win to be stored", () => page.eval("barrageStore.settled()"));
    const stored = await storedLevelPassed(page);
    check(stored === 3, `winning level 1 after the other tab's level 3 leaves LevelPassed = ${stored} (3)`);
    await page.reload();
    s = await menu(page, "the menu after the two tabs");
    check(s.dump.prefs.LevelPassed === 3 && find(s, "Canvas/Levels/Level 04").interactable === true,
          "the menu shows levels 2 to 4 open");
    await shot(page, "after-two-tabs");

    console.log("offline");
    await page.until("the offline copy to be ready", () =>
      page.eval("navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)"));
    // The browser's idle keep-alive connections would hold the close until they time out.
    const closed = new Promise((resolve) => server.close(resolve));
    server.closeAllConnections();
    await closed;
    await page.call("Network.enable");
    await page.call("Network.emulateNetworkConditions", { offline: true, latency: 0, downloadThroughput: -1,
                                                           uploadThroughput: -1 });
    await page.reload();
    s = await menu(page, "the menu with the network gone");
    await tap(page, s, "Canvas/Main/Play");
    s = await scene(page, 1, "level 1 offline");
    const right = centre(s, "Canvas/Controls/Right");
    const x0 = find(s, "Player").position[0];
    await page.touch("touchStart", [{ ...right, id: 1 }]);
    s = await page.until("the player to run offline", async () => {
      const r = await state(page);
      return r && find(r, "Player").position[0] > x0 + 1 && r;
    });
    await page.touch("touchEnd", []);
    check(true, "with the network cut a reload still plays");
    await shot(page, "offline-playing");

    console.log("quit");
    await page.reload();
    s = await menu(page, "the menu");
    await tap(page, s, "Canvas/Main/Quit");
    await page.until("the page after a quit", () =>
      page.eval("getComputedStyle(document.getElementById('ended')).display !== 'none' && " +
                "getComputedStyle(document.getElementById('canvas')).display === 'none'"));
    check(true, "Quit ends on a page with Play again");
    await shot(page, "after-quit");

    const errors = page.console.filter((l) => /exception|abort|error/i.test(l));
    check(errors.length === 0, `no errors in the page${errors.length ? ": " + errors.join(" | ") : ""}`);
    console.log(`FIGURE ${orientation} navigation to first menu frame: ${Math.round(figures.firstFrameMs)} ms`);
    console.log(`PASS: ${orientation}`);
  } catch (e) {
    if (page) await shot(page, "FAILED").catch(() => {});
    throw e;
  } finally {
    server.close();
    await browser.close();
  }
}

main().catch((e) => {
  console.error(`FAIL (${orientation}): ${e.message}`);
  process.exit(1);
});
