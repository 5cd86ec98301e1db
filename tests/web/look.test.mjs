// What the grid looks like: its structure, the PC's colours, the frame's
// lines painted unbroken, its fit to the window, copying and the screen
// reader's announcements.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { answers, engines, launch, open, press, readScreen, saidWords, sharedBrowser, shownPresentation }
  from './harness.mjs';
import { decodePng } from './png.mjs';

const shared = sharedBrowser();
const everyEngine = [shared, ...engines.filter((engine) => engine !== 'chromium').map(sharedBrowser)];

const vga = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
  '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff'];
const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`;

describe('the grid', () => {
  test('25 rows of exactly 80 characters, in the local monospace fonts', async () => {
    const { page } = await open(shared.browser, shared.server.url);
    const grid = await page.evaluate(() => {
      const screen = document.getElementById('screen');
      return {
        rows: [...screen.children].map((row) => row.textContent.length),
        // Where each row's last cell ends: frame cells and runs of text add up alike.
        ends: new Set([...screen.children].map((row) => row.lastChild.getBoundingClientRect().right)).size,
        font: getComputedStyle(screen).fontFamily,
      };
    });
    assert.deepEqual(grid.rows, Array(25).fill(80));
    assert.equal(grid.ends, 1);
    assert.equal(grid.font, '"DejaVu Sans Mono", Consolas, Menlo, monospace');
    // The font the text is drawn in, as the browser reports it.
    const cdp = await page.createCDPSession();
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    const { root } = await cdp.send('DOM.getDocument');
    const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#screen .row:nth-child(5)' });
    const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
    assert.deepEqual(fonts.map((font) => font.familyName), ['DejaVu Sans Mono']);
    await page.close();
  });

  test('the colour classes are the PC\'s sixteen colours, foreground and background', async () => {
    const { page } = await open(shared.browser, shared.server.url);
    const painted = await page.evaluate(() => {
      const row = document.querySelector('#screen .row');
      const out = [];
      for (let i = 0; i < 16; ++i) {
        const span = row.appendChild(document.createElement('span'));
        span.className = `f${i} b${i}`;
        const style = getComputedStyle(span);
        out.push([style.color, style.backgroundColor]);
        span.remove();
      }
      return out;
    });
    // Backgrounds 8-15 are shown as 0-7, as on a PC with blinking on.
    assert.deepEqual(painted, vga.map((hex, i) => [rgb(hex), rgb(vga[i & 7])]));
    await page.close();
  });

  test('the frame\'s double lines run unbroken across rows and columns', async () => {
    const { page } = await open(shared.browser, shared.server.url, { viewport: { width: 1200, height: 900, deviceScaleFactor: 1 } });
    const box = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    });
    const shot = decodePng(await page.screenshot({ clip: box }));
    const cell = { width: shot.width / 80, height: shot.height / 25 };
    const white = ([r, g, b]) => r > 200 && g > 200 && b > 200;
    // Along each line, some pixel within a pixel of where it runs is white.
    const lineAt = (along, across, vertical) => [-1, 0, 1].some((d) =>
      white(vertical ? shot.pixel(Math.round(across + d), along) : shot.pixel(along, Math.round(across + d))));
    const gaps = [];
    // The grid is 40px rows scaled; a line's middle is 4px either side of
    // the cell's (of its 41px, reaching into the next row, across a row).
    const scale = cell.height / 40;
    const columnMiddle = (n) => (n + 0.5) * cell.width;
    const rowMiddle = (n) => n * cell.height + 20.5 * scale;
    // Both vertical lines of column 1 and of column 80, from row 1's middle to row 25's.
    for (const column of [0, 79]) {
      for (const side of [-4, 4]) {
        for (let y = Math.ceil(rowMiddle(0)) + 4; y < rowMiddle(24) - 4; ++y) {
          if (!lineAt(y, columnMiddle(column) + side * scale, true)) gaps.push(`column ${column + 1} at y ${y}`);
        }
      }
    }
    // Both horizontal lines of row 1, from the corner to where the title starts.
    for (const side of [-4, 4]) {
      for (let x = Math.ceil(columnMiddle(0)) + 4; x < columnMiddle(3); ++x) {
        if (!lineAt(x, rowMiddle(0) + side * scale, false)) gaps.push(`row 1 at x ${x}`);
      }
    }
    assert.deepEqual(gaps.slice(0, 10), []);
    // And the two lines are two: blue between them.
    const between = shot.pixel(Math.round(columnMiddle(0)), Math.round(rowMiddle(12)));
    assert.deepEqual(between, [0, 0, 0xaa]);
    await page.close();
  });

});

// Where the grid is and how large its glyphs are drawn: its text's font size
// through the grid's scale, in CSS pixels.
function gridFit(page) {
  return page.evaluate(() => {
    const screen = document.getElementById('screen');
    const r = screen.getBoundingClientRect();
    const below = document.getElementById('below').getBoundingClientRect();
    return { left: r.left, right: r.right, top: r.top, below: below.bottom,
      scrollWidth: document.documentElement.scrollWidth, scrollHeight: document.documentElement.scrollHeight,
      glyph: parseFloat(getComputedStyle(screen).fontSize) * r.width / screen.offsetWidth };
  });
}

for (const shared of everyEngine) describe(`${shared.engine}: the grid's size`, () => {
  test('where the grid shows, it is drawn at the page\'s font size, 16px, whatever the window, inside it and centred',
      async (t) => {
        for (const viewport of [{ width: 1366, height: 768 }, { width: 800, height: 1000 }, { width: 1920, height: 1080 },
          { width: 2560, height: 1440 }]) {
          const { page } = await open(shared.browser, shared.server.url, { viewport });
          const fit = await gridFit(page);
          const where = `${viewport.width}x${viewport.height}: ${JSON.stringify(fit)}`;
          t.diagnostic(`${shared.engine}, ${where}`);
          assert.ok(fit.left >= 8 && fit.right <= viewport.width - 8 && fit.top >= 8 && fit.below <= viewport.height, where);
          assert.ok(fit.scrollWidth <= viewport.width && fit.scrollHeight <= viewport.height, where);
          assert.ok(Math.abs(fit.left - (viewport.width - fit.right)) <= 1, where);
          assert.ok(Math.abs(fit.glyph - 16) < 0.1, where);
          await page.close();
        }
      });
});

test('a reader\'s font size of 20px draws the grid at 20px where it fits at that size, and reflows the page ' +
    'where only the 16px grid would fit', async (t) => {
  const browser = await launch('chromium', { defaultFontSize: 20 });
  t.after(() => browser.close());
  // 80 columns of 20px glyphs and the keys take 985x775 CSS px.
  const { page } = await open(browser, shared.server.url, { viewport: { width: 1920, height: 1080 } });
  const fit = await gridFit(page);
  assert.equal(await shownPresentation(page), 'grid');
  assert.ok(Math.abs(fit.glyph - 20) < 0.1 && fit.below <= 1080 && fit.scrollWidth <= 1920, JSON.stringify(fit));
  // Made smaller, the page is reflowed once the media query at 20px says so.
  await page.setViewport({ width: 1366, height: 768 });
  await page.waitForFunction(() => document.getElementById('reflow').checkVisibility() &&
    !document.getElementById('frame').checkVisibility(), { timeout: 2000 });
  await page.close();
  // And so it is when it opens there.
  const again = await open(browser, shared.server.url, { viewport: { width: 1366, height: 768 } });
  assert.equal(await shownPresentation(again.page), 'reflowed');
  await again.page.close();
});

describe('text', () => {
  test('copying the grid gives its text, frame characters and all', async () => {
    const { page } = await open(shared.browser, shared.server.url);
    const copied = await page.evaluate(() => {
      const range = document.createRange();
      range.selectNodeContents(document.getElementById('screen'));
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      return getSelection().toString();
    });
    const { rows } = await readScreen(page);
    assert.deepEqual(copied.split('\n').filter(Boolean).slice(0, 2), rows.slice(0, 2));
    assert.match(copied, /^╔═+╗$/m);
    await page.close();
  });

  test('each new screen is announced politely, the next criterion by its own lines', async () => {
    const { page } = await open(shared.browser, shared.server.url);
    // One polite region says the changes; the page itself is no live region.
    assert.deepEqual(await page.$$eval('[aria-live]', (regions) => regions.map((region) =>
      [region.id, region.getAttribute('aria-live')])), [['spoken', 'polite']]);
    // Said as words: the frame unsaid, runs of blanks as one.
    const words = (text) => text.replace(/[═║╔╗╚╝\s]+/g, ' ').trim();
    const said = async () => (await saidWords(page)).join(' ');
    // The page as it loads is the browser's to read, and is kept as built
    // for it to read on undisturbed.
    assert.equal(await said(), '');
    assert.equal(await page.evaluate(() => window.adqSeen.removedBlocks), 0);
    await press(page, ['Enter']);
    const { rows } = await readScreen(page);
    const introduction = await said();
    assert.ok(introduction.includes(words(rows[4])), introduction);
    assert.ok(!/[═║╔╗╚╝]/.test(introduction));
    await press(page, ['Enter', 'n']);
    const criterion2 = (await readScreen(page)).rows;
    const next = await said();
    assert.ok(next.includes(words(criterion2[9])), next);
    // The heading and the prompts stay as they were, and are not said again.
    assert.ok(!next.includes(words(criterion2[19])), next);
    await page.close();
  });
});
