// The page keeps nothing and sends nothing: no request but for its own
// files, no cookies, no storage, and a policy that lets nothing else in; in
// Chromium and in Firefox.
import assert from 'node:assert/strict';
import { readFile, stat } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { answers, engines, open, pageFiles, press, webDir, sharedBrowser }
  from './harness.mjs';

const policy = "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src data:; " +
  "base-uri 'none'; form-action 'none'";

for (const engine of engines) describe(engine, () => {
  const shared = sharedBrowser(engine);

  test('a whole run asks for the page\'s own files only, and leaves nothing stored', async () => {
    const context = await shared.browser.createBrowserContext();
    const page = await context.newPage();
    const asked = [];
    page.on('request', (request) => asked.push(request.url()));
    const violations = [];
    page.on('console', (message) => { if (/Content.Security.Policy/i.test(message.text())) violations.push(message.text()); });
    await page.evaluateOnNewDocument(() => {
      document.addEventListener('securitypolicyviolation', (event) => { window.adqViolations = (window.adqViolations || 0) + 1; });
    });
    await page.goto(shared.server.url);
    await press(page, answers(12));

    // The browser's own requests (the favicon) count too, and so do data: ones.
    assert.deepEqual(asked.filter((url) => !url.startsWith('data:')).sort(),
      [shared.server.url, `${shared.server.url}adq.css`, `${shared.server.url}adq.js`]);
    assert.deepEqual(shared.server.requests.sort(), ['/', '/adq.css', '/adq.js']);
    assert.deepEqual(asked.filter((url) => url.startsWith('data:') && url !== 'data:,'), []);
    assert.deepEqual(violations, []);
    assert.equal(await page.evaluate(() => window.adqViolations || 0), 0);

    assert.deepEqual(await page.cookies(), []);
    const stored = await page.evaluate(async () => ({
      cookie: document.cookie,
      local: localStorage.length,
      session: sessionStorage.length,
      databases: (await indexedDB.databases()).length,
      caches: (await caches.keys()).length,
    }));
    assert.deepEqual(stored, { cookie: '', local: 0, session: 0, databases: 0, caches: 0 });
    await context.close();
  });

  test('the page\'s policy allows its own script and WebAssembly, and no inline style or script', async () => {
    const html = await readFile(join(webDir, 'index.html'), 'utf8');
    const meta = html.match(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/);
    assert.equal(meta?.[1], policy);
    assert.match(html, /<link rel="icon" href="data:,">/);
    // No inline style or script for the policy to have to allow.
    assert.doesNotMatch(html, /\sstyle=|<style|<script>|\son[a-z]+=/i);
    assert.deepEqual([...html.matchAll(/<script[^>]*>/g)].map((m) => m[0]), ['<script src="adq.js" defer>']);
    // No eval in the script.
    const script = await readFile(join(webDir, 'adq.js'), 'utf8');
    assert.doesNotMatch(script, /\beval\(|new Function\(/);

    // And the policy holds: an inline script or style, or a request elsewhere, is refused.
    const { page } = await open(shared.browser, shared.server.url);
    const refused = await page.evaluate(async () => {
      const seen = [];
      document.addEventListener('securitypolicyviolation', (event) => seen.push(event.violatedDirective));
      const script = document.createElement('script');
      script.textContent = 'window.ranInline = true';
      document.head.append(script);
      const style = document.createElement('style');
      style.textContent = 'body { display: none }';
      document.head.append(style);
      const fetched = await fetch('/adq.css').then(() => 'fetched', () => 'refused');
      await new Promise((done) => setTimeout(done, 0));  // violations are reported in a task of their own
      return { ran: window.ranInline === true, hidden: getComputedStyle(document.body).display === 'none', fetched,
        seen: seen.sort() };
    });
    assert.deepEqual(refused, { ran: false, hidden: false, fetched: 'refused',
      seen: ['connect-src', 'script-src-elem', 'style-src-elem'] });
    await page.close();
  });

});

test('everything the page needs is under 150 KB, its WebAssembly inside its script', async () => {
  const sizes = await Promise.all(pageFiles.map(async (name) => (await stat(join(webDir, name))).size));
  const total = sizes.reduce((sum, size) => sum + size, 0);
  assert.ok(total < 150 * 1024, `${total} bytes`);
  const script = await readFile(join(webDir, 'adq.js'), 'utf8');
  assert.match(script, /data:application\/octet-stream;base64,AGFzbQ/);
});
