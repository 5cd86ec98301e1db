// Whole runs and the abort key in real browsers, Chromium and Firefox,
// compared cell by cell with the in-memory console given the same keys; the
// other keys, the touch keys and coming back in Chromium.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { afterReading, answers, asPcKeys, comparable, engines, expectedScreen, fileUrl, open, press, readScreen,
  settle, sharedBrowser } from './harness.mjs';

const shared = sharedBrowser('chromium');
const everyEngine = [shared, ...engines.filter((engine) => engine !== 'chromium').map(sharedBrowser)];

async function assertScreen(page, keys) {
  assert.deepEqual(comparable(await readScreen(page)), comparable(expectedScreen(asPcKeys(keys))));
}

for (const shared of everyEngine) {
  describe(shared.engine, () => {
    describe('whole runs', () => {
      for (const { yes, verdict } of [{ yes: 12, verdict: 'DO' }, { yes: 11, verdict: 'NOT' }]) {
        test(`${yes} Yes answers give "${verdict}"`, async () => {
          const { page, errors } = await open(shared.browser, shared.server.url);
          const keys = answers(yes);
          await press(page, keys);
          const screen = await readScreen(page);
          assert.equal(screen.state, 'ended');
          assert.match(screen.rows[7], new RegExp(`you (do )?${verdict}\\b`));
          await assertScreen(page, keys);
          assert.deepEqual(screen.cursor, { row: 24, column: 1, shown: true });
          assert.deepEqual(errors, []);
          await page.close();
        });
      }

      test('opened from disk, a run works the same', async () => {
        const { page, errors } = await open(shared.browser, fileUrl);
        const keys = answers(12);
        await press(page, keys);
        await assertScreen(page, keys);
        assert.deepEqual(errors, []);
        await page.close();
      });
    });

    describe('F10', () => {
      const places = [{ where: 'the credits screen', keys: [] }, { where: 'criterion 4', keys: answers(0, 3) }];
      for (const { where, keys } of places) {
        for (const abort of ['F10', 'Shift+F10', 'Control+F10', 'Alt+F10']) {
          test(`${abort} on ${where} ends with the page standing`, async () => {
            const { page, errors } = await open(shared.browser, shared.server.url);
            await press(page, keys);
            const before = await readScreen(page);
            await press(page, [abort]);
            const ended = await readScreen(page);
            assert.equal(ended.state, 'ended');
            assert.deepEqual(ended.rows, before.rows);
            assert.deepEqual(ended.cursor, { row: 24, column: 1, shown: true });
            await assertScreen(page, [...keys, abort]);
            const seen = await page.evaluate(() => window.adqSeen.keys.filter((key) => key.key === 'F10'));
            assert.deepEqual(seen, [{ key: 'F10', prevented: true, repeat: false }]);
            // The page stays as it is: later keys change nothing.
            await press(page, ['y', 'Enter']);
            assert.deepEqual(await readScreen(page), ended);
            assert.deepEqual(errors, []);
            await page.close();
          });
        }
      }
    });
  });
}

describe('keys', () => {
  // None of these answers; each reaches the program as some key or none.
  const ignored = ['a', 'Z', '5', ' ', 'Escape', 'Tab', 'Backspace', 'ArrowUp', 'PageDown', 'Home', 'F1', 'F5',
    'Shift+F1', 'Control+c', 'Alt+y', 'Control+y', 'Shift+Tab', 'Delete'];
  for (const { where, keys } of [{ where: 'the credits screen', keys: [] }, { where: 'criterion 2', keys: answers(1, 1) }]) {
    test(`ignored keys on ${where} change nothing`, async () => {
      const { page, errors } = await open(shared.browser, shared.server.url);
      await press(page, keys);
      const before = await readScreen(page);
      for (const key of ignored) {
        await press(page, [key]);
        assert.deepEqual(await readScreen(page), before, `after ${key}`);
      }
      // And the next answer still counts.
      await press(page, ['y']);
      await assertScreen(page, [...keys, 'y']);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  test('22 keys typed at once are answered in order', async () => {
    const { page } = await open(shared.browser, shared.server.url);
    // Y on the opening screens counts for nothing, so the count tells the
    // order: 11 Yes as typed, 13 if the keys were taken the other way round.
    const keys = ['Y', 'y', ...answers(11).slice(2)].map((key, i) => (i === 5 ? 'Y' : i === 20 ? 'N' : key));
    // All in one task, before the program can take any of them.
    await page.evaluate((keys) => {
      for (const key of keys) document.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
    }, keys);
    await settle(page);
    await assertScreen(page, keys);
    assert.match((await readScreen(page)).rows[7], /total of 11\b.*\bNOT\b/);
    await page.close();
  });

  test('the context menu is kept off the page', async () => {
    const { page } = await open(shared.browser, shared.server.url);
    await page.click('#screen', { button: 'right' });
    assert.deepEqual(await page.evaluate(() => window.adqSeen.menus), [true]);
    await page.close();
  });
});

describe('waiting', () => {
  test('the page\'s script sets no timer, asks for no frame and starts no worker', async () => {
    const page = await shared.browser.newPage();
    await page.evaluateOnNewDocument(() => {
      window.adqScheduled = [];
      const fromPage = () => new Error().stack.includes('/adq.js');
      for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame', 'requestIdleCallback']) {
        const original = window[name];
        window[name] = function (...args) {
          if (fromPage()) window.adqScheduled.push(name);
          return original.apply(this, args);
        };
      }
      window.Worker = new Proxy(window.Worker, {
        construct(target, args) {
          window.adqScheduled.push('Worker');
          return new target(...args);
        },
      });
    });
    await page.goto(shared.server.url);
    await settle(page);
    await press(page, answers(3, 5));
    await page.keyboard.press('F10');
    await settle(page);
    assert.deepEqual(await page.evaluate(() => window.adqScheduled), []);
    await page.close();
  });
});

for (const shared of everyEngine) describe(`${shared.engine}: touch keys`, () => {
  test('the keys do a whole run by taps and clicks without taking the focus', async () => {
    // Firefox and WebKit emulate no phone: a window of its size.
    const phone = { width: 390, height: 844, deviceScaleFactor: 2 };
    const { page, errors } = await open(shared.browser, shared.server.url,
      { viewport: shared.engine === 'chromium' ? { ...phone, isMobile: true, hasTouch: true } : phone });
    const keys = answers(12);
    for (const [i, key] of keys.entries()) {
      // Taps and clicks alike, each screen read first.
      const button = `[data-key="${key}"]`;
      await afterReading(page);
      if (i % 2) await page.tap(button); else await page.click(button);
      await settle(page);
      // Until the end, which takes it to the result.
      assert.equal(await page.evaluate(() => document.activeElement === document.body), i < keys.length - 1);
    }
    await assertScreen(page, keys);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('the F10 key ends the program, and Enter afterwards is no click', async () => {
    const { page } = await open(shared.browser, shared.server.url);
    await press(page, answers(0, 1));
    await afterReading(page);
    await page.click('[data-key="F10"]');
    await settle(page);
    await press(page, ['Enter']);
    await assertScreen(page, [...answers(0, 1), 'F10']);
    await page.close();
  });
});

// What Tab has reached: its visible text, and how many pixels around it
// change when it loses the focus (its focus ring, as painted).
async function focused(page) {
  const found = await page.evaluate(() => {
    const element = document.activeElement;
    const { x, y, width, height } = element.getBoundingClientRect();
    return { text: element.innerText.replace(/\s+/g, ' ').trim(), box: { x: x - 6, y: y - 6, width: width + 12, height: height + 12 } };
  });
  const shot = async () => page.screenshot({ clip: found.box, encoding: 'base64' });
  const withFocus = await shot();
  await page.evaluate(() => { window.adqFocused = document.activeElement; document.activeElement.blur(); });
  const without = await shot();
  await page.evaluate(() => window.adqFocused.focus({ focusVisible: true }));
  return { text: found.text, ringShown: withFocus !== without };
}

for (const shared of everyEngine) {
  describe(`${shared.engine}: the keyboard on the page's controls`, () => {
    test('Tab reaches each key with a ring shown, and Tab with Enter or Space on them does a run, each press once',
        async () => {
          const { page, errors } = await open(shared.browser, shared.server.url);
          // The credits: Yes does nothing there and is passed over.
          await page.keyboard.press('Tab');
          assert.deepEqual(await focused(page), { text: 'Continue Enter', ringShown: true });
          await press(page, ['Enter', 'Enter']);
          // Criterion 1: the key that had the focus is No now, and keeps it.
          assert.deepEqual(await focused(page), { text: 'No N or Enter', ringShown: true });
          await press(page, ['Shift+Tab']);
          assert.deepEqual(await focused(page), { text: 'Yes Y', ringShown: true });
          for (let i = 0; i < 12; ++i) await press(page, [i % 2 ? ' ' : 'Enter']);
          await press(page, ['Tab']);
          for (let i = 0; i < 8; ++i) await press(page, [i % 2 ? ' ' : 'Enter']);
          await assertScreen(page, answers(12));
          // The keys are gone at the end. The focus is on the page's heading,
          // the title, where the result is read from, and Tab goes on to
          // "Start again".
          const rows = expectedScreen([]).rows.map((row) => row.replace(/║/g, '').trim());
          assert.equal(await page.evaluate((title) => document.activeElement.tagName === 'H1' &&
            document.activeElement.textContent === title, `${rows[2]} ${rows[3]}`), true);
          await press(page, ['Tab']);
          assert.deepEqual(await focused(page), { text: 'Start again', ringShown: true });
          assert.deepEqual(errors, []);
          await page.close();
        });

    test('mid-run, "Start again" by Tab and Enter asks first and keeps the run unless told; ' +
        'after the end it starts again at once', async () => {
      const { page, errors } = await open(shared.browser, shared.server.url);
      const keys = answers(2, 3);
      await press(page, keys);
      const question = () => page.evaluate(() => {
        const dialog = document.querySelector('dialog[open]');
        return dialog && { text: dialog.querySelector('p').textContent, focus: document.activeElement.textContent };
      });
      // Past the keys to the link, in a few presses at most.
      const toAgain = async () => {
        for (let i = 0; i < 5 && !(await page.evaluate(() => document.activeElement.id === 'again')); ++i) {
          await page.keyboard.press('Tab');
        }
        assert.equal((await focused(page)).text, 'Start again');
      };
      const asked = { text: 'Start again? Your answers so far will be lost.', focus: 'Keep my answers' };
      // Kept by Enter on the default answer, and by Escape; a key typed
      // meanwhile answers nothing.
      for (const answer of [['Enter'], ['y', 'Escape']]) {
        await toAgain();
        await page.keyboard.press('Enter');
        assert.deepEqual(await question(), asked);
        await press(page, answer);
        assert.equal(await question(), null);
        await assertScreen(page, keys);
      }
      // The run is still going: the next answer counts.
      await press(page, ['y']);
      await assertScreen(page, [...keys, 'y']);
      // Told to, it starts again.
      await toAgain();
      await page.keyboard.press('Enter');
      await page.keyboard.press('Tab');
      await Promise.all([page.waitForNavigation(), page.keyboard.press('Enter')]);
      await settle(page);
      await assertScreen(page, []);
      // After the end there is nothing to lose.
      await press(page, [...answers(12)]);
      await toAgain();
      await Promise.all([page.waitForNavigation(), page.keyboard.press('Enter')]);
      await settle(page);
      await assertScreen(page, []);
      assert.deepEqual(errors, []);
      await page.close();
    });
  });
}

describe('coming back', () => {
  const ways = [
    { name: 'a page shown again from the back-forward cache starts afresh', keys: answers(3, 3),
      leave: (page) => Promise.all([page.waitForNavigation(),
        page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pageshow', { persisted: true })))]) },
    { name: 'Back after leaving shows the credits again', keys: answers(3, 3),
      leave: async (page) => { await page.goto('about:blank'); await page.goBack(); } },
    { name: '"Start again" reloads the page', keys: answers(12),
      leave: async (page) => {
        await afterReading(page);
        await Promise.all([page.waitForNavigation(), page.click('#again')]);
      } },
  ];
  for (const { name, keys, leave } of ways) {
    test(name, async () => {
      const { page } = await open(shared.browser, shared.server.url);
      const start = await readScreen(page);
      await press(page, keys);
      await leave(page);
      await settle(page);
      assert.deepEqual(await readScreen(page), start);
      await page.close();
    });
  }
});
