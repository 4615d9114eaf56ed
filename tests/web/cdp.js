// A small DevTools-protocol client for Debian's Chromium: the browser started headless with the
// protocol on a pipe (no socket, no port, nothing to download), pages driven through flat sessions.
"use strict";
const { spawn, execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch (e) {
      // try the next name
    }
  }
  throw new Error("no chromium on PATH (scripts/web.sh installs Debian's)");
}

class Browser {
  static async launch() {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "barrage-chromium-"));
    const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--no-default-browser-check", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                  `--user-data-dir=${profile}`, "--remote-debugging-pipe", "about:blank"];
    // Chromium's sandbox refuses to start as root; as anyone else it stays on.
    if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox");
    // A process group of its own, so closing ends its helpers too.
    const proc = spawn(findChromium(), args, { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"], detached: true });
    const b = new Browser(proc, profile);
    await b.call("Target.setDiscoverTargets", { discover: true });
    return b;
  }

  constructor(proc, profile) {
    this.proc = proc;
    this.profile = profile;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.stderr = "";
    let buffer = "";
    proc.stderr.on("data", (d) => { this.stderr = (this.stderr + d).slice(-4000); });
    proc.stdio[4].on("data", (chunk) => {
      buffer += chunk.toString();
      let end;
      while ((end = buffer.indexOf("\0")) >= 0) {
        const message = JSON.parse(buffer.slice(0, end));
        buffer = buffer.slice(end + 1);
        this.receive(message);
      }
    });
    this.exited = new Promise((resolve) => proc.on("exit", resolve));
    this.exited.then(() => {
      for (const [, w] of this.waiting) w.reject(new Error("chromium exited: " + this.stderr.trim().split("\n").pop()));
      this.waiting.clear();
    });
  }

  receive(m) {
    if (m.id !== undefined) {
      const w = this.waiting.get(m.id);
      this.waiting.delete(m.id);
      if (!w) return;
      if (m.error) w.reject(new Error(`${w.method}: ${m.error.message}`));
      else w.resolve(m.result);
      return;
    }
    for (const l of this.listeners.slice()) l(m);
  }

  call(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, method });
      this.proc.stdio[3].write(JSON.stringify(message) + "\0");
    });
  }

  async newPage(url = "about:blank") {
    const { targetId } = await this.call("Target.createTarget", { url });
    const { sessionId } = await this.call("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    await page.call("Page.enable");
    await page.call("Runtime.enable");
    return page;
  }

  async close() {
    try {
      await Promise.race([this.call("Browser.close"), new Promise((r) => setTimeout(r, 3000))]);
    } catch (e) {
      // it is going anyway
    }
    try {
      process.kill(-this.proc.pid, "SIGKILL");
    } catch (e) {
      // already gone
    }
    await this.exited;
    await sleep(200);
    try {
      fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch (e) {
      console.error(`note: the browser profile ${this.profile} could not be removed: ${e.message}`);
    }
  }
}

class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.console = [];
    browser.listeners.push((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === "Runtime.consoleAPICalled") {
        this.console.push(m.params.args.map((a) => a.value !== undefined ? a.value : a.description).join(" "));
      } else if (m.method === "Runtime.exceptionThrown") {
        const d = m.params.exceptionDetails;
        this.console.push("exception: " + (d.exception ? d.exception.description : d.text));
      }
    });
  }

  call(method, params = {}) { return this.browser.call(method, params, this.sessionId); }

  async eval(expression) {
    const r = await this.call("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) {
      const d = r.exceptionDetails;
      throw new Error(`in the page: ${d.exception ? d.exception.description : d.text}`);
    }
    return r.result.value;
  }

  // Waits until `test()` (an async function of nothing) returns something truthy. The page draws
  // with a software rasteriser, a few frames a second on a busy two-core machine: the wait is long
  // because it costs only as much as the page needs.
  async until(what, test, seconds = 120) {
    const end = Date.now() + seconds * 1000;
    let error = "";
    for (;;) {
      try {
        const value = await test();
        if (value) return value;
      } catch (e) {
        error = e.message;
      }
      if (Date.now() > end) {
        const tail = this.console.slice(-5).join(" | ");
        throw new Error(`timed out waiting for ${what}${error ? ` (${error})` : ""}${tail ? ` (page said: ${tail})` : ""}`);
      }
      await sleep(100);
    }
  }

  async navigate(url) {
    await this.call("Page.navigate", { url });
  }

  // Returns once the new document is there: until then the old one still answers.
  async reload() {
    await this.eval("window.barrageTestOldDocument = true");
    await this.call("Page.reload");
    await this.until("the reload", async () => (await this.eval("!window.barrageTestOldDocument")));
  }

  async screenshot(file) {
    const { data } = await this.call("Page.captureScreenshot", { format: "png" });
    fs.writeFileSync(file, Buffer.from(data, "base64"));
  }

  // A phone: its viewport in CSS pixels, its device scale, touch in place of a mouse, and the
  // edges its notch and home bar cover (CSS pixels; a notched phone's, held this way up).
  async emulatePhone(width, height, scale) {
    const landscape = width > height;
    await this.call("Emulation.setDeviceMetricsOverride", {
      width, height, deviceScaleFactor: scale, mobile: true,
      screenOrientation: { type: landscape ? "landscapePrimary" : "portraitPrimary", angle: landscape ? 90 : 0 },
    });
    await this.call("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
    const insets = safeInsets(width, height);
    const full = {};
    for (const [side, v] of Object.entries(insets)) Object.assign(full, { [side]: v, [`${side}Max`]: v });
    await this.call("Emulation.setSafeAreaInsetsOverride", { insets: full });
  }

  // Touch points are {x, y, id} in CSS pixels. A start or move names every finger that is down;
  // an end names the fingers that lift (none: all of them).
  touch(type, points) {
    return this.call("Input.dispatchTouchEvent", {
      type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }
}

// A notched phone's covered edges: the notch on top and the home bar below when upright; the
// notch on the left, the rounded corners on the right and the bar below when sideways.
function safeInsets(width, height) {
  return width < height ? { top: 47, bottom: 34, left: 0, right: 0 } : { top: 0, bottom: 21, left: 47, right: 47 };
}

function sleep(ms) { return new Promise((r) => setTimeout(r, ms)); }

module.exports = { Browser, Page, safeInsets, sleep };
