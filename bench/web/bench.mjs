// Times adq's page in headless Chromium beside a baseline page that only
// sets one span's text per key, in both of the page's presentations: the
// grid (a 1366x768 window) and the reflowed page (a phone, 390x844). From a
// key event to the page updated for the next criterion and to that update
// painted, from navigation to the first page drawn and painted, and from
// navigation to the first contentful paint beside a static page of the same
// words (the page as built, without its script). Prints Markdown tables.
import { copyFile, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { answers, launch, serve, settle, webDir } from '../../tests/web/harness.mjs';

const runs = Number(process.env.ADQ_BENCH_RUNS || 10);
const loads = Number(process.env.ADQ_BENCH_LOADS || 20);

const presentations = [
  { name: 'grid', viewport: { width: 1366, height: 768 } },
  { name: 'reflowed', viewport: { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 } },
];

// In the page before its script. A key's times run from the keydown's time
// stamp to when the page's DOM next changed after it (a mutation observer,
// run once the program has drawn and gone back to waiting), and to when the
// frame showing that change had been painted: a message posted from the
// next animation frame's callback arrives once that frame's style, layout
// and paint are done. The first page's times run from navigation to the
// page's first-page mark (set once the program has shown its first page,
// which keeps the page as built where it is the same, so that no change
// need follow), and to the frame after it painted.
function timeThePage() {
  window.adqTimes = { drawn: [], painted: [], firstDrawn: null, firstPainted: null };
  const times = window.adqTimes;
  let pending = null;
  const painted = new MessageChannel();
  const afterPaint = (record) => requestAnimationFrame(() => {
    painted.port1.onmessage = record;
    painted.port2.postMessage(0);
  });
  window.addEventListener('keydown', (event) => { pending = event.timeStamp; }, true);
  new PerformanceObserver((list, observer) => {
    const [mark] = list.getEntriesByName('adq-first-page');
    if (!mark) return;
    observer.disconnect();
    times.firstDrawn = mark.startTime;
    afterPaint(() => { times.firstPainted = performance.now(); });
  }).observe({ type: 'mark', buffered: true });
  new MutationObserver(() => {
    if (pending === null) return;
    const start = pending;
    pending = null;
    times.drawn.push(performance.now() - start);
    afterPaint(() => times.painted.push(performance.now() - start));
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

async function newPage(browser, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(timeThePage);
  return page;
}

async function keyLatencies(browser, url, viewport) {
  const all = { drawn: [], painted: [] };
  for (let run = 0; run < runs; ++run) {
    const page = await newPage(browser, viewport);
    await page.goto(url);
    await settle(page);
    await page.waitForFunction(() => window.adqTimes.firstPainted !== null);
    for (const [i, key] of answers(10).entries()) {
      await page.keyboard.press(key);
      await settle(page);
      // The next key only once this one's frame has been painted.
      await page.waitForFunction((count) => window.adqTimes.painted.length >= count, {}, i + 1);
    }
    const times = await page.evaluate(() => window.adqTimes);
    // Keys 3 to 21 each bring the next criterion (2 to 20).
    all.drawn.push(...times.drawn.slice(2, 21));
    all.painted.push(...times.painted.slice(2, 21));
    await page.close();
  }
  return all;
}

async function firstPages(browser, url, viewport) {
  const all = { drawn: [], painted: [] };
  const page = await newPage(browser, viewport);
  for (let load = 0; load < loads; ++load) {
    await page.goto(url);
    await settle(page);
    await page.waitForFunction(() => window.adqTimes.firstPainted !== null);
    const times = await page.evaluate(() => window.adqTimes);
    all.drawn.push(times.firstDrawn);
    all.painted.push(times.firstPainted);
  }
  await page.close();
  return all;
}

// First contentful paint, from navigation, of each page in `urls`, loaded
// in turns so that both meet the same conditions.
async function firstPaints(browser, urls, viewport) {
  const all = urls.map(() => []);
  const page = await browser.newPage();
  await page.setViewport(viewport);
  for (let load = 0; load < loads; ++load) {
    for (const [i, url] of urls.entries()) {
      await page.goto(url);
      all[i].push(await page.evaluate(() => new Promise((done) => {
        new PerformanceObserver((list, observer) => {
          const paint = list.getEntriesByName('first-contentful-paint')[0];
          if (paint) { observer.disconnect(); done(paint.startTime); }
        }).observe({ type: 'paint', buffered: true });
      })));
    }
  }
  await page.close();
  return all;
}

// A static page of the same words: adq's own page as built, without its
// script, beside its style sheet.
const staticDir = await mkdtemp(join(tmpdir(), 'adq-static-'));
const built = await readFile(join(webDir, 'index.html'), 'utf8');
await writeFile(join(staticDir, 'index.html'), built.replace(/<script[^>]*><\/script>\n?/, ''));
await copyFile(join(webDir, 'adq.css'), join(staticDir, 'adq.css'));

const here = fileURLToPath(new URL('.', import.meta.url));
const [browser, adq, baseline, still] = await Promise.all([launch(), serve(webDir), serve(here), serve(staticDir)]);
const pages = { adq: adq.url, baseline: `${baseline.url}baseline.html` };
try {
  const results = [];
  for (const { name, viewport } of presentations) {
    const result = { name };
    for (const [which, url] of Object.entries(pages)) {
      result[which] = {
        keys: await keyLatencies(browser, url, viewport),
        loads: await firstPages(browser, url, viewport),
      };
    }
    results.push(result);
  }
  const ms = (value) => `${value.toFixed(2)} ms`;
  const table = (title, rows) => {
    console.log(`\n## ${title}\n`);
    console.log(`| | ${results.map(({ name }) => `${name}: adq | baseline | ratio`).join(' | ')} |`);
    console.log(`|---|${results.map(() => '---:|---:|---:').join('|')}|`);
    for (const [label, pick] of rows) {
      const cells = results.map((result) => {
        const [mine, theirs] = [pick(result.adq), pick(result.baseline)];
        return `${ms(mine)} | ${ms(theirs)} | ${(mine / theirs).toFixed(2)}`;
      });
      console.log(`| ${label} | ${cells.join(' | ')} |`);
    }
  };
  const transitions = results[0].adq.keys.drawn.length;
  table(`Key to the next criterion (${transitions} transitions, ${runs} runs)`, [
    ['drawn, median', (r) => median(r.keys.drawn)],
    ['drawn, 90th percentile', (r) => percentile(r.keys.drawn, 0.9)],
    ['painted, median', (r) => median(r.keys.painted)],
    ['painted, 90th percentile', (r) => percentile(r.keys.painted, 0.9)],
  ]);
  console.log(`\n## First contentful paint (median of ${loads}, loaded in turns)\n`);
  console.log('| | adq | static page of the same words | ratio |');
  console.log('|---|---:|---:|---:|');
  for (const { name, viewport } of presentations) {
    const [mine, theirs] = (await firstPaints(browser, [adq.url, still.url], viewport)).map(median);
    console.log(`| ${name} | ${ms(mine)} | ${ms(theirs)} | ${(mine / theirs).toFixed(2)} |`);
  }
  table(`Navigation to the first page (median of ${loads})`, [
    ['drawn', (r) => median(r.loads.drawn)],
    ['painted', (r) => median(r.loads.painted)],
  ]);
} finally {
  await browser.close();
  await adq.close();
  await baseline.close();
  await still.close();
  await rm(staticDir, { recursive: true });
}
