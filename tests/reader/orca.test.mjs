// The page as a blind user meets it: Orca with its default settings reading
// Firefox (and Chromium) on a desktop of its own, speech written to a file
// (desktop.mjs), a whole run driven through the keyboard as such a user
// would drive it in browse mode, and what was spoken checked against the
// screens the in-memory console draws and the words written here.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { answers, expectedScreen, serve } from '../web/harness.mjs';
import { Desktop, openBrowser, waitFor } from './desktop.mjs';

// ADQ_READER_ENGINES=firefox leaves Chromium out.
const engines = (process.env.ADQ_READER_ENGINES || 'firefox,chromium').split(',').filter(Boolean);

// Words as speech has them, signs and case aside: what the synthesizer is
// given for "double-booked" or "self-esteem" is the same words, and initials
// ("M.D.") one word.
const wordsOf = (text) => text.replace(/(?<=\b[A-Za-z])\.(?=[A-Za-z]\b)/g, '').toLowerCase()
  .replace(/[^a-z0-9©]+/g, ' ').split(' ').filter(Boolean);

// A screen's rows `from` to `to`, without the frame, as words.
const rowWords = (screen, from, to) =>
  wordsOf(screen.rows.slice(from - 1, to).join(' ').replace(/[═║╔╗╚╝]/g, ' '));

// Where `part` occurs in `words`, as a run of words.
function occurrences(words, part) {
  const found = [];
  for (let i = 0; i + part.length <= words.length; ++i) {
    if (part.every((word, j) => words[i + j] === word)) found.push(i);
  }
  return found;
}

// What Orca echoes of the keys typed, which is not the page's.
const keyEcho = /^(return|tab|n|y|enter|down|f10|space|escape) ?$/i;

// The words the screen means where it writes signs: literal, as a listener
// should hear them.
const prompt = 'Y for Yes, this is me, or N for No, this is not me.';
const creditsKeys = 'F10 to end, Enter to continue';
const title = 'The Merriwold Adult Attention Deficit Disorder Screening Questionnaire';
const ended = 'The questionnaire has ended';
const rule = 'If part A is 12 or higher or you can answer part B or part C positively, you may be an Adult with ' +
  'Attention Deficit Disorder.';

// What speech-dispatcher says for the signs, at any punctuation level.
const signsSaid = /\b(left|right) (bracket|paren)\b|\bline \w+ line\b|\bunderline\b/i;

for (const engine of engines) {
  describe(`Orca in ${engine}`, { timeout: 600000 }, () => {
    let desktop, server;
    // Utterances so far, the key echo aside.
    const heard = () => desktop.spoken().map((said) => said.text.trim()).filter((text) => !keyEcho.test(text));
    // Utterances after the `mark`th one.
    const heardSince = (mark) => heard().slice(mark);
    // Types keys and waits for speech that holds `words`, then for quiet.
    async function press(keys, words, what) {
      const mark = heard().length;
      desktop.key(...keys);
      if (words) {
        const wanted = wordsOf(words);
        await waitFor(`${what}: Orca to say "${words.slice(0, 60)}"`,
          () => occurrences(wordsOf(heardSince(mark).join(' ')), wanted).length > 0, 20000);
      }
      await desktop.quiet(800);
      return heardSince(mark);
    }

    // Mid-run, "Start again" asks, and the question is heard as it opens;
    // Escape keeps the run.
    async function startAgainAsks() {
      let heardAgain = false;
      for (let i = 0; i < 6 && !heardAgain; ++i) heardAgain = /Start again/.test((await press(['Tab'])).join(' '));
      assert.ok(heardAgain, 'Tab reaches "Start again"');
      const asked = await press(['Return']);
      assert.match(asked.join(' '), /Start again\? Your answers so far will be lost/,
        `"Start again" asks its question as it opens: ${asked.join(' | ')}`);
      await press(['Escape']);
    }

    before(async () => {
      desktop = new Desktop();
      server = await serve();
      await desktop.open();
      openBrowser(desktop, engine, server.url);
    });
    after(async () => {
      await desktop?.close();
      await server?.close();
    });

    test('a whole run, as a blind user makes it in browse mode', async () => {
      const credits = expectedScreen([]);
      // Orca reads the page as it loads: the heading, the credits, the keys.
      await waitFor('Orca to read the loaded page to its keys',
        () => /End now/.test(heard().join(' ')), 60000);
      await desktop.quiet(1500);
      const load = heard();
      const reading = load.filter((text) => !/^Finished loading|frame\.?$/.test(text));
      const loadWords = wordsOf(reading.join(' '));
      // The title once, as the heading; each line of the credits once, in order.
      assert.equal(occurrences(loadWords, wordsOf(title)).length, 1, `the title: ${reading.join(' | ')}`);
      let at = 0;
      for (const row of [5, 8, 9, 11, 13, 14, 15, 16, 20, 21, 22, 23]) {
        const line = rowWords(credits, row, row);
        const found = occurrences(loadWords, line);
        assert.equal(found.length, 1, `credits row ${row} "${line.join(' ')}": ${reading.join(' | ')}`);
        assert.ok(found[0] >= at, `credits row ${row} out of order`);
        at = found[0];
      }
      for (const said of ['Copyright 1993', 'The Scattered Compass', creditsKeys]) {
        assert.equal(occurrences(loadWords, wordsOf(said)).length, 1, `"${said}": ${reading.join(' | ')}`);
      }

      // Enter, as the screen says, twice; each new screen said once.
      const introduction = await press(['Return'], rowWords(expectedScreen(['Enter']), 5, 9).join(' '),
        'the introduction');
      assert.deepEqual(wordsOf(introduction.join(' ')).slice(0, rowWords(expectedScreen(['Enter']), 5, 9).length),
        rowWords(expectedScreen(['Enter']), 5, 9));
      const first = await press(['Return'], prompt, 'criterion 1');
      const firstScreen = expectedScreen(['Enter', 'Enter']);
      assert.deepEqual(wordsOf(first.join(' ')),
        [...rowWords(firstScreen, 3, 17), ...wordsOf(prompt)], 'criterion 1, whole, once and in order');

      // The keys the screen names, from the keys: Tab to them, where Orca
      // passes keys to the page, and Y.
      const toKeys = await press(['Tab'], 'Yes', 'Tab to the keys');
      assert.match(toKeys.join(' '), /Yes push button\. key Y\./, 'the key told in words');
      // Enough for the one verdict in one engine, one short in the other.
      const yes = engine === 'firefox' ? 12 : 11;
      const keys = answers(yes);
      for (let criterion = 1; criterion <= 20; ++criterion) {
        const next = expectedScreen(keys.slice(0, criterion + 2));
        // The next criterion, or the end after the result.
        const wanted = criterion < 20 ? rowWords(next, 7, 17) : wordsOf(ended);
        const answer = keys[criterion + 1];
        let said;
        if (criterion <= 4) {
          // In the keys, as the prompt says.
          said = await press([answer], wanted.join(' '), `criterion ${criterion}`);
        } else if (criterion === 5) {
          // Back to browse mode: the next reading is the new criterion's.
          said = await press([answer], wanted.join(' '), `criterion ${criterion}`);
          await press(['Insert+a'], 'Browse mode', 'browse mode');
          const down = await press(['Down'], rowWords(next, 7, 7).join(' '), 'Down after the change');
          assert.deepEqual(wordsOf(down.join(' ')), rowWords(next, 7, 7), 'Down reads the first changed line');
        } else if (answer === 'n') {
          if (criterion === 15) await startAgainAsks();
          // N, as the prompt says, in browse mode.
          said = await press(['n'], wanted.join(' '), `criterion ${criterion}`);
        } else {
          // Yes: the Yes key, found by Tab (or back by Shift+Tab, where
          // the focus was after it), pressed with Enter.
          const tabbed = await press(['Tab'], 'key', `criterion ${criterion}: Tab to the keys`);
          if (!/Yes push button\. key Y/.test(tabbed.join(' '))) {
            await press(['shift+Tab'], 'Yes push button key Y', `criterion ${criterion}: Shift+Tab to Yes`);
          }
          said = await press(['Return'], wanted.join(' '), `criterion ${criterion}`);
          await press(['Insert+a'], null, 'browse mode again');
        }
        const words = wordsOf(said.join(' '));
        if (criterion < 20) {
          assert.deepEqual(words, wanted, `criterion ${criterion + 1}, whole and once: ${said.join(' | ')}`);
        } else {
          // The result: the count, the verdict and the rest, then the end,
          // each once; Orca's own words as the focus goes to the heading
          // aside.
          const told = said.filter((text) => !/^(leaving region\.?|region .*|.* heading level 1\.?)$/.test(text));
          assert.deepEqual(wordsOf(told.join(' ')), [...wordsOf(rule), ...rowWords(next, 6, 22), ...wordsOf(ended)],
            `the result, whole and once: ${said.join(' | ')}`);
          assert.match(said.join(' '),
            new RegExp(`to a total of ${yes}\\. Based on our clinical experience, you ${yes >= 12 ? 'DO' : 'do NOT'} `));
          assert.ok(said.join(' ').includes('If part A is 12 or higher or you can answer part B or part C'),
            said.join(' | '));
          assert.deepEqual(words.slice(-wordsOf(ended).length), wordsOf(ended), said.join(' | '));
          assert.deepEqual(words.slice(words.indexOf('out') - 1, words.length - wordsOf(ended).length),
            rowWords(next, 6, 22), 'the result from condition A on, whole');
        }
      }

      // The keys are gone once it has ended: Orca's next-button key, from
      // the result on, finds "Start again" alone.
      const buttons = [];
      for (let i = 0; i < 3; ++i) buttons.push(...await press(['b'], null, 'the next button'));
      assert.doesNotMatch(buttons.join(' | '), /\b(Yes|No|End now) push button/, buttons.join(' | '));
      assert.match(buttons.join(' | '), /Start again push button/);

      // Nothing read as a sign, anywhere in the run.
      const all = desktop.spoken().map((said) => said.text).join(' | ');
      assert.doesNotMatch(all, signsSaid);
      // Each criterion's statement and commentary heard whole once.
      const allWords = wordsOf(heard().join(' '));
      for (let criterion = 1; criterion <= 20; ++criterion) {
        const shown = expectedScreen(keys.slice(0, criterion + 1));
        assert.equal(occurrences(allWords, rowWords(shown, 7, 17)).length, 1, `criterion ${criterion}`);
      }
    });
  });
}
