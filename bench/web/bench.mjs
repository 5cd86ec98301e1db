// Times adq's page in headless Chromium beside a baseline page that only
// sets one span's text per key: from a key event to the grid updated for the
// next criterion, and from navigation to the first page drawn. Prints a
// Markdown table.
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { answers, launch, serve, settle, webDir } from '../../tests/web/harness.mjs';

const runs = Number(process.env.ADQ_BENCH_RUNS || 10);
const loads = Number(process.env.ADQ_BENCH_LOADS || 20);

// In the page before its script: each keydown's time stamp, and when the
// page's DOM next changed after it (the grid's last row drawn: the mutation
// observer runs once the program has drawn and gone back to waiting).
function timeKeys() {
  window.adqTimes = [];
  let pending = null;
  window.addEventListener('keydown', (event) => { pending = event.timeStamp; }, true);
  new MutationObserver(() => {
    if (pending === null) return;
    window.adqTimes.push(performance.now() - pending);
    pending = null;
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
};

async function keyLatencies(browser, url) {
  const all = [];
  for (let run = 0; run < runs; ++run) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(timeKeys);
    await page.goto(url);
    await settle(page);
    for (const key of answers(10)) {
      await page.keyboard.press(key);
      await settle(page);
    }
    const times = await page.evaluate(() => window.adqTimes);
    // Keys 3 to 21 each bring the next criterion (2 to 20).
    all.push(...times.slice(2, 21));
    await page.close();
  }
  return all;
}

async function firstPages(browser, url) {
  const times = [];
  const page = await browser.newPage();
  for (let load = 0; load < loads; ++load) {
    await page.goto(url);
    await settle(page);
    times.push(await page.evaluate(() => performance.getEntriesByName('adq-first-page')[0].startTime));
  }
  await page.close();
  return times;
}

const here = fileURLToPath(new URL('.', import.meta.url));
const [browser, adq, baseline] = await Promise.all([launch(), serve(webDir), serve(here)]);
try {
  const adqKeys = await keyLatencies(browser, adq.url);
  const baseKeys = await keyLatencies(browser, `${baseline.url}baseline.html`);
  const adqLoads = await firstPages(browser, adq.url);
  const baseLoads = await firstPages(browser, `${baseline.url}baseline.html`);
  const ms = (value) => `${value.toFixed(2)} ms`;
  console.log(`## Key to grid updated for the next criterion (${adqKeys.length} transitions, ${runs} runs)\n`);
  console.log('| | adq | baseline (one span\'s text) | ratio |\n|---|---:|---:|---:|');
  for (const [name, pick] of [['median', median], ['90th percentile', (v) => percentile(v, 0.9)]]) {
    console.log(`| ${name} | ${ms(pick(adqKeys))} | ${ms(pick(baseKeys))} | ${(pick(adqKeys) / pick(baseKeys)).toFixed(2)} |`);
  }
  console.log(`\n## Navigation to first page drawn (median of ${loads})\n`);
  console.log('| adq | baseline | ratio |\n|---:|---:|---:|');
  console.log(`| ${ms(median(adqLoads))} | ${ms(median(baseLoads))} | ${(median(adqLoads) / median(baseLoads)).toFixed(2)} |`);
} finally {
  await browser.close();
  await adq.close();
  await baseline.close();
}
