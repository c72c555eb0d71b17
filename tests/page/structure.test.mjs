// What the intro page holds and what it lets itself load.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { introPage, launchBrowser, openIntro, siteURL } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

describe('structure and texts', () => {
  test('the head holds the charset, viewport, policy, title and one style sheet, in order', async () => {
    assert.ok(introPage.startsWith('<!doctype html>\n<html lang="tr">\n'));
    const { page, context } = await openIntro(browser);
    const head = await page.evaluate(() => ({
      doctype: document.doctype?.name,
      lang: document.documentElement.lang,
      title: document.title,
      children: [...document.head.children].map((e) => [e.localName, e.getAttribute('charset') ?? e.getAttribute('name') ??
        e.getAttribute('http-equiv'), e.getAttribute('content')]),
    }));
    assert.equal(head.doctype, 'html');
    assert.equal(head.lang, 'tr');
    assert.equal(head.title, 'Korvane açılıyor');
    assert.deepEqual(head.children, [
      ['meta', 'utf-8', null],
      ['meta', 'viewport', 'width=device-width,initial-scale=1'],
      ['meta', 'Content-Security-Policy',
        "default-src 'none'; img-src data:; style-src 'unsafe-inline'; script-src 'unsafe-inline'"],
      ['title', null, null],
      ['style', null, null],
    ]);
    await context.close();
  });

  test('the body holds the labelled main element and the timer script', async () => {
    const { page, context } = await openIntro(browser);
    const body = await page.evaluate(() => {
      const main = document.querySelector('body > main');
      const img = main.querySelector('.logo-turn > img');
      return {
        bodyChildren: [...document.body.children].map((e) => e.localName),
        mainClass: main.className,
        mainLabel: main.getAttribute('aria-label'),
        mainChildren: [...main.children].map((e) => `${e.localName}.${e.className}`),
        img: {
          className: img.className, alt: img.alt, width: img.getAttribute('width'), height: img.getAttribute('height'),
          dataURL: img.getAttribute('src').startsWith('data:image/png;base64,'),
        },
        heading: main.querySelector('h1').textContent,
        tagline: main.querySelector('.tagline').textContent,
        progress: {
          empty: main.querySelector('.progress').childNodes.length === 0,
          attributes: [...main.querySelector('.progress').attributes].map((a) => `${a.name}=${a.value}`),
        },
        status: [main.querySelector('.status').getAttribute('role'), main.querySelector('.status').textContent],
        link: {
          attributes: [...main.querySelector('a').attributes].map((a) => `${a.name}=${a.value}`),
          text: main.querySelector('a').textContent,
        },
        script: document.querySelector('body > script').textContent,
        focusable: document.querySelectorAll('a[href], button, input, select, textarea, [tabindex], [contenteditable]').length,
      };
    });
    assert.deepEqual(body.bodyChildren, ['main', 'script']);
    assert.equal(body.mainClass, 'intro');
    assert.equal(body.mainLabel, 'Korvane açılışı');
    assert.deepEqual(body.mainChildren,
      ['div.logo-turn', 'h1.', 'p.tagline', 'div.progress', 'p.status', 'a.skip']);
    assert.deepEqual(body.img, { className: 'logo', alt: 'Korvane logosu', width: '116', height: '116', dataURL: true });
    assert.equal(body.heading, 'Korvane');
    assert.equal(body.tagline, 'Bir forumdan daha fazlası.');
    // No value attributes: an indeterminate bar.
    assert.deepEqual(body.progress, {
      empty: true, attributes: ['class=progress', 'role=progressbar', 'aria-label=Korvane hazırlanıyor'],
    });
    assert.deepEqual(body.status, ['status', 'Korvane açılıyor\u2026']);
    // No target attribute: the link opens in the same view.
    assert.deepEqual(body.link, { attributes: ['class=skip', `href=${siteURL}`], text: 'Hemen aç' });
    assert.equal(body.script, `setTimeout(function(){location.replace('${siteURL}')},5000)`);
    assert.equal(body.focusable, 1);
    await context.close();
  });

  test('assistive technology finds the landmark, image, heading, bar, status and link', async () => {
    const { page, context } = await openIntro(browser);
    const main = page.getByRole('main', { name: 'Korvane açılışı', exact: true });
    for (const [role, name] of [['img', 'Korvane logosu'], ['heading', 'Korvane'],
      ['progressbar', 'Korvane hazırlanıyor'], ['link', 'Hemen aç']]) {
      assert.equal(await main.getByRole(role, { name, exact: true }).count(), 1, role);
    }
    assert.equal(await main.getByRole('status').textContent(), 'Korvane açılıyor\u2026');
    assert.equal(await page.getByRole('progressbar').getAttribute('aria-valuenow'), null);
    await context.close();
  });

  test('a logo that is present decodes as a 512 x 512 image', async (t) => {
    const { page, context } = await openIntro(browser);
    const logo = await page.evaluate(async () => {
      const img = document.querySelector('img.logo');
      const hasData = img.getAttribute('src').length > 'data:image/png;base64,'.length;
      if (hasData) await img.decode();
      return { hasData, width: img.naturalWidth, height: img.naturalHeight };
    });
    await context.close();
    if (!logo.hasData) return t.skip('the compiled-in logo is empty');
    assert.deepEqual(logo, { hasData: true, width: 512, height: 512 });
  });
});

describe('content security policy', () => {
  test('outside images, scripts, styles, frames and fetches are refused before any request', async () => {
    const { page, context, strayRequests, siteVisits } = await openIntro(browser);
    const outcome = await page.evaluate(async (site) => {
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(e.effectiveDirective));
      const loaded = (el) => new Promise((resolve) => {
        el.onload = () => resolve('loaded');
        el.onerror = () => resolve('error');
        setTimeout(() => resolve('nothing'), 1000);
      });
      const img = Object.assign(document.createElement('img'), { src: 'https://images.example.invalid/a.png' });
      const siteImg = Object.assign(document.createElement('img'), { src: `${site}favicon.ico` });
      const script = Object.assign(document.createElement('script'), { src: 'https://scripts.example.invalid/a.js' });
      const style = Object.assign(document.createElement('link'), { rel: 'stylesheet', href: 'https://css.example.invalid/a.css' });
      const results = [loaded(img), loaded(siteImg), loaded(script), loaded(style)];
      document.body.append(img, siteImg, script, style);
      const fetched = await fetch(`${site}api`).then(() => 'fetched', () => 'refused');
      const frame = document.createElement('iframe');
      frame.src = site;
      document.body.append(frame);
      // A data: image is the one outside source the page may use.
      const dataImg = Object.assign(document.createElement('img'), {
        src: 'data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7',
      });
      const dataResult = loaded(dataImg);
      document.body.append(dataImg);
      const elements = await Promise.all(results);
      await new Promise((resolve) => setTimeout(resolve, 200));
      return { elements, fetched, data: await dataResult, violations: [...new Set(violations)].sort() };
    }, siteURL);
    assert.deepEqual(outcome.elements, ['error', 'error', 'error', 'error']);
    assert.equal(outcome.fetched, 'refused');
    assert.equal(outcome.data, 'loaded');
    assert.deepEqual(outcome.violations, ['connect-src', 'frame-src', 'img-src', 'script-src-elem', 'style-src-elem']);
    assert.deepEqual(strayRequests, []);
    assert.deepEqual(siteVisits, []);
    await context.close();
  });
});
