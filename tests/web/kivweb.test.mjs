// kivweb as callers use it, in headless Chromium: logging in, the screens
// and their buttons, the back button and reload, logging out; the refusals
// (wrong password, ended session, tampered cookie, a form without its token,
// crafted parameter texts); nodes and generated files per caller; two
// kivweb processes on one database; a plug-in that hangs or crashes.
import { test, before, after, describe } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { findChromium, launch } from "./browser.mjs";
import { makeBoard, startKivweb, fetchLogin, fetchLogout, nodeOf, passwords } from "./kivweb_server.mjs";

const skip = findChromium() ? false : "chromium is not on PATH";
if (skip) console.log("# skipped: chromium is not on PATH");

let browser, board, server;
before(async () => {
  if (skip) return;
  board = makeBoard();
  server = await startKivweb(board, ["--nodes", "4", "--guest"]);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  if (server) assert.equal(await server.stop(), 0, "kivweb stops cleanly on SIGTERM");
  if (board) fs.rmSync(board.root, { recursive: true, force: true });
});

async function logIn(page, url, user, password) {
  await page.goto(`${url}/login`);
  await page.type("#user", user);
  await page.type("#password", password);
  await Promise.all([page.waitForNavigation(), page.click("#login")]);
}
const screenText = (page) => page.$eval("#screen svg", (svg) => svg.textContent);
const pageNumber = async (page) => (await screenText(page)).match(/Page (\d+)/)?.[1];
async function press(page, selector) {
  await Promise.all([page.waitForNavigation(), page.click(selector)]);
}
// The button whose link or label names this text.
async function buttonFor(page, label) {
  return page.$$eval("#screen .kb, #screen form.kb button", (all, wanted) =>
    all.find((b) => b.title === wanted)?.id, label);
}

describe("a caller's visit", { skip }, () => {
  test("log in, page today's callers, go back, reload, chain, log out", async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 700, height: 620 });
    await page.goto(`${server.url}/`);
    assert.match(page.url(), /\/login$/);
    if (process.env.KIV_SCREENSHOTS) {
      await page.screenshot({ path: path.join(process.env.KIV_SCREENSHOTS, "login.png") });
    }
    await logIn(page, server.url, "olas", passwords.olas);
    assert.match(page.url(), /\/screen\?p=WELCOME\.SCR$/);
    assert.equal(await page.title(), "Kiv Pro 1.0 WELCOME.SCR");
    const welcome = await screenText(page);
    for (const value of ["Nordlys BBS", "olas", "Tromsø", "1009", "655"]) {
      assert.ok(welcome.includes(value), `the welcome screen shows ${value}`);
    }

    // TODAY.SCR opens on the last page; its previous and next buttons page.
    await press(page, `#${await buttonFor(page, "TODAY.SCR")}`);
    const last = Number(await pageNumber(page));
    assert.ok(last >= 2, `today's callers fill ${last} pages`);
    await page.goto(`${server.url}/screen?p=${encodeURIComponent("TODAY.SCR UL=1 TC=1")}`);
    assert.equal(await pageNumber(page), "1");
    const next = await page.$$eval("#screen a.kb", (links) =>
      links.find((a) => a.href.includes("TC%3D2"))?.id);
    assert.ok(next, "page 1 has a button to page 2");
    await press(page, `#${next}`);
    assert.equal(await pageNumber(page), "2");
    assert.match(await screenText(page), /ONLINE|\d+:\d+/);
    if (process.env.KIV_SCREENSHOTS) {
      await page.screenshot({ path: path.join(process.env.KIV_SCREENSHOTS, "today-page2.png") });
    }
    // A reload shows the same page, without asking to send anything again.
    await page.reload();
    assert.equal(await pageNumber(page), "2");
    await Promise.all([page.waitForNavigation(), page.goBack()]);
    assert.equal(await pageNumber(page), "1");
    await Promise.all([page.waitForNavigation(), page.goForward()]);
    assert.equal(await pageNumber(page), "2");

    // A plug-in call to another screen, then a chain to a screen without macros.
    await press(page, `#${await buttonFor(page, "WELCOME.SCR")}`);
    assert.match(page.url(), /p=WELCOME\.SCR$/);
    await page.goto(`${server.url}/screen?p=CHAIN.SCR`);
    assert.match(await screenText(page), /olas may chain/);
    await press(page, `#${await buttonFor(page, "PLAIN.SCR")}`);
    assert.match(page.url(), /\/show\?f=PLAIN\.SCR$/);
    assert.match(await screenText(page), /A plain screen/);

    // The bulletin through the text plug-in, in UTF-8.
    await page.goto(`${server.url}/text?p=${encodeURIComponent("SHOW BULLETIN.TXT")}`);
    assert.match(await page.$eval("#text", (pre) => pre.textContent), /Hello olas from Tromsø!/);

    await press(page, "#logout");
    assert.match(page.url(), /\/login$/);
    const cookies = await page.cookies();
    assert.equal(cookies.find((c) => c.name === "kivweb_session"), undefined);
    await page.goto(`${server.url}/screen?p=WELCOME.SCR`);
    assert.match(page.url(), /\/login$/);
    await context.close();
  });

  test("the session cookie is HttpOnly and SameSite=Strict; the log has the call", async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await logIn(page, server.url, "1014", passwords.sysop);
    const cookie = (await page.cookies()).find((c) => c.name === "kivweb_session");
    assert.ok(cookie.httpOnly);
    assert.equal(cookie.sameSite, "Strict");
    assert.equal(await page.evaluate(() => document.cookie), "");
    // The sysop's page: the lines, today's calls, the plug-ins' errors, the screens.
    await page.goto(`${server.url}/sysop`);
    assert.match(await page.$eval("#nodes", (t) => t.textContent), /sysop \(1014\)/);
    assert.match(await page.$eval("#calls", (t) => t.textContent), /sysop.*on line/s);
    // The templates' findings: the sample board passes; a misspelt macro in a
    // bulletin dropped into the board shows with its place and a suggestion.
    assert.match(await page.$eval("#findings", (t) => t.textContent), /passes the checker/);
    const faulty = path.join(board.board, "NEWS.TXT");
    fs.writeFileSync(faulty, "Welcome back\nYou have called ^USER.CALL^ times.\n");
    await page.goto(`${server.url}/sysop`);
    const findings = await page.$eval("#findings", (t) => t.textContent);
    fs.rmSync(faulty);
    assert.match(findings, /NEWS\.TXT\s*line 2, column \d+\s*error.*USER\.CALL.*USER\.CALLS/s);
    await page.select("#caller", "1009");
    await press(page, "#show-screens");
    const images = await page.$$eval("img.sample", (all) => all.map((i) => [i.alt, i.complete && i.naturalWidth]));
    assert.ok(images.length >= 7, `${images.length} screens`);
    for (const [name, width] of images) assert.equal(width, 640, `${name} is drawn`);
    await press(page, "#logout");
    await context.close();
  });
});

describe("refusals", { skip }, () => {
  test("a wrong password, a tampered cookie and a form without its token are refused", async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await logIn(page, server.url, "olas", "not-the-password");
    assert.match(await page.$eval("#notice", (n) => n.textContent), /Wrong user or password/);
    assert.equal((await page.cookies()).length, 0);

    await logIn(page, server.url, "olas", passwords.olas);
    const cookie = (await page.cookies()).find((c) => c.name === "kivweb_session");
    const flipped = (cookie.value[0] === "0" ? "1" : "0") + cookie.value.slice(1);
    // A form posted without the session's token, and with another one.
    for (const body of ["", "csrf=" + "0".repeat(64)]) {
      const response = await fetch(`${server.url}/logout`, { method: "POST", body,
        headers: { cookie: `kivweb_session=${cookie.value}`,
          "content-type": "application/x-www-form-urlencoded" } });
      assert.equal(response.status, 403);
    }
    await page.setCookie({ ...cookie, value: flipped });
    await page.goto(`${server.url}/screen?p=WELCOME.SCR`);
    assert.match(await page.$eval("#notice", (n) => n.textContent), /session has ended/);
    await page.setCookie(cookie);
    await page.goto(`${server.url}/screen?p=WELCOME.SCR`);
    assert.ok((await screenText(page)).includes("olas"), "the real cookie still works");
    await press(page, "#logout");
    await context.close();
  });

  test("crafted parameter texts never leave the screen directory", async () => {
    const { cookie } = await fetchLogin(server.url, "olas", passwords.olas);
    const crafted = ["../board.db", "..", "/etc/passwd", "WELCOME.SCR/../../x", "A".repeat(300),
      "WELCOME.SCR\n", "WELCOME.SCR\u0001", "WELCOME.SCR;id", "WELCOME.SCR UL=1 $(id)", "",
      "C:\\WINDOWS\\WIN.INI", "%2e%2e", "NOSUCH.SCR", ".hidden.SCR", "board.db"];
    for (const p of crafted) {
      for (const route of ["screen?p=", "text?p=", "show?f="]) {
        const response = await fetch(`${server.url}/${route}${encodeURIComponent(p)}`, { headers: { cookie } });
        assert.ok([400, 404, 500].includes(response.status), `${route}${JSON.stringify(p)}: ${response.status}`);
        assert.ok(!(await response.text()).includes("root:"), "nothing of /etc/passwd");
      }
    }
    assert.equal(await fetchLogout(server.url, cookie), 303);
  });

  test("an ended session is refused and frees its node", async () => {
    const short = await startKivweb(board, ["--nodes", "1", "--idle-timeout", "1"]);
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await logIn(page, short.url, "olas", passwords.olas);
    assert.ok((await screenText(page)).includes("olas"));
    await new Promise((r) => setTimeout(r, 2200));
    await page.reload();
    assert.match(await page.$eval("#notice", (n) => n.textContent), /session has ended/);
    // The one node is free again for the next caller (a new login sweeps).
    const again = await fetchLogin(short.url, "sysop", passwords.sysop);
    assert.equal(again.status, 303);
    const busy = await fetchLogin(short.url, "olas", passwords.olas);
    assert.equal(busy.status, 503);
    assert.match(busy.body, /All lines busy/);
    assert.equal(await fetchLogout(short.url, again.cookie), 303);
    await context.close();
    assert.equal(await short.stop(), 0);
  });
});

describe("the program", { skip }, () => {
  test("--help, usage errors and a board it cannot serve", () => {
    const kivweb = path.join(process.env.KIV_BIN, "kivweb");
    const help = spawnSync(kivweb, ["--help"], { encoding: "utf8" });
    assert.equal(help.status, 0);
    assert.match(help.stdout, /--listen ADDR:PORT/);
    for (const args of [[], ["--board", board.board], ["--board", board.board, "--db", board.db, "--nodes", "0"],
      ["--board", board.board, "--db", board.db, "--listen", "nowhere"], ["--bogus"], ["passwd"]]) {
      const run = spawnSync(kivweb, args, { encoding: "utf8" });
      assert.equal(run.status, 2, args.join(" "));
      assert.match(run.stderr, /usage:/);
    }
    const missing = spawnSync(kivweb, ["--board", board.board, "--db", path.join(board.root, "none.db")], { encoding: "utf8" });
    assert.equal(missing.status, 1);
    assert.match(missing.stderr, /^kivweb: /m);
    const nobody = spawnSync(kivweb, ["passwd", "nobody", "--db", board.db], { input: "long enough\n", encoding: "utf8" });
    assert.equal(nobody.status, 1);
    assert.match(nobody.stderr, /no caller nobody/);
  });

  test("a caller file that is a FIFO neither holds nor stops the start", async () => {
    const fifoBoard = makeBoard();
    const caller = path.join(fifoBoard.board, "caller.ini");
    fs.rmSync(caller);
    execFileSync("mkfifo", [caller]);
    const server = await startKivweb(fifoBoard);
    assert.match(server.log(), /caller\.ini is not a regular file of at most 64 KiB/);
    assert.equal(await server.stop(), 0);
    fs.rmSync(fifoBoard.root, { recursive: true, force: true });
  });
});

describe("guests and guessers", { skip }, () => {
  test("a guest looks around on a node of its own when the sysop lets guests in", async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(`${server.url}/login`);
    await press(page, "#guest");
    assert.match(await page.$eval("header .who", (h) => h.textContent), /^Guest on node \d+$/);
    assert.match(await screenText(page), /Guest/);
    await press(page, "#logout");
    await context.close();
    const closed = await startKivweb(board);
    const refused = await fetch(`${closed.url}/guest`, { method: "POST", body: "",
      headers: { "content-type": "application/x-www-form-urlencoded" } });
    assert.equal(refused.status, 403);
    assert.equal(await closed.stop(), 0);
  });

  test("failed logins in a row make the guesser wait", async () => {
    const own = makeBoard();
    const guarded = await startKivweb(own);
    try {
      const statuses = [];
      for (let i = 0; i < 6; ++i) statuses.push((await fetchLogin(guarded.url, "olas", `guess${i}`)).status);
      assert.deepEqual(statuses.slice(0, 4), [401, 401, 401, 401]);
      assert.ok(statuses.slice(4).includes(429), statuses.join(" "));
      // Even the right password waits its turn.
      const right = await fetchLogin(guarded.url, "olas", passwords.olas);
      assert.equal(right.status, 429);
      assert.match(right.body, /Too many failed logins; try again in \d+ seconds/);
    } finally {
      assert.equal(await guarded.stop(), 0);
      fs.rmSync(own.root, { recursive: true, force: true });
    }
  });
});

describe("nodes", { skip }, () => {
  test("two callers get different nodes and different generated files", async () => {
    const a = await fetchLogin(server.url, "olas", passwords.olas);
    const b = await fetchLogin(server.url, "sysop", passwords.sysop);
    const nodeA = await nodeOf(server.url, a.cookie);
    const nodeB = await nodeOf(server.url, b.cookie);
    assert.ok(nodeA && nodeB && nodeA !== nodeB, `nodes ${nodeA} and ${nodeB}`);
    const file = (n) => path.join(board.board, `kiv${String(n).padStart(5, "0")}.scr`);
    const bytes = (n) => fs.readFileSync(file(n)).toString("latin1");
    assert.ok(bytes(nodeA).includes("olas") && !bytes(nodeA).includes("(user #1014)"));
    assert.ok(bytes(nodeB).includes("1014"));
    for (const s of [a, b]) assert.equal(await fetchLogout(server.url, s.cookie), 303);
  });

  test("two kivweb processes on one database share sessions and never hand out one node twice", async () => {
    const second = await startKivweb(board, ["--nodes", "4"]);
    const first = await startKivweb(board, ["--nodes", "4"]);
    try {
      const one = await fetchLogin(first.url, "olas", passwords.olas);
      assert.equal(one.status, 303);
      // The session made by one process is known to the other.
      assert.equal(await nodeOf(second.url, one.cookie), await nodeOf(first.url, one.cookie));
      // Nine logins at once through both: four nodes, each once, then busy lines.
      const logins = await Promise.all(Array.from({ length: 9 }, (_, i) =>
        fetchLogin(i % 2 ? first.url : second.url, i % 3 ? "olas" : "sysop",
          i % 3 ? passwords.olas : passwords.sysop)));
      const made = logins.filter((l) => l.status === 303);
      assert.equal(made.length, 3, logins.map((l) => l.status).join(" "));
      assert.ok(logins.filter((l) => l.status === 503).every((l) => /All lines busy/.test(l.body)));
      const nodes = await Promise.all([one, ...made].map((l) => nodeOf(second.url, l.cookie)));
      assert.deepEqual([...nodes].sort(), [1, 2, 3, 4]);
      for (const l of [one, ...made]) assert.equal(await fetchLogout(first.url, l.cookie), 303);
      assert.equal(await nodeOf(first.url, one.cookie), null, "logged out everywhere");
    } finally {
      assert.equal(await first.stop(), 0);
      assert.equal(await second.stop(), 0);
    }
  });
});

describe("plug-ins that fail", { skip }, () => {
  test("a hang or a crash fails that page alone, with a clear page and a log line", async () => {
    // A worker that hangs or crashes when the parameter text asks it to.
    const worker = path.join(board.root, "worker.sh");
    fs.writeFileSync(worker, `#!/bin/sh\ncase "$2" in\n  *HANG*) exec sleep 30 ;;\n` +
      `  *CRASH*) kill -SEGV $$ ;;\n  *SLOW*) sleep 0.5 ;;\n` +
      `  *MESSAGE*) echo "message: Kiv Pro | A note <for> you | 48" ;;\nesac\nexec "${process.env.KIV_BIN}/kivhost" "$@"\n`, { mode: 0o755 });
    const shaky = await startKivweb(board, ["--kivhost", worker, "--worker-timeout", "700"]);
    try {
      const { cookie } = await fetchLogin(shaky.url, "olas", passwords.olas);
      const get = (p) => fetch(`${shaky.url}/screen?p=${encodeURIComponent(p)}`, { headers: { cookie } });
      const hang = await get("WELCOME.SCR HANG=1");
      assert.equal(hang.status, 504);
      assert.match(await hang.text(), /did not finish within 700 ms/);
      const crash = await get("WELCOME.SCR CRASH=1");
      assert.equal(crash.status, 500);
      assert.match(await crash.text(), /the plug-in crashed/);
      const fine = await get("WELCOME.SCR");
      assert.equal(fine.status, 200);
      assert.match(shaky.log(), /crashed/);
      // A message box of the plug-in is a dialog in the page.
      const noted = await (await get("WELCOME.SCR MESSAGE=1")).text();
      assert.match(noted, /<dialog open class="message"><h2>Kiv Pro<\/h2><p>A note &lt;for&gt; you<\/p>/);
      // The sysop sees the failures.
      const sysop = await fetchLogin(shaky.url, "sysop", passwords.sysop);
      const errors = await (await fetch(`${shaky.url}/sysop`, { headers: { cookie: sysop.cookie } })).text();
      assert.match(errors, /WELCOME\.SCR CRASH=1<\/td><td>the plug-in crashed/);
      assert.match(errors, /did not finish within 700 ms/);
      const refused = await fetch(`${shaky.url}/sysop`, { headers: { cookie } });
      assert.equal(refused.status, 403, "the sysop's page is the sysop's alone");
      assert.equal(await fetchLogout(shaky.url, sysop.cookie), 303);
      assert.equal(await fetchLogout(shaky.url, cookie), 303);
      // SIGTERM while a page is being made: that page is still answered.
      const late = await fetchLogin(shaky.url, "olas", passwords.olas);
      const slow = fetch(`${shaky.url}/screen?p=${encodeURIComponent("WELCOME.SCR SLOW=1")}`,
        { headers: { cookie: late.cookie } }).catch((e) => e);
      await new Promise((r) => setTimeout(r, 200));
      const stopped = shaky.stop();
      const answer = await slow;
      assert.equal(answer.status, 200, `the page in flight was answered: ${answer}`);
      assert.equal(await stopped, 0);
      assert.match(shaky.log(), /finishing the requests in flight[\s\S]*stopped/);
    } finally {
      assert.equal(await shaky.stop(), 0);
    }
  });
});
