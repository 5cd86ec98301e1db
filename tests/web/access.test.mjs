// What screen readers and other assistive technology get, in both
// presentations: no axe-core violation on any kind of screen, an
// accessibility tree of the questionnaire's words without the frame, one
// heading and named landmarks, each new screen said once and the end said,
// the keys taken away at the end; and the page without scripts or WebAssembly,
// its title and description.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { answers, asPcKeys, engines, expectedScreen, expectedWords, open, press, readWords, root, saidWords,
  sharedBrowser, shownPresentation, viewports, webDir } from './harness.mjs';

const shared = sharedBrowser();
// axe-core and the page without scripts in every engine; the accessibility
// tree as Chromium gives it.
const everyEngine = [shared, ...engines.filter((engine) => engine !== 'chromium').map(sharedBrowser)];
// A phone's window as the engine can give it: Firefox and WebKit emulate no
// phone, its size and device pixels alone.
const asEngineCan = (shared, { width, height, deviceScaleFactor, ...viewport }) =>
  (shared.engine === 'chromium' ? { width, height, deviceScaleFactor, ...viewport } : { width, height, deviceScaleFactor });

// Every kind of screen, by the keys that bring it.
const screenKinds = [
  { name: 'the credits', keys: [] },
  { name: 'the introduction', keys: ['Enter'] },
  { name: 'a criterion', keys: answers(2, 4) },
  { name: 'the result', keys: answers(12) },
  { name: 'a criterion after F10', keys: [...answers(2, 4), 'F10'] },
];
const presentations = [{ name: 'grid', presentation: 'grid', viewport: viewports.laptop },
  { name: 'reflowed', presentation: 'reflowed', viewport: viewports['phone upright'] }];

const axeSource = readFile(join(root, 'node_modules/axe-core/axe.min.js'), 'utf8');

const words = (text) => text.split(/\s+/).filter(Boolean);
const frameOrBlank = /^[\s═║╔╗╚╝]+$/;

// What a listener is told where a screen writes signs that speech would read
// aloud, as literal text.
const toldAs = [
  ['[Y]es, this is me! or [N]o, this is not me.', 'Y for Yes, this is me, or N for No, this is not me.'],
  ['[F10] to Abort', 'F10 to end'],
  ['[Enter]', 'Enter'],
  ['Copyright (c) 1993', 'Copyright 1993'],
  ['_The_Scattered_Compass_', 'The Scattered Compass'],
  ['M.D.', 'MD'],
  ['If [A] is 12 or higher or you can answer [B] or [C] positively',
    'If part A is 12 or higher or you can answer part B or part C positively'],
  [' (Orrinfel Press, 1993).', ', Orrinfel Press, 1993.'],
];
const title = 'The Merriwold Adult Attention Deficit Disorder Screening Questionnaire';

// The words of `screen`'s rows `from` to `to` as a listener is told them:
// the signs in words, and the title, which the page's heading says, left out.
function toldWords(screen, { from = 1, to = screen.rows.length } = {}) {
  const rows = screen.rows.map((row) => toldAs.reduce((text, [shown, told]) => text.replace(shown, told), row));
  const all = expectedWords({ ...screen, rows }, { from, to }).words;
  const titleWords = words(title);
  const start = all.findIndex((word, i) => titleWords.every((titleWord, j) => all[i + j] === titleWord));
  return start >= 0 && start < 3 ? [...all.slice(0, start), ...all.slice(start + titleWords.length)] : all;
}

// The accessibility tree's nodes, depth first.
function* nodesOf(node) {
  if (!node) return;
  yield node;
  for (const child of node.children ?? []) yield* nodesOf(child);
}

for (const shared of everyEngine) describe(`${shared.engine}: axe-core`, () => {
  for (const { name: presentation, viewport } of presentations) {
    test(`${presentation}: axe-core finds nothing on any kind of screen` +
        (shared.engine === 'chromium' ? '; the tree holds the words and no frame' : ''), async () => {
          for (const { name, keys } of screenKinds) {
            const { page } = await open(shared.browser, shared.server.url, { viewport: asEngineCan(shared, viewport) });
            assert.equal(await shownPresentation(page), presentation);
            await press(page, keys);
            // Run in the page, past its policy, as a browser extension would.
            await page.evaluate(await axeSource);
            const violations = await page.evaluate(async () => (await window.axe.run(document)).violations
              .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target).join(', ')}`));
            assert.deepEqual(violations, [], name);
            if (shared.engine !== 'chromium') {
              await page.close();
              continue;
            }

            const tree = await page.accessibility.snapshot({ interestingOnly: false });
            const named = [...nodesOf(tree)].filter((node) => typeof node.name === 'string' && node.name !== '');
            // A line break (the address's) ends a line; it is no run of blanks.
            assert.deepEqual(named.filter((node) => frameOrBlank.test(node.name) && node.name !== '\n')
              .map((node) => node.role), [], name);
            // The screen's text as the tree has it, whitespace aside: the
            // in-memory console's words, all and in order, as a listener is
            // told them.
            const region = await page.$('#page');
            const text = [...nodesOf(await page.accessibility.snapshot({ root: region, interestingOnly: false }))]
              .filter((node) => node.role === 'StaticText').map((node) => node.name).join('');
            assert.equal(text.replace(/\s+/g, ''), toldWords(expectedScreen(asPcKeys(keys))).join(''), name);
            assert.doesNotMatch(text, /[[\]_]|\(c\)/, name);
            await page.close();
          }
        });
  }
});

describe('assistive technology', () => {
  test('one heading, the title; the main part and both regions named, as the tree keeps them', async () => {
    for (const { viewport } of presentations) {
      const { page } = await open(shared.browser, shared.server.url, { viewport });
      const nodes = [...nodesOf(await page.accessibility.snapshot({ interestingOnly: false }))];
      const credits = expectedScreen([]).rows;
      const title = `${credits[2].replace(/║/g, '').trim()} ${credits[3].replace(/║/g, '').trim()}`;
      assert.deepEqual(nodes.filter((node) => node.role === 'heading').map((node) => [node.level, node.name]),
        [[1, title]]);
      const landmarks = nodes.filter((node) => ['main', 'region'].includes(node.role));
      assert.deepEqual(landmarks.map((node) => [node.role, node.name]),
        [['main', title], ['region', 'Questionnaire screen'], ['region', 'Keys']]);
      await page.close();
    }
  });

  test('the live region says each new screen\'s words once, only what is new, and then the end', async () => {
    const ended = 'The questionnaire has ended';
    // What is said after the keys: the words of rows `from` to `to` of the
    // screen they bring as a listener is told them, and the end's sentence
    // once it has ended.
    const cases = [
      // The browser reads the page as it loads.
      { keys: [], where: 'the credits: nothing' },
      { keys: ['Enter'], from: 1, to: 25, where: 'the introduction: all of it' },
      // The note and the F10 prompt were on the introduction.
      { keys: ['Enter', 'Enter'], from: 1, to: 21, where: 'criterion 1: all but the note and the prompt' },
      { keys: answers(1, 1), from: 7, to: 17, where: 'criterion 2: its own lines' },
      { keys: answers(0, 3), ignored: ['a', 'F1'], from: 7, to: 17, where: 'ignored keys: nothing' },
      { keys: [...answers(0, 3), 'F10'], end: true, where: 'F10 on criterion 4: the end' },
      { keys: ['F10'], end: true, where: 'F10 on the credits: the end' },
      // The title strip was on criterion 20.
      { keys: answers(12), from: 2, to: 25, end: true, where: 'the result, and the end' },
    ];
    for (const { presentation, viewport } of presentations) {
      for (const { keys, ignored = [], from, to, end, where } of cases) {
        const { page } = await open(shared.browser, shared.server.url, { viewport });
        await press(page, [...keys, ...ignored]);
        const screen = from && !ignored.length ? toldWords(expectedScreen(asPcKeys(keys)), { from, to }) : [];
        const expected = [...screen, ...(end ? words(ended) : [])];
        assert.deepEqual(await saidWords(page), expected, `${presentation}, ${where}`);
        await page.close();
      }
    }
  });

  test('a criterion is in the tree once, its prompt one text', async () => {
    const keys = answers(1, 1);
    const rows = expectedScreen(asPcKeys(keys)).rows.map((row) => row.replace(/║/g, '').trim());
    // Row 7 is the criterion's number and statement, row 20 the prompt.
    const statement = rows[6].replace(/^\d+\.\s+/, '');
    for (const { name, viewport } of presentations) {
      const { page } = await open(shared.browser, shared.server.url, { viewport });
      await press(page, keys);
      // What the live region said does not stay to be read again, once the
      // reader moves on (here the reading position, as a screen reader moves it).
      await page.evaluate(() => window.getSelection().collapse(document.getElementById('title'), 0));
      await page.waitForFunction(() => document.getElementById('spoken').textContent === '', { timeout: 10000 });
      const texts = [...nodesOf(await page.accessibility.snapshot({ interestingOnly: false }))]
        .filter((node) => node.role === 'StaticText').map((node) => node.name);
      const prompt = toldAs[0][1];
      assert.equal(rows[19], toldAs[0][0]);
      assert.equal(texts.filter((text) => text.includes(statement)).length, 1, `${name}: ${statement}`);
      assert.equal(texts.filter((text) => text === prompt).length, 1, `${name}: ${JSON.stringify(texts)}`);
      assert.deepEqual(texts.filter((text) => rows[19].includes(text) && /\S/.test(text)), [],
        `${name}: the prompt's signs, or in pieces`);
      await page.close();
    }
  });

  test('each screen\'s keys are named for what they do there, their keys told, idle keys disabled, as the tree says',
      async () => {
    // Name, disabled, the keyboard's keys for it, and those keys in words,
    // as aria-keyshortcuts is not spoken. Once it has ended, the keys are
    // gone and "Start again" alone is left.
    const again = ['Start again', false, undefined, undefined];
    const credits = [['Yes', true, 'Y', 'key Y'], ['Continue', false, 'Enter', 'key Enter'],
      ['End now', false, 'F10', 'key F10'], again];
    const criterion = [['Yes', false, 'Y', 'key Y'], ['No', false, 'N Enter', 'key N or Enter'],
      ['End now', false, 'F10', 'key F10'], again];
    const cases = [
      { where: 'the credits', keys: [], buttons: credits },
      { where: 'the introduction', keys: ['Enter'], buttons: credits },
      { where: 'a criterion', keys: answers(0, 2), buttons: criterion },
      { where: 'after F10 on a criterion', keys: [...answers(0, 2), 'F10'], buttons: [again] },
      { where: 'the result', keys: answers(12), buttons: [again] },
    ];
    for (const { where, keys, buttons } of cases) {
      const { page } = await open(shared.browser, shared.server.url, { viewport: viewports['phone upright'] });
      await press(page, keys);
      const tree = [...nodesOf(await page.accessibility.snapshot())].filter((node) => node.role === 'button')
        .map((node) => [node.name, node.disabled === true, node.keyshortcuts, node.description]);
      assert.deepEqual(tree, buttons, where);
      await page.close();
    }
  });

  test('"Start again" asks its question to the key that takes the focus, the dialog named by it', async () => {
    const { page } = await open(shared.browser, shared.server.url);
    await press(page, answers(0, 2));
    await page.focus('#again');
    await page.keyboard.press('Enter');
    const question = 'Start again? Your answers so far will be lost.';
    const nodes = [...nodesOf(await page.accessibility.snapshot())];
    assert.deepEqual(nodes.filter((node) => node.role === 'alertdialog').map((node) => node.name), [question]);
    const focused = nodes.filter((node) => node.focused)
      .map(({ role, name, description }) => ({ role, name, description }));
    assert.deepEqual(focused, [{ role: 'button', name: 'Keep my answers', description: question }]);
    await page.close();
  });
});

for (const shared of everyEngine) describe(`${shared.engine}: the page without scripts`, () => {
  // Without scripts the browser runs none; without WebAssembly the page's
  // script finds none.
  const without = {
    scripts: (page) => page.setJavaScriptEnabled(false),
    WebAssembly: (page) => page.evaluateOnNewDocument(() => { delete window.WebAssembly; }),
  };
  for (const [what, take] of Object.entries(without)) {
    // Firefox ESR's WebDriver BiDi cannot turn scripts off.
    if (what === 'scripts' && shared.engine === 'firefox') continue;
    test(`without ${what}, the notice comes first, then the credits screen, at its size, and no keys`, async () => {
      for (const [name, viewport] of [['phone', viewports['phone upright']], ['laptop', viewports.laptop]]) {
        const page = await shared.browser.newPage();
        await page.setViewport(asEngineCan(shared, viewport));
        await take(page);
        await page.goto(shared.server.url);
        const shown = await page.evaluate(() => {
          const notice = document.getElementById('needs');
          const { top, left, bottom } = notice.getBoundingClientRect();
          const buttons = [...document.querySelectorAll('button, a')].filter((element) => element.checkVisibility());
          const page = document.getElementById('page').getBoundingClientRect();
          const screen = document.getElementById('screen');
          return { text: notice.textContent, top, left, bottom, buttons: buttons.length, pageTop: page.top,
            fontSize: parseFloat(getComputedStyle(notice).fontSize), width: document.documentElement.scrollWidth,
            grid: document.getElementById('frame').checkVisibility(),
            glyph: parseFloat(getComputedStyle(screen).fontSize) * screen.getBoundingClientRect().width / screen.offsetWidth };
        });
        assert.equal(shown.text, 'This questionnaire needs JavaScript and WebAssembly.');
        assert.equal(shown.top, 0, name);
        assert.equal(shown.left, 0, name);
        assert.ok(shown.fontSize >= 16, String(shown.fontSize));
        assert.ok(shown.pageTop >= shown.bottom, name);
        // The grid on the laptop, drawn at the page's 16px, never wider than the window.
        assert.equal(shown.grid, name === 'laptop', name);
        if (shown.grid) assert.ok(Math.abs(shown.glyph - 16) < 0.1, `${name}: ${JSON.stringify(shown)}`);
        assert.ok(shown.width <= viewport.width, `${name}: ${JSON.stringify(shown)}`);
        // The credits' words, as the in-memory console draws them, and no key.
        assert.deepEqual((await readWords(page)).words, expectedWords(expectedScreen([])).words, name);
        assert.equal(shown.buttons, 0, name);
        await page.close();
      }
    });
  }

  test('with both, the notice is not shown', async () => {
    const { page } = await open(shared.browser, shared.server.url);
    assert.equal(await page.$eval('#needs', (notice) => notice.checkVisibility()), false);
    await page.close();
  });
});

test('the title and description say what the page is, in its own words', async () => {
  const html = await readFile(join(webDir, 'index.html'), 'utf8');
  const title = html.match(/<title>([^<]*)<\/title>/)?.[1];
  const description = html.match(/<meta name="description" content="([^"]*)">/)?.[1];
  const credits = expectedScreen([]).rows;
  assert.equal(title, `${credits[2].replace(/║/g, '').trim()} ${credits[3].replace(/║/g, '').trim()}`);
  // The title, then sentences the introduction says: a guide, not a diagnosis.
  const introduction = expectedWords(expectedScreen(['Enter'])).words.join(' ');
  assert.ok(description.startsWith(`${title}. `), description);
  for (const sentence of description.slice(title.length + 2).split(/(?<=\.) /)) {
    assert.ok(introduction.includes(sentence), `"${sentence}" is not on the introduction`);
  }
  assert.match(description, /not as a substitute for a careful diagnosis\.$/);
});
