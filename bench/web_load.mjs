// Load on kivweb (a benchmark, not a test): simulated callers page through
// today's callers at once for a while, each through its own guest session,
// and every answer is checked for the page number it was asked for.
//
//   KIV_BIN=build/bin KIV_BOARD=build/board KIV_WINDIR_SAMPLE=build/board-windows \
//     node bench/web_load.mjs [SECONDS] [CALLERS...]      (default: 60 s, 1 50 200)
//
// Prints for each number of callers: pages per second and their ratio to one
// caller's rate, p50 and p99 latency, kivweb's peak memory (VmHWM, the server
// alone: each page's plug-in runs in a worker process of its own) and how many
// answers were wrong or failed.
import fs from "node:fs";
import os from "node:os";
import { makeBoard, startKivweb } from "../tests/web/kivweb_server.mjs";

const seconds = Number(process.argv[2] ?? 60);
const counts = process.argv.length > 3 ? process.argv.slice(3).map(Number) : [1, 50, 200];
const pages = 3;  // TODAY.SCR of the sample day has three pages

async function guest(url) {
  const response = await fetch(`${url}/guest`, { method: "POST", redirect: "manual",
    headers: { "content-type": "application/x-www-form-urlencoded" }, body: "" });
  if (response.status !== 303) throw new Error(`guest login: ${response.status}`);
  return response.headers.get("set-cookie").split(";")[0];
}

function peakMemoryKiB(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, "utf8");
  return Number(status.match(/VmHWM:\s+(\d+)/)[1]);
}

async function run(url, callers) {
  const cookies = [];
  for (let i = 0; i < callers; ++i) cookies.push(await guest(url));
  const latencies = [];
  let wrong = 0, failed = 0;
  const end = Date.now() + seconds * 1000;
  await Promise.all(cookies.map(async (cookie, caller) => {
    for (let k = caller % pages; Date.now() < end; ++k) {
      const page = (k % pages) + 1;
      const started = performance.now();
      try {
        const response = await fetch(
          `${url}/screen?p=${encodeURIComponent(`TODAY.SCR UL=1 TC=${page}`)}`, { headers: { cookie } });
        const body = await response.text();
        latencies.push(performance.now() - started);
        if (response.status !== 200) ++failed;
        else if (!body.includes(`>Page ${page}</text>`)) ++wrong;
      } catch {
        ++failed;
      }
    }
  }));
  for (const cookie of cookies) {
    const page = await (await fetch(`${url}/screen?p=WELCOME.SCR`, { headers: { cookie } })).text();
    const csrf = page.match(/name="csrf" value="([0-9a-f]+)"/)?.[1] ?? "";
    await fetch(`${url}/logout`, { method: "POST", redirect: "manual", body: `csrf=${csrf}`,
      headers: { cookie, "content-type": "application/x-www-form-urlencoded" } });
  }
  latencies.sort((a, b) => a - b);
  const at = (q) => latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))];
  return { callers, pages: latencies.length, rate: latencies.length / seconds,
    p50: at(0.5), p99: at(0.99), wrong, failed };
}

const board = makeBoard();
const server = await startKivweb(board, ["--nodes", String(Math.max(...counts) + 10), "--guest",
  "--threads", "64", "--idle-timeout", "3600"]);
console.log(`kivweb load: ${seconds} s a run, ${os.cpus().length} cores`);
console.log("callers  pages  pages/s  vs one   p50 ms   p99 ms  p99/p50  peak MiB  wrong  failed");
let one = null;
let status = 0;
for (const callers of counts) {
  const result = await run(server.url, callers);
  one ??= result.rate;
  const peak = peakMemoryKiB(server.pid) / 1024;
  console.log([String(callers).padStart(7), String(result.pages).padStart(6),
    result.rate.toFixed(1).padStart(8), (result.rate / one).toFixed(2).padStart(7),
    result.p50.toFixed(1).padStart(8), result.p99.toFixed(1).padStart(8),
    (result.p99 / result.p50).toFixed(1).padStart(8), peak.toFixed(1).padStart(9),
    String(result.wrong).padStart(6), String(result.failed).padStart(7)].join(" "));
  if (result.wrong || result.failed) status = 1;
}
await server.stop();
fs.rmSync(board.root, { recursive: true, force: true });
process.exit(status);
