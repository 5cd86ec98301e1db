// What the browser tests, the benchmark and the screenshot share: the page
// served on 127.0.0.1 by the test itself, Debian's Chromium (and Firefox, over
// WebDriver BiDi) driven by puppeteer-core, the grid read back cell by cell,
// and the words a reader meets in whichever presentation is shown.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, resolve } from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';
import { launchWebKit } from './webkit.mjs';

export const root = resolve(fileURLToPath(import.meta.url), '../../..');
export const webDir = process.env.ADQ_WEB_DIR || join(root, 'build/web');
export const pageFiles = ['index.html', 'adq.js', 'adq.css'];

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css' };

// Serves `dir` and records every request, so that a test can say which were
// made. `hold(name)`, when given, is awaited before a file is sent.
export async function serve(dir = webDir, { hold } = {}) {
  const requests = [];
  const server = createServer(async (request, response) => {
    requests.push(request.url);
    const path = new URL(request.url, 'http://x').pathname;
    const name = path === '/' ? 'index.html' : path.slice(1);
    if (hold) await hold(name);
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
  // Closing drops the connections a browser keeps open, which would hold it up.
  return { url, requests, close: () => new Promise((done) => { server.close(done); server.closeAllConnections(); }) };
}

export const fileUrl = pathToFileURL(join(webDir, 'index.html')).href;

// The engines the tests run in: Chromium, and Firefox and WebKit for what a
// reader meets (whole runs by keys and taps, both presentations, zoom, axe-core,
// no scripts, privacy). ADQ_WEB_ENGINES=chromium leaves the others out.
export const engines = (process.env.ADQ_WEB_ENGINES || 'chromium,firefox,webkit').split(',').filter(Boolean);

// `minimumFontSize` and `defaultFontSize`, in CSS px, are the reader's
// settings of those names (Chromium's, through a profile of its own).
export function launch(engine = 'chromium', { minimumFontSize, defaultFontSize } = {}) {
  if (engine === 'webkit') return launchWebKit();
  if (engine === 'firefox') {
    // Firefox runs as root as it is.
    return puppeteer.launch({
      browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr', headless: true });
  }
  let userDataDir;
  if (minimumFontSize || defaultFontSize) {
    userDataDir = mkdtempSync(join(tmpdir(), 'adq-profile-'));
    mkdirSync(join(userDataDir, 'Default'));
    writeFileSync(join(userDataDir, 'Default/Preferences'), JSON.stringify({ webkit: { webprefs: {
      ...(minimumFontSize && { minimum_font_size: minimumFontSize }),
      ...(defaultFontSize && { default_font_size: defaultFontSize }) } } }));
  }
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir,
    // Chromium's sandbox refuses to run as root, and only then is it left out.
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
  });
}

// One browser and one server for the tests of a file (or of the suite it is
// called in), there from its first test to its last: `shared.browser`,
// `shared.server`, `shared.engine`.
export function sharedBrowser(engine = 'chromium') {
  const shared = { engine };
  before(async () => {
    [shared.browser, shared.server] = await Promise.all([launch(engine), serve()]);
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
  window.adqSeen = { keys: [], menus: [], violations: [], said: [], changedAt: 0, removedBlocks: 0 };
  // When anything on the page last changed, by the page's clock: what a
  // reader sees changes with it.
  new MutationObserver(() => { window.adqSeen.changedAt = performance.now(); })
    .observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
  window.addEventListener('keydown', (event) => {
    window.adqSeen.keys.push({ key: event.key, prevented: event.defaultPrevented, repeat: event.repeat });
  });
  // What live regions were given to say since the last key: the text of what
  // was added to them, but for what is hidden from assistive technology.
  window.addEventListener('keydown', () => { window.adqSeen.said = []; }, true);
  const spoken = (node) => {
    if (node.nodeType === Node.TEXT_NODE) return node.data;
    if (node.nodeType !== Node.ELEMENT_NODE || node.getAttribute('aria-hidden') === 'true') return '';
    return [...node.childNodes].map(spoken).join(' ');
  };
  const observer = new MutationObserver((records) => {
    const changed = new Set();
    for (const record of records) {
      if (record.target.id === 'reflow') window.adqSeen.removedBlocks += record.removedNodes.length;
      if (!record.target.closest?.('[aria-live]') && !record.target.parentElement?.closest('[aria-live]')) continue;
      // A text changed in place is said as it stands once the page's step is
      // done, once however often it changed in the step.
      if (record.type === 'characterData' && !changed.has(record.target)) {
        changed.add(record.target);
        window.adqSeen.said.push(record.target.data);
      }
      for (const node of record.addedNodes) window.adqSeen.said.push(spoken(node));
    }
  });
  // What the page is built with is read, not said: from the end of parsing.
  document.addEventListener('readystatechange',
    () => observer.observe(document, { subtree: true, childList: true, characterData: true }), { once: true });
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
        const color = (prefix) => Number(span.className.match(new RegExp(`\\b${prefix}(\\d+)\\b`))[1]);
        if (span.classList.contains('cursor')) cursor = { row: index + 1, column: fg.length + 1, shown: true };
        fg += color('f').toString(16).repeat(length);
        bg += color('b').toString(16).repeat(length);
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

// How long a screen is in view before a tap or click on it counts, in ms:
// sooner, it is the second tap of a double tap, or the second click of a
// double click (docs/web.md).
export const readingTime = 500;

// Until the page has stood unchanged for `readingTime`, as a person reads a
// screen before tapping.
export function afterReading(page) {
  return page.waitForFunction((wait) => performance.now() - window.adqSeen.changedAt >= wait, { timeout: 10000 },
    readingTime);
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

// The windows the presentations are tried at: a small phone, a phone held
// upright (touch, three device pixels to the CSS pixel) and on its side, and
// a laptop's window, where the grid fits.
export const viewports = {
  'small phone': { width: 320, height: 640, isMobile: true, hasTouch: true },
  'phone upright': { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 },
  'phone on its side': { width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 3 },
  'laptop': { width: 1366, height: 768 },
};

// The words live regions were given since the last key.
export async function saidWords(page) {
  return (await page.evaluate(() => window.adqSeen.said.join(' '))).split(/\s+/).filter(Boolean);
}

// Which presentation shows: "grid", "reflowed", or "none".
export function shownPresentation(page) {
  return page.evaluate(() => {
    const shown = (id) => document.getElementById(id).checkVisibility();
    return shown('frame') ? 'grid' : shown('reflow') ? 'reflowed' : 'none';
  });
}

export const vga = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
  '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff'];
export const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`;

// The words a reader sees on the screen, in order: the text of the shown
// presentation that is rendered and not clipped away for screen readers
// alone, the frame aside, a block's edge ending a word. Each word comes with its characters'
// colours as PC colour digits ("?" for any other colour), foreground and
// background, and the smallest glyph any text on the page is drawn at (its
// font size through any transform, in CSS pixels).
export function readWords(page) {
  return page.evaluate((palette) => {
    const digit = (color) => {
      const index = palette.indexOf(color);
      return index < 0 ? '?' : index.toString(16);
    };
    // Clipped away, for screen readers alone.
    const visuallyHidden = (element) => {
      for (; element; element = element.parentElement) {
        if (getComputedStyle(element).clipPath !== 'none') return true;
      }
      return false;
    };
    const out = { words: [], foreground: [], background: [], smallestGlyph: Infinity };
    let word = '', fg = '', bg = '', block = null;
    const end = () => {
      if (word) { out.words.push(word); out.foreground.push(fg); out.background.push(bg); }
      word = fg = bg = '';
    };
    const blockOf = (element) => {
      while (['inline', 'inline-block'].includes(getComputedStyle(element).display)) element = element.parentElement;
      return element;
    };
    // The background a text is seen on: the nearest one painted.
    const backgroundOf = (element) => {
      for (; element; element = element.parentElement) {
        const color = getComputedStyle(element).backgroundColor;
        if (color !== 'rgba(0, 0, 0, 0)') return color;
      }
      return 'none';
    };
    const screen = document.getElementById('page');
    const walker = document.createTreeWalker(screen, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const element = node.parentElement;
      // The frame's cells are lines, not text.
      if (!element.checkVisibility({ visibilityProperty: true }) || visuallyHidden(element) ||
          element.closest('.box')) continue;
      if (blockOf(element) !== block) { end(); block = blockOf(element); }
      const style = getComputedStyle(element);
      const color = digit(style.color), background = digit(backgroundOf(element));
      for (const c of node.data) {
        if (/\s/.test(c)) { end(); continue; }
        word += c; fg += color; bg += background;
      }
    }
    end();
    // Every text shown, the keys and link included.
    const all = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = all.nextNode(); node; node = all.nextNode()) {
      const element = node.parentElement;
      if (!/\S/.test(node.data) || !element.checkVisibility({ visibilityProperty: true }) ||
          visuallyHidden(element)) continue;
      // Through every transform on the way up.
      let scale = 1;
      for (let up = element; up; up = up.parentElement) {
        const transform = getComputedStyle(up).transform;
        if (transform !== 'none') scale *= Math.hypot(new DOMMatrix(transform).a, new DOMMatrix(transform).b);
      }
      out.smallestGlyph = Math.min(out.smallestGlyph, parseFloat(getComputedStyle(element).fontSize) * scale);
    }
    return out;
  }, vga.map(rgb));
}

const frameCharacters = /[═║╔╗╚╝]/g;

// The same from an expected screen: its rows (`from` to `to`) read one after
// another, without the frame and blanks.
export function expectedWords(screen, { from = 1, to = screen.rows.length } = {}) {
  const out = { words: [], foreground: [], background: [] };
  screen.rows.forEach((row, r) => {
    if (r + 1 < from || r + 1 > to) return;
    const text = row.replace(frameCharacters, ' ');
    for (const match of text.matchAll(/\S+/g)) {
      // Rows of box characters and ASCII: one UTF-16 unit per cell.
      const from = match.index, to = match.index + match[0].length;
      out.words.push(match[0]);
      out.foreground.push(screen.foreground[r].slice(from, to));
      out.background.push(screen.background[r].slice(from, to));
    }
  });
  return out;
}
