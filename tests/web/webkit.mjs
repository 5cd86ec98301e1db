// WebKit for the browser tests: WebKitGTK driven over the W3C WebDriver
// protocol (WebKitWebDriver, which puppeteer cannot drive), on an Xvfb of its
// own, behind the part of puppeteer's Browser and Page the tests use, so that
// the same tests run in it as in Chromium and Firefox.
//
// The browser is tests/web/webkit_browser.py, a WebKitGTK browser as
// MiniBrowser --automation is, which also zooms, turns scripts off and runs a
// script at the start of every document when asked. Where puppeteer's Page
// has more than WebDriver can give, the adapter says what it does instead:
// - setViewport's deviceScaleFactor is WebKit's own zoom, as a reader sets
//   it: a window of width x height CSS pixels of that many device pixels
//   each (devicePixelRatio stays 1 in WebKit, zoomed or not);
// - touch is a mouse: WebKitGTK takes WebDriver's touch pointer as one;
// - a key pressed while already held is not sent again: WebKitWebDriver
//   drops it. A key held as a person holds it, its auto-repeat and all, is
//   keyboard.holdFor(key, ms), which holds it through XTEST on the
//   browser's display, where the X server repeats it;
// - screenshots are the window as the X server shows it, as the browser
//   reads it back: WebDriver's are WebKit's snapshot of the page, which
//   leaves out the focus ring;
// - 'pageerror' and 'console' (errors) are what the page reports to a
//   script run at its start, and 'request' what its Resource Timing lists,
//   read at each evaluate: WebDriver gives no events.
import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';
import { writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { cropPng } from './png.mjs';

const browserScript = join(dirname(fileURLToPath(import.meta.url)), 'webkit_browser.py');
const driverPath = process.env.WEBKIT_WEBDRIVER || '/usr/bin/WebKitWebDriver';

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Waits up to `ms` for `check` to give something, saying what it waited for.
async function until(what, check, ms = 10000) {
  const end = Date.now() + ms;
  for (;;) {
    const got = await check();
    if (got) return got;
    if (Date.now() > end) throw new Error(`Waiting failed: ${ms}ms exceeded, for ${what}`);
    await sleep(20);
  }
}

// Xvfb on a display it chooses, given back on descriptor 3.
async function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '3840x2880x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let said = '';
  xvfb.stderr.on('data', (data) => { said += data; });
  const display = await new Promise((done, fail) => {
    let number = '';
    xvfb.stdio[3].on('data', (data) => {
      number += data;
      if (number.includes('\n')) done(`:${number.trim()}`);
    });
    xvfb.on('exit', (code) => fail(new Error(`Xvfb ended (${code}): ${said}`)));
  });
  // The X server's own auto-repeat, as a desktop's: the first repeat half a
  // second after the press, then 30 a second.
  await promisify(execFile)('xset', ['-display', display, 'r', 'rate', '500', '30']);
  return { xvfb, display };
}

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.on('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

// WebKitWebDriver on a free port, ready for a session; tried again on
// another port should the one found have been taken meanwhile.
async function startDriver(display) {
  for (let tries = 0; ; ++tries) {
    const port = await freePort();
    const driver = spawn(driverPath, [`--port=${port}`, '--host=127.0.0.1'], {
      stdio: ['ignore', 'ignore', 'pipe'],
      // No accessibility bus for the browser to wait for.
      env: { ...process.env, DISPLAY: display, GDK_BACKEND: 'x11', NO_AT_BRIDGE: '1' },
    });
    let said = '';
    driver.stderr.on('data', (data) => { said += data; });
    let ended = false;
    driver.on('exit', () => { ended = true; });
    const url = `http://127.0.0.1:${port}`;
    try {
      await until(`WebKitWebDriver on port ${port}`, async () => {
        if (ended) throw new Error(`WebKitWebDriver ended: ${said}`);
        try {
          return (await (await fetch(`${url}/status`)).json()).value.ready;
        } catch {
          return false;
        }
      });
      return { driver, url };
    } catch (error) {
      driver.kill();
      if (tries === 2) throw error;
    }
  }
}

// A WebDriver command; its value, or an error saying which command failed.
async function send(url, method, path, body) {
  const response = await fetch(url + path, {
    method, headers: { 'content-type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body),
  });
  const { value } = await response.json();
  if (value && value.error) {
    const error = new Error(`WebDriver ${method} ${path}: ${value.error}: ${value.message}`);
    error.webdriver = value.error;
    throw error;
  }
  return value;
}

// Puppeteer's key names as WebDriver's key values.
const keyValues = {
  Enter: '\uE007', Tab: '\uE004', Escape: '\uE00C', Backspace: '\uE003', Delete: '\uE017', ' ': '\uE00D',
  Shift: '\uE008', Control: '\uE009', Alt: '\uE00A', Meta: '\uE03D',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  PageUp: '\uE00E', PageDown: '\uE00F', Home: '\uE011', End: '\uE010',
  ...Object.fromEntries(Array.from({ length: 12 }, (_, i) => [`F${i + 1}`, String.fromCharCode(0xe031 + i)])),
};
const keyValue = (key) => {
  const value = keyValues[key] ?? (key.length === 1 ? key : null);
  if (!value) throw new Error(`no WebDriver key for "${key}"`);
  return value;
};

// Run at the start of every document: what the page reports of its errors,
// kept for the adapter to read.
function watchErrors() {
  const seen = window.adqReported = [];
  window.addEventListener('error', (event) => seen.push(['pageerror', String(event.error ?? event.message)]));
  window.addEventListener('unhandledrejection', (event) => seen.push(['pageerror', String(event.reason)]));
  const error = console.error;
  console.error = function (...args) {
    seen.push(['console', args.map(String).join(' ')]);
    return error.apply(this, args);
  };
}

// What a script run in the page gives back with the page's reports since the
// last: its value, errors reported, and the URLs of requests Resource Timing
// lists (the navigation's own first).
const withReports = `(value) => {
  const reported = window.adqReported ? window.adqReported.splice(0) : [];
  const timing = performance.getEntries().filter((entry) => ['navigation', 'resource'].includes(entry.entryType));
  return { value, reported, requests: timing.map((entry) => entry.name), origin: performance.timeOrigin };
}`;

// Puppeteer's key names as the X keysyms xdotool types.
const keysyms = { Enter: 'Return', ' ': 'space', Tab: 'Tab', Escape: 'Escape' };

class Keyboard {
  constructor(page) {
    this.page = page;
    this.held = new Set();
  }

  async down(key) {
    // WebKitWebDriver drops a second keydown of a held key.
    this.held.add(key);
    await this.page.actions([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: keyValue(key) }] }]);
  }

  async up(key) {
    this.held.delete(key);
    await this.page.actions([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyUp', value: keyValue(key) }] }]);
  }

  // `key` held down for `ms` through XTEST, typed into the page's window
  // (the pointer over it has the X focus), so that the X server sends its
  // repeats as it does for a person's key.
  async holdFor(key, ms) {
    const { x, y, width, height } = await this.page.command('GET', '/window/rect');
    const xdotool = (...args) =>
      promisify(execFile)('xdotool', args, { env: { ...process.env, DISPLAY: this.page.browser.display } });
    await xdotool('mousemove', String(Math.round(x + width / 2)), String(Math.round(y + height / 2)));
    const keysym = keysyms[key] ?? (key.length === 1 ? key : null);
    if (!keysym) throw new Error(`no X keysym for "${key}"`);
    await xdotool('keydown', keysym);
    await new Promise((done) => { setTimeout(done, ms); });
    await xdotool('keyup', keysym);
  }

  async press(key, { delay = 0 } = {}) {
    const value = keyValue(key);
    await this.page.actions([{ type: 'key', id: 'keyboard', actions: [
      { type: 'keyDown', value }, ...(delay ? [{ type: 'pause', duration: delay }] : []), { type: 'keyUp', value }] }]);
  }
}

// Pointer actions at a place in CSS pixels. WebKitGTK takes WebDriver's
// pointer coordinates in device pixels of the unzoomed view, so they are
// given zoomed.
function pointerAt(page, x, y, { pointerType = 'mouse', button = 0, clickCount = 1, delay = 0 } = {}) {
  const press = [{ type: 'pointerDown', button }, ...(delay ? [{ type: 'pause', duration: delay }] : []),
    { type: 'pointerUp', button }];
  const actions = [{ type: 'pointerMove', x: Math.round(x * page.zoom), y: Math.round(y * page.zoom) }];
  for (let i = 0; i < clickCount; ++i) actions.push(...press);
  return page.actions([{ type: 'pointer', id: pointerType, parameters: { pointerType }, actions }]);
}

const buttons = { left: 0, middle: 1, right: 2 };

class Page {
  constructor(browser, handle) {
    this.browser = browser;
    this.handle = handle;
    this.zoom = 1;
    this.listeners = { pageerror: [], console: [], request: [] };
    this.requested = new Set();
    this.origin = null;
    this.keyboard = new Keyboard(this);
    this.mouse = {
      click: (x, y, options = {}) => pointerAt(this, x, y, { ...options, button: buttons[options.button ?? 'left'] }),
    };
    this.touchscreen = { tap: (x, y) => pointerAt(this, x, y, { pointerType: 'touch' }) };
  }

  command(method, path, body) { return this.browser.command(this.handle, method, path, body); }

  actions(actions) { return this.command('POST', '/actions', { actions }); }

  on(event, listener) {
    this.listeners[event].push(listener);
    return this;
  }

  // Runs `source` (a function's text, given `args`) in the page and passes
  // on what the page has reported meanwhile.
  async run(source, args = []) {
    const result = await this.command('POST', '/execute/sync', {
      script: `return Promise.resolve((${source}).apply(null, arguments)).then(${withReports});`, args });
    this.report(result);
    return result.value;
  }

  report({ reported = [], requests = [], origin }) {
    this.origin = origin;
    for (const [kind, text] of reported) {
      for (const listener of this.listeners[kind]) {
        listener(kind === 'console' ? { type: () => 'error', text: () => text } : new Error(text));
      }
    }
    for (const url of requests) {
      if (this.requested.has(url)) continue;
      this.requested.add(url);
      for (const listener of this.listeners.request) listener({ url: () => url });
    }
  }

  evaluate(fn, ...args) {
    // A script's text runs as it is, as the body of a function.
    if (typeof fn === 'string') return this.run(`async function () { ${fn}\n}`);
    return this.run(String(fn), args);
  }

  $eval(selector, fn, ...args) {
    return this.run(`(selector, ...args) => (${fn})(document.querySelector(selector), ...args)`, [selector, ...args]);
  }

  async waitForFunction(fn, { timeout = 30000 } = {}, ...args) {
    return until(String(fn), async () => {
      try {
        return await this.run(String(fn), args);
      } catch (error) {
        // Between two documents there is none to run in.
        if (error.webdriver) return false;
        throw error;
      }
    }, timeout);
  }

  // A message to the browser (webkit_browser.py), answered once done.
  tell(message) {
    return this.run('(message) => window.webkit.messageHandlers.adqBrowser.postMessage(message)', [message]);
  }

  evaluateOnNewDocument(fn, ...args) {
    return this.tell(`prelude (${fn}).apply(null, ${JSON.stringify(args)});`);
  }

  setJavaScriptEnabled(enabled) { return this.tell(`scripts ${enabled ? 'on' : 'off'}`); }

  async setViewport({ width, height, deviceScaleFactor = 1 }) {
    if (deviceScaleFactor !== this.zoom) {
      this.zoom = deviceScaleFactor;
      await this.tell(`zoom ${deviceScaleFactor}`);
    }
    await this.command('POST', '/window/rect',
      { width: Math.round(width * this.zoom), height: Math.round(height * this.zoom) });
    // The page sees the new size once the view has been laid out again.
    await until(`a window of ${width}x${height} CSS px`, async () => {
      const [innerWidth, innerHeight] = await this.run('() => [innerWidth, innerHeight]');
      return Math.abs(innerWidth - width) <= 1 && Math.abs(innerHeight - height) <= 1;
    });
  }

  async goto(url) {
    await this.command('POST', '/url', { url });
    await this.run('() => null');
  }

  async goBack() {
    await this.command('POST', '/back', {});
    await this.run('() => null');
  }

  // Until another document than the last one run in has loaded.
  async waitForNavigation({ timeout = 30000 } = {}) {
    const before = this.origin;
    await until('another document', async () => {
      try {
        const [origin, ready] = await this.run('() => [performance.timeOrigin, document.readyState]');
        return origin !== before && ready === 'complete';
      } catch (error) {
        // Between two documents there is none to run in.
        if (error.webdriver) return false;
        throw error;
      }
    }, timeout);
  }

  // The middle of what `selector` finds, scrolled into view if it is not.
  async center(selector) {
    const place = await this.run((selector) => {
      const element = document.querySelector(selector);
      if (!element) return null;
      let box = element.getBoundingClientRect();
      if (box.top < 0 || box.left < 0 || box.bottom > innerHeight || box.right > innerWidth) {
        element.scrollIntoView({ block: 'center', inline: 'center' });
        box = element.getBoundingClientRect();
      }
      return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    }, [selector]);
    if (!place) throw new Error(`No element found for selector: ${selector}`);
    return place;
  }

  async click(selector, options = {}) {
    const { x, y } = await this.center(selector);
    await this.mouse.click(x, y, options);
  }

  async tap(selector) {
    const { x, y } = await this.center(selector);
    await this.touchscreen.tap(x, y);
  }

  // The window's viewport as the screen shows it, or `clip` of it in CSS
  // pixels; as PNG bytes, or base64 text.
  async screenshot({ clip, encoding = 'binary', path } = {}) {
    // Once what the page last did has been painted to the window.
    await this.run('() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))');
    let png = Buffer.from(await this.tell('screenshot'), 'base64');
    if (clip) {
      const z = this.zoom;
      const x = Math.floor(clip.x * z), y = Math.floor(clip.y * z);
      png = cropPng(png, { x, y, width: Math.ceil((clip.x + clip.width) * z) - x,
        height: Math.ceil((clip.y + clip.height) * z) - y });
    }
    if (path) writeFileSync(path, png);
    return encoding === 'base64' ? png.toString('base64') : png;
  }

  cookies() { return this.command('GET', '/cookie'); }

  async close() {
    await this.browser.closeWindow(this.handle);
  }
}

class Browser {
  constructor({ xvfb, display, driver, url, session, home }) {
    Object.assign(this, { xvfb, display, driver, url, session, home });
    this.current = home;
    this.queue = Promise.resolve();
  }

  // One command at a time, in the window it is for.
  command(handle, method, path, body) {
    const next = this.queue.then(async () => {
      if (handle !== this.current) {
        await send(this.url, 'POST', `/session/${this.session}/window`, { handle });
        this.current = handle;
      }
      return send(this.url, method, `/session/${this.session}${path}`, body);
    });
    this.queue = next.catch(() => {});
    return next;
  }

  async newPage() {
    const { handle } = await this.command(this.home, 'POST', '/window/new', { type: 'window' });
    const page = new Page(this, handle);
    await page.evaluateOnNewDocument(watchErrors);
    return page;
  }

  // The session's last window ends it: the first one, blank, stays open.
  async closeWindow(handle) {
    await this.command(handle, 'DELETE', '/window');
    this.current = null;
  }

  // WebDriver has one set of windows: a context is a set of its pages, closed together.
  async createBrowserContext() {
    const pages = [];
    return {
      newPage: async () => {
        const page = await this.newPage();
        pages.push(page);
        return page;
      },
      close: () => Promise.all(pages.map((page) => page.close())),
    };
  }

  async close() {
    try {
      await send(this.url, 'DELETE', `/session/${this.session}`);
    } finally {
      this.driver.kill();
      this.xvfb.kill();
    }
  }
}

// What is left running when the tests end without closing the browser (a
// failed before hook, an uncaught error) is ended with them.
const started = new Set();
process.on('exit', () => { for (const child of started) child.kill(); });

// WebKit on an Xvfb of its own, its first window blank.
export async function launchWebKit() {
  const { xvfb, display } = await startXvfb();
  started.add(xvfb);
  try {
    const { driver, url } = await startDriver(display);
    started.add(driver);
    try {
      const { sessionId } = await send(url, 'POST', '/session', { capabilities: { alwaysMatch: {
        'webkitgtk:browserOptions': { binary: '/usr/bin/python3', args: [browserScript, '--automation'] } } } });
      const home = await send(url, 'GET', `/session/${sessionId}/window`);
      return new Browser({ xvfb, display, driver, url, session: sessionId, home });
    } catch (error) {
      driver.kill();
      throw error;
    }
  } catch (error) {
    xvfb.kill();
    throw error;
  }
}
