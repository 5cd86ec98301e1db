// Takes the README's picture of the page in Chromium: a criterion screen
// with the touch keys under it. Usage: node tests/web/screenshot.mjs OUT.png
import { answers, launch, open, press, serve } from './harness.mjs';

const out = process.argv[2];
if (!out) throw new Error('usage: screenshot.mjs OUT.png');
const [browser, server] = await Promise.all([launch(), serve()]);
try {
  const { page } = await open(browser, server.url, { viewport: { width: 800, height: 560 } });
  await press(page, answers(2, 4));
  await page.screenshot({ path: out });
} finally {
  await browser.close();
  await server.close();
}
