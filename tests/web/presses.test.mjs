// One press is one answer, in every engine: a held key answers once, a
// double tap or a double click answers one criterion, keys typed ahead are
// all answered, and the end is never lost to a second or a held Enter. Each
// screen is compared with the in-memory console's after the keys a person
// meant.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { afterReading, answers, comparable, engines, expectedScreen, open, press, readScreen, settle, sharedBrowser,
  viewports } from './harness.mjs';

const sleep = (ms) => new Promise((done) => { setTimeout(done, ms); });

async function assertScreen(page, keys, where) {
  assert.deepEqual(comparable(await readScreen(page)), comparable(expectedScreen(keys)), where);
}

// The middle of what `selector` finds, where a finger or a pointer lands.
function middleOf(page, selector) {
  return page.evaluate((selector) => {
    const { x, y, width, height } = document.querySelector(selector).getBoundingClientRect();
    return { x: x + width / 2, y: y + height / 2 };
  }, selector);
}

// Tab until the touch key that sends `key` has the focus.
async function focusKey(page, key) {
  for (let i = 0; i < 5; ++i) {
    if (await page.evaluate((key) => document.activeElement.dataset.key === key, key)) return;
    await page.keyboard.press('Tab');
  }
  assert.fail(`Tab never reached the key for ${key}`);
}

// A key held down: its press, and `repeats` more keydowns as the system's
// auto-repeat sends them; or, with `for` in ms, held that long, repeating
// 30 times a second after the usual half second. In WebKit, whose WebDriver
// sends no repeat, the X server's auto-repeat sends them (holdFor), the
// same half second and 30 a second, for as long as that takes. Fails unless
// the page saw the press and at least one repeat of it.
async function hold(page, key, { repeats, for: ms }) {
  await page.evaluate(() => { window.adqSeen.keys = []; });
  if (page.keyboard.holdFor) {
    await page.keyboard.holdFor(key, ms ?? 500 + 33 * repeats + 16);
  } else {
    const start = Date.now();
    await page.keyboard.down(key);
    if (ms) await sleep(500);
    for (let i = 0; ms ? Date.now() - start < ms : i < repeats; ++i) {
      await page.keyboard.down(key);
      if (ms) await sleep(33);
    }
    await page.keyboard.up(key);
  }
  await settle(page);
  const seen = await page.evaluate((key) => window.adqSeen.keys.filter((seen) => seen.key === key), key);
  assert.ok(seen.length >= 2 && !seen[0].repeat && seen.slice(1).every((seen) => seen.repeat),
    `the page saw "${key}" pressed and repeated: ${JSON.stringify(seen)}`);
}

// Whether the page is the one marked by `mark`: not loaded again.
const marked = (page) => page.evaluate(() => window.adqMark === true);
const mark = (page) => page.evaluate(() => { window.adqMark = true; });

// The page's heading, the title the credits draw, where the result is read from.
const firstLineOf = () => { const rows = expectedScreen([]).rows.map((row) => row.replace(/║/g, '').trim());
  return `${rows[2]} ${rows[3]}`; };
const focusedOn = (page, line) => page.evaluate((line) => document.activeElement.tagName === 'H1' &&
  document.activeElement.textContent === line, line);

const criterion3 = answers(0, 2);
const criterion20 = answers(0, 19);
const ended = answers(0, 20);

for (const shared of engines.map(sharedBrowser)) {
  describe(shared.engine, () => {
    describe('a held key answers once', () => {
      const cases = [
        { name: 'Enter held for a second on the credits', from: [], key: 'Enter', held: { for: 1000 },
          meant: ['Enter'] },
        { name: 'Y held for a second on criterion 3', from: criterion3, key: 'y', held: { for: 1000 }, meant: ['y'] },
        { name: 'Y and four repeats on criterion 3', from: criterion3, key: 'y', held: { repeats: 4 }, meant: ['y'] },
        { name: 'Enter and four repeats on the focused No key', from: criterion3, focus: 'n', key: 'Enter',
          held: { repeats: 4 }, meant: ['n'] },
        { name: 'Space and four repeats on the focused Yes key', from: criterion3, focus: 'y', key: ' ',
          held: { repeats: 4 }, meant: ['y'] },
      ];
      for (const { name, from, focus, key, held, meant } of cases) {
        test(`${name}: one answer, and the next press counts`, async () => {
          const { page, errors } = await open(shared.browser, shared.server.url);
          await press(page, from);
          if (focus) await focusKey(page, focus);
          await hold(page, key, held);
          await assertScreen(page, [...from, ...meant], 'after the hold');
          await press(page, ['n']);
          await assertScreen(page, [...from, ...meant, 'n'], 'after the next press');
          assert.deepEqual(errors, []);
          await page.close();
        });
      }
    });

    describe('a double tap or a double click answers one criterion', () => {
      const doubles = {
        'two taps 60 ms apart': { viewport: viewports['phone upright'], twice: async (page, { x, y }) => {
          await page.touchscreen.tap(x, y);
          await sleep(60);
          await page.touchscreen.tap(x, y);
        } },
        'a double click': { viewport: viewports.laptop,
          twice: (page, { x, y }) => page.mouse.click(x, y, { count: 2, clickCount: 2 }) },
      };
      // Continue becomes No under the finger on the way to criterion 1.
      const places = [{ where: 'Yes on criterion 3', from: criterion3, key: 'y', meant: ['y'] },
        { where: 'Continue on the introduction', from: ['Enter'], key: 'Enter', meant: ['Enter'] }];
      for (const [how, { viewport, twice }] of Object.entries(doubles)) {
        for (const { where, from, key, meant } of places) {
          test(`${how} on ${where}: one answer`, async () => {
            const { page, errors } = await open(shared.browser, shared.server.url, { viewport });
            await press(page, from);
            await afterReading(page);
            await twice(page, await middleOf(page, `[data-key="${key}"]`));
            await settle(page);
            await assertScreen(page, [...from, ...meant]);
            assert.deepEqual(errors, []);
            await page.close();
          });
        }
      }

      test('taps a screen apart, once each is read, and keys typed ahead are each answered', async () => {
        const { page } = await open(shared.browser, shared.server.url, { viewport: viewports['phone upright'] });
        await press(page, criterion3);
        for (const key of ['y', 'n', 'y']) {
          await afterReading(page);
          const { x, y } = await middleOf(page, `[data-key="${key}"]`);
          await page.touchscreen.tap(x, y);
          await settle(page);
        }
        // Typed at once, with no wait for the screens between them.
        for (const key of ['n', 'y', 'y', 'n']) await page.keyboard.press(key);
        await settle(page);
        await assertScreen(page, [...criterion3, 'y', 'n', 'y', 'n', 'y', 'y', 'n']);
        await page.close();
      });
    });

    describe('the end is never lost to one stray Enter', () => {
      test('after Enter on the focused No key ends it, the focus is on the result\'s first line; Enter again ' +
          '150 ms and 2 s later does nothing, and "Start again" by Tab and Enter starts again', async () => {
        const { page, errors } = await open(shared.browser, shared.server.url);
        await press(page, criterion20);
        await focusKey(page, 'n');
        await mark(page);
        await press(page, ['Enter']);
        const endedAt = Date.now();
        assert.equal(await focusedOn(page, firstLineOf(ended)), true, 'the focus after the end');
        for (const after of [150, 2000]) {
          await sleep(endedAt + after - Date.now());
          await press(page, ['Enter']);
          await assertScreen(page, ended, `Enter ${after} ms after the end`);
        }
        assert.equal(await marked(page), true, 'not loaded again');
        assert.equal(await focusedOn(page, firstLineOf(ended)), true, 'the focus after the second Enter');
        await press(page, ['Tab']);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'again');
        await Promise.all([page.waitForNavigation({ timeout: 10000 }), page.keyboard.press('Enter')]);
        await settle(page);
        await assertScreen(page, [], 'started again');
        assert.deepEqual(errors, []);
        await page.close();
      });

      test('Enter held on the focused No key through the end answers criterion 20 alone', async () => {
        const { page, errors } = await open(shared.browser, shared.server.url);
        await press(page, criterion20);
        await focusKey(page, 'n');
        await mark(page);
        await hold(page, 'Enter', { for: 1000 });
        await assertScreen(page, ended);
        assert.equal(await marked(page), true, 'not loaded again');
        assert.equal(await focusedOn(page, firstLineOf(ended)), true, 'the focus after the end');
        assert.deepEqual(errors, []);
        await page.close();
      });

      // At the end the keys give way to "Start again", where they were: the
      // second tap or click of a double on No lands on it.
      const seconds = [
        { how: 'a tap on No, and one on "Start again" 60 ms later', viewport: viewports['phone upright'],
          press: (page, { x, y }) => page.touchscreen.tap(x, y) },
        { how: 'a click on No, and one on "Start again" 60 ms later', viewport: viewports.laptop,
          press: (page, { x, y }) => page.mouse.click(x, y) },
      ];
      for (const { how, viewport, press: pressAt } of seconds) {
        test(`${how}: the end, and nothing more; a press once it is read starts again`, async () => {
          const { page, errors } = await open(shared.browser, shared.server.url, { viewport });
          await press(page, criterion20);
          await mark(page);
          await afterReading(page);
          const first = Date.now();
          await pressAt(page, await middleOf(page, '[data-key="n"]'));
          await settle(page);
          const again = await middleOf(page, '#again');
          await sleep(first + 60 - Date.now());
          await pressAt(page, again);
          // Long enough for a reload to have shown itself.
          await afterReading(page);
          assert.equal(await marked(page), true, 'not loaded again');
          await assertScreen(page, ended);
          await Promise.all([page.waitForNavigation({ timeout: 10000 }), pressAt(page, again)]);
          await settle(page);
          await assertScreen(page, [], 'started again');
          assert.deepEqual(errors, []);
          await page.close();
        });
      }
    });
  });
}
