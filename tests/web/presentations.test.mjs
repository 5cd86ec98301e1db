// The page's two presentations of the one page of cells: the grid where 80
// columns fit at glyphs of at least 16 CSS px, the same screen reflowed as
// text everywhere else. Every screen's words at phone and laptop sizes,
// zooming, loading, resizing, a run by touch, and printing.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { afterReading, answers, asPcKeys, comparable, engines, expectedScreen, expectedWords, launch, open, press, readScreen,
  readWords, serve, settle, sharedBrowser, shownPresentation, viewports, webDir } from './harness.mjs';
import { pdfText } from './pdf_text.mjs';
import { decodePng } from './png.mjs';

const shared = sharedBrowser();
// Firefox and WebKit read the words of the two presentations too, zoom, run
// by taps and bring each new screen into view.
const everyEngine = [shared, ...engines.filter((engine) => engine !== 'chromium').map(sharedBrowser)];
// Firefox emulates no phone: its windows are of the same sizes. WebKit's
// device pixels per CSS pixel are its zoom.
const asEngineCan = (shared, { width, height, ...viewport }) =>
  (shared.engine === 'firefox' ? { width, height } : { width, height, ...viewport });

// The in-memory console's screens by the keys typed, each asked for once.
const screens = new Map();
function expectedAfter(keys) {
  const key = keys.join(' ');
  if (!screens.has(key)) screens.set(key, expectedScreen(asPcKeys(keys)));
  return screens.get(key);
}

const run = answers(12);

async function assertWordsOf(page, keys, where) {
  const shown = await readWords(page);
  const expected = expectedWords(expectedAfter(keys));
  assert.deepEqual(shown.words, expected.words, where);
  assert.deepEqual(shown.foreground, expected.foreground, `${where}: colours`);
  assert.deepEqual(shown.background, expected.background, `${where}: backgrounds`);
  return shown;
}

describe('every screen of a whole run', () => {
  const presentations = { 'small phone': 'reflowed', 'phone upright': 'reflowed', 'phone on its side': 'reflowed',
    'laptop': 'grid' };
  const tries = everyEngine.flatMap((shared) => Object.entries(viewports).map(([name, viewport]) =>
    ({ name, viewport: asEngineCan(shared, viewport), shared })));
  for (const { name, viewport, shared, presentation = presentations[name] } of tries) {
    test(`${shared.engine}, ${name}, ${viewport.width}x${viewport.height}: the ${presentation} page's words in order, ` +
        'in their colours, at 16px or more, never scrolling sideways', async () => {
      const { page, errors } = await open(shared.browser, shared.server.url, { viewport });
      assert.equal(await shownPresentation(page), presentation);
      for (let typed = 0; typed <= run.length; ++typed) {
        if (typed) await press(page, [run[typed - 1]]);
        const where = `after ${typed} keys`;
        const shown = await assertWordsOf(page, run.slice(0, typed), where);
        assert.ok(shown.smallestGlyph >= 16, `${where}: text drawn at ${shown.smallestGlyph}px`);
        // A phone's browser zooms out to show a page wider than the window: the
        // window's own width is the measure.
        const width = await page.evaluate(() => document.documentElement.scrollWidth);
        assert.ok(width <= viewport.width, `${where}: ${width}px wide in a window of ${viewport.width}px`);
      }
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

// The browsers' zoom steps to 400%, and a window zoomed: fewer CSS pixels,
// each of more device pixels.
const zoomSteps = [1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4];
const zoomed = (width, height, zoom) =>
  ({ width: Math.round(width / zoom), height: Math.round(height / zoom), deviceScaleFactor: zoom });

// The height in device pixels of the first capital shown (the credits'
// title, yellow on blue), counted in a screenshot of it.
async function capitalHeight(page) {
  const box = await page.evaluate(() => {
    const walker = document.createTreeWalker(document.getElementById('page'), NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const at = node.data.search(/[A-Z]/);
      // Shown, not clipped away for screen readers alone.
      const clipped = (element) => element && (getComputedStyle(element).clipPath !== 'none' || clipped(element.parentElement));
      if (at < 0 || !node.parentElement.checkVisibility() || clipped(node.parentElement)) continue;
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + 1);
      const { x, y, width, height } = range.getBoundingClientRect();
      return { x, y, width, height };
    }
    return null;
  });
  // Once a frame has been painted: the page settles as soon as the program
  // waits, which in WebKit can come before the zoomed window's first paint.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const shot = decodePng(await page.screenshot({ clip: box }));
  let rows = 0;
  for (let y = 0; y < shot.height; ++y) {
    let inked = false;
    for (let x = 0; x < shot.width && !inked; ++x) {
      const [r, g, b] = shot.pixel(x, y);
      inked = r > 160 && g > 160 && b < 140;
    }
    if (inked) ++rows;
  }
  return rows;
}

for (const shared of everyEngine) describe(`${shared.engine}: zoom`, () => {
  test('at 100%, 200% and 400% on a 1366x768 window capitals grow, and from 200% the page is reflowed', async () => {
    const heights = [];
    for (const zoom of [1, 2, 4]) {
      // A browser zoomed in has fewer CSS pixels, each of more device pixels.
      const viewport = { width: Math.round(1366 / zoom), height: Math.round(768 / zoom), deviceScaleFactor: zoom };
      const { page } = await open(shared.browser, shared.server.url, { viewport });
      assert.equal(await shownPresentation(page), zoom === 1 ? 'grid' : 'reflowed', `at ${zoom * 100}%`);
      heights.push(await capitalHeight(page));
      await page.close();
    }
    assert.ok(heights[0] > 0 && heights[0] < heights[1] && heights[1] < heights[2], `capitals ${heights} pixels high`);
  });

  for (const [width, height] of [[1366, 768], [1920, 1080]]) {
    test(`${width}x${height}: from 100% to 400% no step draws capitals smaller, and 200% at least 1.5 times 100%; ` +
        'the grid where the others show it', async (t) => {
      const heights = [], shown = [];
      for (const zoom of zoomSteps) {
        const { page } = await open(shared.browser, shared.server.url, { viewport: zoomed(width, height, zoom) });
        heights.push(await capitalHeight(page));
        shown.push(await shownPresentation(page));
        await page.close();
      }
      const where = zoomSteps.map((zoom, i) => `${Math.round(zoom * 100)}%: ${heights[i]} (${shown[i]})`).join(', ');
      t.diagnostic(`${shared.engine} ${width}x${height}: ${where}`);
      assert.ok(heights[0] > 0, where);
      for (let i = 1; i < zoomSteps.length; ++i) assert.ok(heights[i] >= heights[i - 1], where);
      assert.ok(heights[zoomSteps.indexOf(2)] >= 1.5 * heights[0], where);
      // The grid while 80 columns of 16px glyphs and the keys fit the window's
      // CSS pixels (788x620), reflowed beyond, in every engine alike.
      const expected = zoomSteps.map((zoom) => {
        const { width: w, height: h } = zoomed(width, height, zoom);
        return w >= 788 && h >= 620 ? 'grid' : 'reflowed';
      });
      assert.deepEqual(shown, expected, where);
    });
  }
});

// Each word of the screen shown (those clipped away for screen readers alone
// aside), with its place, its colour, and whether an ancestor's overflow
// cuts it off: each word's box against every clipping box above it.
function shownWords(page) {
  return page.evaluate(() => {
    const words = [];
    const forReadersAlone = (element) =>
      element && (getComputedStyle(element).clipPath !== 'none' || forReadersAlone(element.parentElement));
    const cutOff = (element, word) => {
      for (let up = element.parentElement; up; up = up.parentElement) {
        const style = getComputedStyle(up);
        if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
        const box = up.getBoundingClientRect();
        if (word.left < box.left - 0.5 || word.right > box.right + 0.5 || word.top < box.top - 0.5 ||
            word.bottom > box.bottom + 0.5) return true;
      }
      return false;
    };
    const walker = document.createTreeWalker(document.getElementById('page'), NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const element = node.parentElement;
      if (!element.checkVisibility() || forReadersAlone(element) || element.closest('.box')) continue;
      for (const match of node.data.matchAll(/\S+/g)) {
        const range = document.createRange();
        range.setStart(node, match.index);
        range.setEnd(node, match.index + match[0].length);
        const word = range.getBoundingClientRect();
        words.push({ word: match[0], left: Math.round(word.left), top: Math.round(word.top),
          color: getComputedStyle(element).color, clipped: cutOff(element, word) });
      }
    }
    return { words, pageWidth: document.documentElement.scrollWidth, windowWidth: innerWidth };
  });
}

// The words an ancestor's overflow cuts off.
async function clippedWords(page) {
  const { words, pageWidth, windowWidth } = await shownWords(page);
  const clipped = words.filter((shown) => shown.clipped).map((shown) => shown.word);
  // A page wider than the window hides its right-hand side too.
  if (pageWidth > windowWidth) clipped.push(`${pageWidth}px wide`);
  return clipped;
}

describe('the reader\'s text settings', () => {
  // WCAG 2.2's 1.4.12, as a reader's style sheet would set it.
  const spacing = '* { line-height: 1.5 !important; letter-spacing: 0.12em !important; ' +
    'word-spacing: 0.16em !important; } p { margin-bottom: 2em !important; }';
  const spacedScreens = [{ where: 'a criterion', keys: answers(1, 1) }, { where: 'the result', keys: run }];
  for (const name of ['laptop', 'phone upright']) {
    test(`${name}: with text spacing, no word is clipped and every word shows`, async () => {
      for (const { where, keys } of spacedScreens) {
        const page = await shared.browser.newPage();
        await page.setViewport(viewports[name]);
        // As a reader's own style sheet would, past the page's policy.
        await page.setBypassCSP(true);
        await page.goto(shared.server.url);
        await settle(page);
        await page.addStyleTag({ content: spacing });
        await press(page, keys);
        assert.deepEqual(await clippedWords(page), [], `${name}, ${where}`);
        assert.deepEqual((await readWords(page)).words, expectedWords(expectedAfter(keys)).words, `${name}, ${where}`);
        await page.close();
      }
    });
  }

  test('a minimum font size of 24px is honoured on a laptop\'s window: no text smaller, none clipped', async (t) => {
    const browser = await launch('chromium', { minimumFontSize: 24 });
    t.after(() => browser.close());
    const { page } = await open(browser, shared.server.url, { viewport: viewports.laptop });
    // The credits, then criterion 2.
    for (const keys of [[], answers(1, 1)]) {
      await press(page, keys);
      const shown = await readWords(page);
      assert.ok(shown.smallestGlyph >= 24, `text at ${shown.smallestGlyph}px`);
      assert.deepEqual(await clippedWords(page), []);
    }
    await assertWordsOf(page, answers(1, 1), 'criterion 2');
  });
});

// Each word seen on the screen, with its place and colour.
async function wordPlaces(page) {
  const { words } = await shownWords(page);
  return words.map(({ word, left, top, color }) => ({ word, left, top, color }));
}

describe('loading', () => {
  for (const name of ['phone upright', 'laptop']) {
    test(`${name}: the credits are painted first, and nothing on the page moves as it loads (no layout shift at all)`,
        async (t) => {
      // The script is held back until the page has been painted without it,
      // as on a slow connection: what the style sheet lays out must not move
      // when the script draws the first screen.
      let release;
      const held = new Promise((done) => { release = done; });
      const server = await serve(webDir, { hold: (name) => (name === 'adq.js' ? held : null) });
      t.after(() => server.close());
      const page = await shared.browser.newPage();
      await page.setViewport(viewports[name]);
      await page.evaluateOnNewDocument(() => {
        window.adqShifts = [];
        window.adqObserver = new PerformanceObserver((list) => window.adqShifts.push(...list.getEntries()));
        window.adqObserver.observe({ type: 'layout-shift', buffered: true });
      });
      const loaded = page.goto(server.url);
      await page.waitForFunction(() => performance.getEntriesByType('paint').length > 0, { timeout: 10000 });
      // What was painted before the script ran is the credits screen, each
      // word where and as the script then draws it.
      const painted = await wordPlaces(page);
      assert.deepEqual(painted.map(({ word }) => word), expectedWords(expectedAfter([])).words);
      release();
      await loaded;
      await settle(page);
      assert.deepEqual(await wordPlaces(page), painted);
      // Two frames on, the first page has been laid out and painted. Every
      // shift counts: the browser takes the window's sizing just before the
      // load for input, and would leave out what moved after it.
      const shifts = await page.evaluate(() => new Promise((done) => {
        requestAnimationFrame(() => requestAnimationFrame(() => {
          window.adqShifts.push(...window.adqObserver.takeRecords());
          done(window.adqShifts.map((entry) => entry.value));
        }));
      }));
      // The score a page should stay under is 0.1; this one moves nothing.
      assert.deepEqual(shifts, []);
      await page.close();
    });
  }
});

describe('resizing', () => {
  test('from wide to narrow and back on a criterion keeps the screen; a key typed meanwhile answers it', async () => {
    const { page, errors } = await open(shared.browser, shared.server.url, { viewport: { width: 1366, height: 768 } });
    const keys = answers(1, 2);
    await press(page, keys);
    await page.setViewport({ width: 390, height: 844 });
    assert.equal(await shownPresentation(page), 'reflowed');
    await assertWordsOf(page, keys, 'narrow');
    await page.keyboard.press('y');
    await page.setViewport({ width: 1366, height: 768 });
    await settle(page);
    assert.equal(await shownPresentation(page), 'grid');
    assert.deepEqual(comparable(await readScreen(page)), comparable(expectedAfter([...keys, 'y'])));
    await assertWordsOf(page, [...keys, 'y'], 'wide again');
    await page.setViewport({ width: 844, height: 390 });
    await press(page, ['n']);
    await assertWordsOf(page, [...keys, 'y', 'n'], 'on its side');
    assert.deepEqual(errors, []);
    await page.close();
  });
});

for (const shared of everyEngine) describe(`${shared.engine}: touch`, () => {
  test('on a phone, taps alone take a whole run to its end, where the keys give way to "Start again" ' +
      'and the address stays in view above it', async () => {
    const { page, errors } = await open(shared.browser, shared.server.url,
      { viewport: asEngineCan(shared, viewports['phone upright']) });
    for (const key of run) {
      await afterReading(page);
      await page.tap(`[data-key="${key}"]`);
      await settle(page);
    }
    assert.deepEqual(comparable(await readScreen(page)), comparable(expectedAfter(run)));
    await assertWordsOf(page, run, 'the result');
    const [street] = expectedAfter(run).rows[21].replace(/║/g, '').trim().split(',');
    const end = await page.evaluate((street) => {
      const place = (element) => {
        const { top, bottom } = element.getBoundingClientRect();
        return { top, bottom };
      };
      const address = [...document.querySelectorAll('#reflow p')].find((block) => block.textContent.includes(street));
      return {
        keysShown: document.getElementById('keys').checkVisibility(),
        again: place(document.getElementById('again')),
        below: place(document.getElementById('below')),
        address: address && place(address),
        height: innerHeight,
      };
    }, street);
    assert.equal(end.keysShown, false);
    // "Start again" in view, and the address's last line above the bar it is on.
    assert.ok(end.again.top >= 0 && end.again.bottom <= end.height, JSON.stringify(end));
    assert.ok(end.address && end.address.bottom <= end.below.top, JSON.stringify(end));
    assert.deepEqual(errors, []);
    await page.close();
  });
});

// Where a word first shows in the reflowed page, as the window has it.
function placeOfWord(page, word) {
  return page.evaluate((word) => {
    const walker = document.createTreeWalker(document.getElementById('reflow'), NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const at = node.data.indexOf(word);
      if (at < 0 || node.parentElement.closest('.unseen')) continue;
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + word.length);
      const { top, bottom } = range.getBoundingClientRect();
      return { top, bottom, keysTop: document.getElementById('below').getBoundingClientRect().top };
    }
    return null;
  }, word);
}

for (const shared of everyEngine) describe(`${shared.engine}: a new screen`, () => {
  for (const name of ['small phone', 'phone on its side']) {
    test(`${name}: tapped from the bottom of the last, opens at its top, in view above the keys; ` +
        'an ignored key moves nothing', async () => {
      const { page, errors } = await open(shared.browser, shared.server.url,
        { viewport: asEngineCan(shared, viewports[name]) });
      const toBottom = () => page.evaluate(() => {
        window.scrollTo(0, document.documentElement.scrollHeight);
        return window.scrollY;
      });
      for (const [i, key] of run.entries()) {
        await toBottom();
        await afterReading(page);
        await page.tap(`[data-key="${key}"]`);
        await settle(page);
        const { words } = expectedWords(expectedAfter(run.slice(0, i + 1)));
        // The screen's first word, and on a criterion (after taps 2 to 21) its number.
        const criterion = i >= 1 && i <= 20;
        const number = criterion ? [words.find((word) => /^\d+\.$/.test(word))] : [];
        for (const word of [words[0], ...number]) {
          const place = await placeOfWord(page, word);
          const where = `after ${i + 1} taps, "${word}": ${JSON.stringify(place)}`;
          assert.ok(place && place.top >= 0 && place.bottom <= place.keysTop, where);
        }
        if (i === 5) {
          const scrolled = await toBottom();
          assert.ok(scrolled > 0, 'a criterion taller than the window');
          await press(page, ['a']);
          assert.equal(await page.evaluate(() => window.scrollY), scrolled, 'after an ignored key');
        }
      }
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

// Where the criterion's number and the first word of its statement after it
// are seen (in the grid, or reflowed), where the window ends for them (its
// bottom, or the keys' top where the keys are over the page), and the
// percentage of the window the keys cover.
function criterionPlace(page, number, first) {
  return page.evaluate((number, first) => {
    const grid = document.getElementById('frame').checkVisibility();
    const walker = document.createTreeWalker(document.getElementById(grid ? 'screen' : 'reflow'), NodeFilter.SHOW_TEXT);
    // Where `word` stands alone in `text` from `from` on, or -1.
    const find = (text, word, from) => {
      for (let at = text.indexOf(word, from); at >= 0; at = text.indexOf(word, at + 1)) {
        if (!/\S/.test(text[at - 1] ?? ' ') && !/\S/.test(text[at + word.length] ?? ' ')) return at;
      }
      return -1;
    };
    const box = (node, at, length) => {
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + length);
      const { top, bottom } = range.getBoundingClientRect();
      return { top: Math.round(top), bottom: Math.round(bottom) };
    };
    const places = [];
    for (let node = walker.nextNode(); node && places.length < 2; node = walker.nextNode()) {
      if (node.parentElement.closest('.unseen')) continue;
      let from = 0;
      while (places.length < 2) {
        const word = places.length ? first : number;
        const at = find(node.data, word, from);
        if (at < 0) break;
        places.push(box(node, at, word.length));
        from = at + word.length;
      }
    }
    const keys = document.getElementById('below').getBoundingClientRect();
    const covered = Math.max(0, Math.min(keys.bottom, innerHeight) - Math.max(keys.top, 0)) / innerHeight;
    return { number: places[0], first: places[1], end: Math.round(Math.min(innerHeight, keys.top)),
      keys: Math.round(covered * 100) };
  }, number, first);
}

for (const shared of everyEngine) describe(`${shared.engine}: zoomed in`, () => {
  const windows = [
    ...[[1366, 768], [1920, 1080]].flatMap(([width, height]) => zoomSteps.map((zoom) =>
      ({ name: `${width}x${height} at ${Math.round(zoom * 100)}%`, viewport: zoomed(width, height, zoom) }))),
    { name: 'a phone on its side', viewport: viewports['phone on its side'] },
  ];
  test('at every step to 400% on 1366x768 and 1920x1080, and on a phone on its side, each new criterion arrives ' +
      'with its number and first line in view and not under the keys, typed or tapped from the bottom', async (t) => {
    for (const { name, viewport } of windows) {
      const { page, errors } = await open(shared.browser, shared.server.url, { viewport: asEngineCan(shared, viewport) });
      const seen = [];
      for (const [i, key] of run.entries()) {
        if (i % 2) {
          await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
          await afterReading(page);
          await page.tap(`[data-key="${key}"]`);
          await settle(page);
        } else {
          await press(page, [key]);
        }
        if (i < 1 || i > 20) continue;
        const { words } = expectedWords(expectedAfter(run.slice(0, i + 1)));
        const at = words.findIndex((word) => /^\d+\.$/.test(word));
        const place = await criterionPlace(page, words[at], words[at + 1]);
        const where = `${name}, criterion ${words[at]} ${i % 2 ? 'tapped' : 'typed'}: ${JSON.stringify(place)}`;
        for (const line of [place.number, place.first]) {
          assert.ok(line && line.top >= 0 && line.bottom <= place.end, where);
        }
        // The keys leave the criterion most of the window.
        assert.ok(place.keys <= 20, where);
        seen.push(place);
      }
      const range = (values) => `${Math.min(...values)}-${Math.max(...values)}`;
      t.diagnostic(`${shared.engine}, ${name}: the criteria's numbers ${range(seen.map((place) => place.number.top))} ` +
        `CSS px from the top of a window of ${viewport.height}, the keys over ${range(seen.map((place) => place.keys))}% ` +
        'of it');
      assert.deepEqual(errors, []);
      await page.close();
    }
  });
});

// The result's last two rows as the in-memory console draws them: the
// addressee, and the street under it.
function addressLines() {
  const { rows } = expectedAfter(run);
  return [20, 21].map((row) => rows[row].replace(/║/g, '').trim());
}

describe('printing', () => {
  test('the result prints as its words alone, dark on white, on one A4 or Letter page', async () => {
    const { page } = await open(shared.browser, shared.server.url, { viewport: viewports.laptop });
    await press(page, run);
    const words = expectedWords(expectedAfter(run)).words.join('');
    const [addressee, street] = addressLines();
    for (const format of ['A4', 'Letter']) {
      const { pages } = pdfText(await page.pdf({ format }));
      assert.equal(pages.length, 1, format);
      // Every word in order, and nothing else: no key, no link.
      assert.equal(pages[0].text.replace(/\s+/g, ''), words, format);
      for (const fill of pages[0].fills) assert.ok(Math.max(...fill) <= 0.25, `${format}: text in ${fill}`);
      // The address's two lines, as the program wrote them.
      const at = pages[0].lines.indexOf(addressee);
      assert.ok(at >= 0 && pages[0].lines[at + 1] === street, `${format}: ${JSON.stringify(pages[0].lines)}`);
    }
    await page.close();
  });

  test('reflowed, the address keeps its lines: the street starts a line of its own', async () => {
    const [, street] = addressLines();
    for (const name of ['small phone', 'phone upright']) {
      const { page } = await open(shared.browser, shared.server.url, { viewport: viewports[name] });
      await press(page, run);
      const place = await page.evaluate((street) => {
        const walker = document.createTreeWalker(document.getElementById('reflow'), NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          const at = node.data.indexOf(street);
          // What screen readers alone are told is not laid out as lines.
          if (at < 0 || node.parentElement.closest('.unseen')) continue;
          const range = document.createRange();
          range.setStart(node, at);
          range.setEnd(node, at + 1);
          const block = node.parentElement.closest('p');
          const left = block.getBoundingClientRect().left + parseFloat(getComputedStyle(block).paddingLeft);
          return { left: range.getBoundingClientRect().left, lineStart: left };
        }
        return null;
      }, street.split(' ')[0] + ' ' + street.split(' ')[1]);
      assert.ok(place && Math.abs(place.left - place.lineStart) < 1, `${name}: ${JSON.stringify(place)}`);
      await page.close();
    }
  });
});
