// The browser build in headless Chromium, as a phone shows it (844 x 390 CSS pixels at 3x,
// touch): from the splash to parking course 1, driven with the keys and with the on-screen
// pedals, completed; the page reloaded finds the progress. Every picture must show
// something, and the figures (first frame, frame time) are printed.
//   node tests/web/smoke.mjs BUILD_DIR/src OUT_DIR   (puppeteer-core from NODE_PATH)
import { createRequire } from "module";
import { execFileSync } from "child_process";
import fs from "fs";
import http from "http";
import path from "path";

const require = createRequire(import.meta.url);
const puppeteer = require("puppeteer-core");

const [site, out] = process.argv.slice(2);
fs.mkdirSync(out, { recursive: true });

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream" };
const server = http.createServer((req, res) => {
  const name = req.url === "/" ? "curbside.html" : decodeURIComponent(req.url.split("?")[0]).slice(1);
  const file = path.join(site, path.basename(name));
  if (!fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
  res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
  fs.createReadStream(file).pipe(res);
});
await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
const url = `http://127.0.0.1:${server.address().port}/`;

let chromium;
try {
  chromium = execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
} catch {
  console.log("chromium is not installed: the page is not tested");
  process.exit(77);
}
const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--autoplay-policy=no-user-gesture-required"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // root has no sandbox
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args,
  userDataDir: fs.mkdtempSync(path.join(out, "profile-")) });
const failures = [];
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
}

try {
  const page = await browser.newPage();
  const said = [];
  page.on("console", (m) => {
    said.push(m.text());
    if (process.env.CURBSIDE_SMOKE_VERBOSE === "1") console.log("page:", m.text());
  });
  const hasSaid = (text) => said.some((line) => line.includes(text));
  const pageErrors = new Set();
  page.on("pageerror", (e) => pageErrors.add(e.message));
  await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true });

  const frames = () => page.evaluate(() => Module.curbsideFrames || 0);
  async function waitFrames(n) {
    const start = await frames();
    await page.waitForFunction((s, k) => (Module.curbsideFrames || 0) >= s + k, { timeout: 60000 }, start, n);
  }
  async function shot(name) {
    const file = path.join(out, name + ".png");
    await page.screenshot({ path: file, captureBeyondViewport: false });
    // Not blank: the picture has more than a few colours.
    const colours = await page.evaluate(async (data) => {
      const img = new Image();
      img.src = "data:image/png;base64," + data;
      await img.decode();
      const c = document.createElement("canvas");
      c.width = 211; c.height = 97;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0, c.width, c.height);
      const px = g.getImageData(0, 0, c.width, c.height).data;
      const seen = new Set();
      for (let i = 0; i < px.length; i += 4) seen.add((px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | (px[i + 2] >> 4));
      return seen.size;
    }, fs.readFileSync(file).toString("base64"));
    check(colours > 12, `${name}.png shows a picture (${colours} colours)`);
  }
  // Mean difference (0 to 255) of two pictures inside [x, y, w, h], in fractions of the page.
  async function difference(a, b, rect) {
    const load = (n) => fs.readFileSync(path.join(out, n + ".png")).toString("base64");
    return page.evaluate(async (da, db, r) => {
      async function pixels(data) {
        const img = new Image();
        img.src = "data:image/png;base64," + data;
        await img.decode();
        const c = document.createElement("canvas");
        c.width = 200; c.height = 100;
        const g = c.getContext("2d");
        g.drawImage(img, r[0] * img.width, r[1] * img.height, r[2] * img.width, r[3] * img.height,
                    0, 0, 200, 100);
        return g.getImageData(0, 0, 200, 100).data;
      }
      const [pa, pb] = [await pixels(da), await pixels(db)];
      let sum = 0;
      for (let i = 0; i < pa.length; i += 4) {
        sum += (Math.abs(pa[i] - pb[i]) + Math.abs(pa[i + 1] - pb[i + 1]) + Math.abs(pa[i + 2] - pb[i + 2])) / 3;
      }
      return sum / (pa.length / 4);
    }, load(a), load(b), rect);
  }
  const tap = async (fx, fy) => {
    await page.touchscreen.tap(Math.round(fx * 844), Math.round(fy * 390));
    await waitFrames(2);
  };

  const t0 = Date.now();
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction(() => (Module.curbsideFrames || 0) > 0, { timeout: 60000 });
  const first = await page.evaluate(() => Module.curbsideFirstFrameMs);
  console.log(`first frame after ${first.toFixed(0)} ms (page load to first frame, ${Date.now() - t0} ms in all)`);
  await shot("splash");
  await waitFrames(40);
  await shot("main_menu");
  await tap(0.5, 0.527);  // Play
  await waitFrames(30);
  await shot("garage");
  await tap(0.628, 0.873);  // Select
  await waitFrames(90);  // the interstitial test ad loads
  await shot("interstitial");
  await tap(0.948, 0.11);  // the ad's close button
  await waitFrames(20);
  await shot("level_select");
  await tap(0.243, 0.513);  // level 1
  await waitFrames(30);
  await shot("course1");
  // Left alone the car stands still; a finger on the on-screen pedal moves it.
  await waitFrames(10);
  await shot("course1_still");
  const still = await difference("course1", "course1_still", [0.3, 0.3, 0.4, 0.4]);
  check(still < 1, `the car stands still without input (view changed by ${still.toFixed(1)})`);
  // The game runs on real time: a press is held for a quarter of a second, and the finger goes
  // down again, up to three times, until the view has moved.
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  let moved = 0;
  for (let press = 0; press < 3 && moved <= 3; ++press) {
    await page.touchscreen.touchStart(Math.round(0.929 * 844), Math.round(0.82 * 390));
    await pause(250);
    await page.touchscreen.touchEnd();
    await waitFrames(10);
    await shot("course1_touch");
    moved = await difference("course1", "course1_still", [0.3, 0.3, 0.4, 0.4]) +
            await difference("course1_still", "course1_touch", [0.3, 0.3, 0.4, 0.4]);
  }
  check(moved > 3, `the pedal under a finger moved the car (view changed by ${moved.toFixed(1)})`);
  // Then taps on the accelerator key take it on into the bay, a little at a time: the game
  // runs on real time, and a slow machine must not overshoot. A tap is held for a tenth of
  // a second, not a number of frames: where frames come fast, two of them gave the throttle
  // too little time to rise, and sixty taps left the car short of the bay.
  let taps = 0;
  for (; taps < 120 && !hasSaid("ParkingTarget"); ++taps) {
    await page.keyboard.down("w");
    await pause(100);
    await page.keyboard.up("w");
    await pause(150);
    if (taps === 2) await shot("course1_keys");
    if (taps === 6) await shot("course1_keys_later");
  }
  // Three short taps may move the view only a little on a busy machine, where a frame holds
  // less game time; by the seventh the car has gone on for sure unless the key is dead.
  let drove = await difference("course1_touch", "course1_keys", [0.3, 0.3, 0.4, 0.4]);
  if (taps > 6) {
    drove = Math.max(drove, await difference("course1_touch", "course1_keys_later", [0.3, 0.3, 0.4, 0.4]));
  }
  check(drove > 3, `the accelerator key drove the car on (view changed by ${drove.toFixed(1)})`);
  check(hasSaid("ParkingTarget"), `the car reached the bay after ${taps} taps of the key`);
  const done = Date.now();
  while (!hasSaid("level completed") && Date.now() - done < 20000) await waitFrames(10);
  check(hasSaid("level completed"), "the course is complete");
  await waitFrames(60);
  await shot("course1_done");  // the interstitial after a completed course
  await tap(0.948, 0.11);
  await waitFrames(20);
  await shot("course1_complete");
  const parked = await difference("course1_keys", "course1_complete", [0.35, 0.15, 0.3, 0.6]);
  check(parked > 20, `the course is complete: its dialog shows (${parked.toFixed(1)})`);

  const saves = await page.evaluate(() => [Module.curbsideSaves || 0, !!Module.curbsideSaving]);
  console.log(`progress saved to IndexedDB ${saves[0]} times${saves[1] ? ", one save in flight" : ""}`);
  check(saves[0] > 0, "the progress went to IndexedDB");
  // The page closed and opened again: the progress is in IndexedDB.
  await page.reload({ waitUntil: "load" });
  await page.waitForFunction(() => (Module.curbsideFrames || 0) > 40, { timeout: 60000 });
  await tap(0.5, 0.527);
  await waitFrames(30);
  await tap(0.628, 0.873);
  await waitFrames(90);
  await tap(0.948, 0.11);
  await waitFrames(20);
  await shot("level_select_after_reload");
  const unlocked = await difference("level_select", "level_select_after_reload", [0.32, 0.4, 0.1, 0.22]);
  check(unlocked > 8, `after a reload level 2 is open (its tile changed by ${unlocked.toFixed(1)})`);
  // Level 1 stays open and now shows the stars its completion earned: a small change.
  const starred = await difference("level_select", "level_select_after_reload", [0.19, 0.4, 0.1, 0.22]);
  check(starred > 1 && starred < unlocked,
        `and level 1 shows the stars it earned (its tile changed by ${starred.toFixed(1)})`);
  const timing = await page.evaluate(() => new Promise((done) => {
    const start = performance.now(), n0 = Module.curbsideFrames;
    setTimeout(() => done((performance.now() - start) / (Module.curbsideFrames - n0)), 2000);
  }));
  console.log(`frame time in the level select: ${timing.toFixed(1)} ms`);
  check(pageErrors.size === 0, `no errors in the page${pageErrors.size ? ": " + [...pageErrors].join("; ") : ""}`);
} finally {
  await browser.close();
  server.close();
}
if (failures.length) {
  console.log(`${failures.length} failed: ${failures.join("; ")}`);
  process.exit(1);
}
