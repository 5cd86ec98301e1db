// What the browser tests, the benchmark and the screenshot share: the page
// served on 127.0.0.1 by the test itself, Debian's Chromium driven by
// puppeteer-core, and the grid read back cell by cell.
import { execFileSync } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, resolve } from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

export const root = resolve(fileURLToPath(import.meta.url), '../../..');
export const webDir = process.env.ADQ_WEB_DIR || join(root, 'build/web');
export const pageFiles = ['index.html', 'adq.js', 'adq.css'];

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css' };

// Serves `dir` and records every request, so that a test can say which were made.
export async function serve(dir = webDir) {
  const requests = [];
  const server = createServer(async (request, response) => {
    requests.push(request.url);
    const path = new URL(request.url, 'http://x').pathname;
    const name = path === '/' ? 'index.html' : path.slice(1);
    try {
      if (name.includes('..')) throw new Error('outside');
      const body = await readFile(join(dir, name));
      response.writeHead(200, { 'content-type': types[extname(name)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const url = `http://127.0.0.1:${server.address().port}/`;
  return { url, requests, close: () => new Promise((done) => server.close(done)) };
}

export const fileUrl = pathToFileURL(join(webDir, 'index.html')).href;

export function launch() {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // Chromium's sandbox refuses to run as root, and only then is it left out.
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
  });
}

// One browser and one server for the tests of a file, there from its
// first test to its last: `shared.browser`, `shared.server`.
export function sharedBrowser() {
  const shared = {};
  before(async () => {
    [shared.browser, shared.server] = await Promise.all([launch(), serve()]);
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}

// Runs in the page before its own script: what the page did with each
// keydown and contextmenu, seen after the page's own listeners, and every
// policy violation.
function watchPage() {
  window.adqSeen = { keys: [], menus: [], violations: [] };
  window.addEventListener('keydown', (event) => {
    window.adqSeen.keys.push({ key: event.key, prevented: event.defaultPrevented });
  });
  window.addEventListener('contextmenu', (event) => window.adqSeen.menus.push(event.defaultPrevented));
  document.addEventListener('securitypolicyviolation', (event) => {
    window.adqSeen.violations.push(`${event.violatedDirective} ${event.blockedURI}`);
  });
}

// A new tab on `url`, waiting for the first key; `errors` gathers the
// page's uncaught errors and console errors.
export async function open(browser, url, { viewport = { width: 1024, height: 768 } } = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(watchPage);
  await page.goto(url);
  await settle(page);
  return { page, errors };
}

// Until the program waits for a key with none queued, or has ended.
export function settle(page) {
  return page.waitForFunction(
    () => ['waiting', 'ended'].includes(document.getElementById('screen')?.dataset.state),
    { timeout: 10000 });
}

// The grid as the expected screens give it: text, colours and cursor per
// cell, read from the rows' spans.
export function readScreen(page) {
  return page.evaluate(() => {
    const screen = document.getElementById('screen');
    const rows = [], foreground = [], background = [];
    let cursor = { row: 0, column: 0, shown: false };
    [...screen.children].forEach((row, index) => {
      rows.push(row.textContent);
      let fg = '', bg = '';
      for (const span of row.children) {
        const length = span.textContent.length;
        const colour = (prefix) => Number(span.className.match(new RegExp(`\\b${prefix}(\\d+)\\b`))[1]);
        if (span.classList.contains('cursor')) cursor = { row: index + 1, column: fg.length + 1, shown: true };
        fg += colour('f').toString(16).repeat(length);
        bg += colour('b').toString(16).repeat(length);
      }
      foreground.push(fg);
      background.push(bg);
    });
    return { rows, foreground, background, cursor, state: screen.dataset.state };
  });
}

const expectedTool = process.env.ADQ_EXPECTED_SCREENS ||
  join(root, 'build/test/tests/web/adq_expected_screens');

// The screen the in-memory console shows after `keys`, each a character,
// "Enter" or "#" and a PC scan code.
export function expectedScreen(keys) {
  return JSON.parse(execFileSync(expectedTool, keys, { encoding: 'utf8' }));
}

// What a comparison with an expected screen looks at: the cursor only once
// the program has ended, as the page shows none before.
export function comparable(screen) {
  const { rows, foreground, background } = screen;
  const ended = screen.ended ?? screen.state === 'ended';
  return { rows, foreground, background, ended, cursor: ended ? screen.cursor : null };
}

// Presses keys named as puppeteer names them; "Shift+F10" holds Shift.
export async function press(page, keys) {
  for (const key of keys) {
    const parts = key.split('+');
    const main = parts.pop();
    for (const modifier of parts) await page.keyboard.down(modifier);
    await page.keyboard.press(main);
    for (const modifier of parts.reverse()) await page.keyboard.up(modifier);
  }
  await settle(page);
}

// Browser keys as the PC keys the expected screens are given.
const pcKeys = { 'F10': '#68', 'Shift+F10': '#93', 'Control+F10': '#103', 'Alt+F10': '#113' };
export const asPcKeys = (keys) => keys.map((key) => pcKeys[key] ?? key);

// Enter on both opening screens, then `yes` Yes answers and No for the rest
// of `answers`.
export function answers(yes, answers = 20) {
  return ['Enter', 'Enter', ...Array.from({ length: answers }, (_, i) => (i < yes ? 'y' : 'n'))];
}
