// The SVG of every sample screen, drawn by Chromium, against the PNG of the
// same screen: both are drawn on a canvas in the page and compared pixel by
// pixel. Text is smoothed differently by the two font engines, so a pixel
// counts as different only past a colour distance, and a small share of
// differing pixels is allowed.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { findChromium, launch } from "./browser.mjs";

const bin = process.env.KIV_BIN;
const boardDir = process.env.KIV_BOARD;
const windir = process.env.KIV_WINDIR_SAMPLE;
const screens = ["WELCOME", "TODAY", "USERS", "TOPLISTS", "GROWTH", "USAGE", "FILES"];
const chromium = findChromium();
const skip = chromium ? false : "chromium is not on PATH";
if (skip) console.log("# skipped: chromium is not on PATH");

let browser;
let work;
before(async () => {
  if (skip) return;
  work = fs.mkdtempSync(path.join(os.tmpdir(), "kiv-svg-"));
  fs.cpSync(boardDir, path.join(work, "board"), { recursive: true });
  fs.cpSync(windir, path.join(work, "windows"), { recursive: true });
  fs.appendFileSync(path.join(work, "windows", "kiv.ini"),
    `[PATHS]\nCamelot=${path.join(work, "board")}\n`);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

function render(file, out) {
  execFileSync(path.join(bin, "kivscr"), ["render", file, "-o", out]);
  return fs.readFileSync(out);
}

// Shares of pixels that differ past the distance, between two pictures given as data URLs.
async function compare(page, pngUrl, svgUrl) {
  return page.evaluate(async (a, b) => {
    const load = (url) => new Promise((resolve, reject) => {
      const image = new Image();
      image.onload = () => resolve(image);
      image.onerror = reject;
      image.src = url;
    });
    const [png, svg] = await Promise.all([load(a), load(b)]);
    const pixels = (image) => {
      const canvas = document.createElement("canvas");
      canvas.width = png.naturalWidth;
      canvas.height = png.naturalHeight;
      const context = canvas.getContext("2d");
      context.drawImage(image, 0, 0, canvas.width, canvas.height);
      return context.getImageData(0, 0, canvas.width, canvas.height).data;
    };
    const p = pixels(png), s = pixels(svg);
    const w = png.naturalWidth, h = png.naturalHeight;
    // A pixel matches when the other picture has a colour near it within one
    // pixel: glyphs placed a fraction of a pixel apart still match.
    const near = (a, b, x, y) => {
      const i = (y * w + x) * 4;
      for (let dy = -1; dy <= 1; ++dy) {
        for (let dx = -1; dx <= 1; ++dx) {
          const xx = x + dx, yy = y + dy;
          if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
          const j = (yy * w + xx) * 4;
          const d = Math.abs(a[i] - b[j]) + Math.abs(a[i + 1] - b[j + 1]) + Math.abs(a[i + 2] - b[j + 2]);
          if (d <= 160) return true;
        }
      }
      return false;
    };
    let differ = 0;
    for (let y = 0; y < h; ++y) {
      for (let x = 0; x < w; ++x) {
        if (!near(p, s, x, y) || !near(s, p, x, y)) ++differ;
      }
    }
    return { differ: differ / (p.length / 4), width: png.naturalWidth, height: png.naturalHeight };
  }, pngUrl, svgUrl);
}

for (const [kind, name] of screens.flatMap((s) => [["template", s], ["generated", s]])) {
  test(`${kind} ${name}: the SVG in Chromium matches the PNG`, { skip }, async () => {
    const board = path.join(work, "board");
    let file = path.join(board, `${name}.SCR`);
    if (kind === "generated") {
      execFileSync(path.join(bin, "kivhost"),
        ["screen", `${name}.SCR`, "--board", board, "--caller", path.join(board, "caller.ini")],
        { env: { ...process.env, KIV_WINDIR: path.join(work, "windows"), KIV_NOW: "1996-05-07 16:50" } });
      file = path.join(board, `${name}-generated.SCR`);
      fs.renameSync(path.join(board, "kiv00001.scr"), file);
    }
    const png = render(file, path.join(work, `${kind}-${name}.png`));
    const svg = render(file, path.join(work, `${kind}-${name}.svg`));
    const page = await browser.newPage();
    const result = await compare(page,
      `data:image/png;base64,${png.toString("base64")}`,
      `data:image/svg+xml;base64,${svg.toString("base64")}`);
    await page.close();
    assert.ok(result.width === 640 && result.height > 480, `size ${result.width}x${result.height}`);
    assert.ok(result.differ < 0.03, `${(result.differ * 100).toFixed(2)}% of the pixels differ`);
    console.log(`# ${kind} ${name}: ${(result.differ * 100).toFixed(2)}% of the pixels differ`);
  });
}
