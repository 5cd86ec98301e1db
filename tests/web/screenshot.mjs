// Takes the README's pictures of the page in Chromium: a criterion screen
// with the touch keys under it, as the grid in a desktop window and reflowed
// on a phone held upright; and beside PHONE.png, PHONE-after-tap.png, the
// next criterion as a phone shows it after Yes was tapped with the last one
// scrolled to its bottom.
// Usage: node tests/web/screenshot.mjs DESKTOP.png PHONE.png
import { afterReading, answers, launch, open, press, serve, viewports } from './harness.mjs';

const [desktop, phone] = process.argv.slice(2);
if (!desktop || !phone) throw new Error('usage: screenshot.mjs DESKTOP.png PHONE.png');
const [browser, server] = await Promise.all([launch(), serve()]);
try {
  const shots = [[desktop, { width: 960, height: 660 }],
    [phone, { ...viewports['phone upright'], deviceScaleFactor: 1 }]];
  for (const [out, viewport] of shots) {
    const { page } = await open(browser, server.url, { viewport });
    await press(page, answers(2, 4));
    await page.screenshot({ path: out });
    await page.close();
  }
  const { page } = await open(browser, server.url, { viewport: { ...viewports['phone upright'], deviceScaleFactor: 1 } });
  await press(page, answers(2, 3));
  await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
  await afterReading(page);
  await page.tap('[data-key="y"]');
  await page.waitForFunction(() => document.getElementById('screen').dataset.state === 'waiting', { timeout: 10000 });
  await page.screenshot({ path: phone.replace(/\.png$/, '-after-tap.png') });
  await page.close();
} finally {
  await browser.close();
  await server.close();
}
