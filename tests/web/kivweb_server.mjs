// A sample board of its own for each test file, and kivweb processes on it
// that the tests start and end themselves.
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

export const bin = process.env.KIV_BIN;
export const passwords = { olas: "olas-sample-pass", sysop: "sysop-sample-pass" };

// The build's sample board with its database made from the seed, two
// screens of the test's own (a chain and a plain screen) and the sample
// callers' passwords.
export function makeBoard() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "kivweb-test-"));
  const board = path.join(root, "board");
  fs.cpSync(process.env.KIV_BOARD, board, { recursive: true });
  fs.cpSync(process.env.KIV_WINDIR_SAMPLE, path.join(root, "windows"), { recursive: true });
  fs.appendFileSync(path.join(root, "windows", "kiv.ini"), `[PATHS]\nCamelot=${board}\n`);
  const db = path.join(board, "board.db");
  fs.rmSync(db, { force: true });
  execFileSync(path.join(bin, "kivdb"), ["seed", "--db", db, path.join(board, "seed.sql")]);
  const sources = {
    "CHAIN.SCR": 'screen 1\ntext font=0,0,16,0 colour=15 rect=20,20,600,40 "^USER.HANDLE^ may chain"\n' +
      'button tag=1 action=1 "PLAIN.SCR"\nbutton tag=2 action=1 "LOGOFF"\n',
    "PLAIN.SCR": 'screen 1\ntext font=0,0,16,0 colour=14 rect=20,20,600,40 "A plain screen"\n' +
      'button tag=1 action=3 "KIVPRO.DLL" "WELCOME.SCR"\n',
  };
  for (const [name, source] of Object.entries(sources)) {
    const text = path.join(root, `${name}.txt`);
    fs.writeFileSync(text, source);
    execFileSync(path.join(bin, "kivscr"), ["build", text, "-o", path.join(board, name)]);
  }
  for (const [user, password] of Object.entries(passwords)) {
    execFileSync(path.join(bin, "kivweb"), ["passwd", user, "--db", db], { input: `${password}\n` });
  }
  return { root, board, db, windir: path.join(root, "windows") };
}

// Starts kivweb on a free port of the loopback address; resolves when it serves.
export function startKivweb(board, extra = []) {
  return new Promise((resolve, reject) => {
    const child = spawn(path.join(bin, "kivweb"),
      ["--board", board.board, "--db", board.db, "--listen", "127.0.0.1:0", ...extra],
      { env: { ...process.env, KIV_WINDIR: board.windir, KIV_NOW: "1996-05-07 16:50" },
        stdio: ["ignore", "ignore", "pipe"] });
    let log = "";
    child.stderr.on("data", (chunk) => {
      log += chunk;
      const served = log.match(/on http:\/\/127\.0\.0\.1:(\d+)\//);
      if (served && !child.url) {
        child.url = `http://127.0.0.1:${served[1]}`;
        resolve(child);
      }
    });
    child.log = () => log;
    child.on("exit", (code) => {
      child.exitCode_ = code;
      if (!child.url) reject(new Error(`kivweb ended (${code}): ${log}`));
    });
    child.stop = () => new Promise((done) => {
      if (child.exitCode_ !== undefined) return done(child.exitCode_);
      child.on("exit", (code) => done(code));
      child.kill("SIGTERM");
    });
  });
}

// A login through fetch: the session cookie, or the status when refused.
export async function fetchLogin(url, user, password) {
  const response = await fetch(`${url}/login`, {
    method: "POST", redirect: "manual",
    headers: { "content-type": "application/x-www-form-urlencoded" },
    body: new URLSearchParams({ user, password }),
  });
  const cookie = (response.headers.get("set-cookie") || "").split(";")[0];
  return { status: response.status, cookie, body: await response.text() };
}

export async function nodeOf(url, cookie) {
  const response = await fetch(`${url}/screen?p=WELCOME.SCR`, { headers: { cookie } });
  const text = await response.text();
  const found = text.match(/on node (\d+)/);
  return found ? Number(found[1]) : null;
}

// Logs the session out as its page's own form would, with its CSRF token.
export async function fetchLogout(url, cookie) {
  const page = await (await fetch(`${url}/screen?p=WELCOME.SCR`, { headers: { cookie } })).text();
  const csrf = page.match(/name="csrf" value="([0-9a-f]+)"/)?.[1] ?? "";
  const response = await fetch(`${url}/logout`, {
    method: "POST", redirect: "manual", body: new URLSearchParams({ csrf }),
    headers: { cookie, "content-type": "application/x-www-form-urlencoded" } });
  return response.status;
}
