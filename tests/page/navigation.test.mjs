// How the intro page leaves: the timer, the link, and a page whose logo is missing.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { emptyLogoPage, introPage, launchBrowser, openIntro, siteURL } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const historyLength = (page) => page.evaluate(() => history.length);

describe('timer', () => {
  test('replaces the page with the site at 5000 ms, leaving no way back to the intro', async () => {
    const { page, context, siteVisits, strayRequests } = await openIntro(browser, introPage, { fakeClock: true });
    const before = await historyLength(page);
    await page.clock.runFor(4999);
    assert.deepEqual(siteVisits, []);
    assert.equal(await page.locator('main.intro').count(), 1);
    await page.clock.runFor(1);
    await page.waitForURL(siteURL);
    assert.equal(await page.title(), 'Korvane site stub');
    assert.equal(await historyLength(page), before, 'location.replace adds no history entry');
    assert.equal(await page.goBack(), null);
    assert.equal(page.url(), siteURL);
    assert.equal(await page.locator('main.intro').count(), 0);
    assert.deepEqual(siteVisits, [siteURL]);
    assert.deepEqual(strayRequests, []);
    await context.close();
  });

  test('fires after five seconds of real time', async () => {
    const started = Date.now();
    const { page, context, siteVisits } = await openIntro(browser);
    const loaded = Date.now();
    await page.waitForURL(siteURL, { timeout: 9000 });
    const elapsed = Date.now() - started;
    assert.ok(elapsed >= 4990, `navigated after ${elapsed} ms`);
    assert.ok(Date.now() - loaded < 6500, `navigated ${Date.now() - loaded} ms after the page loaded`);
    assert.deepEqual(siteVisits, [siteURL]);
    await context.close();
  });
});

describe('link', () => {
  test('takes focus with Tab before it shows, and Enter opens the site at once', async () => {
    const { page, context, siteVisits, strayRequests } = await openIntro(browser, introPage, { fakeClock: true });
    const before = await historyLength(page);
    await page.keyboard.press('Tab');
    const focus = await page.evaluate(() => ({
      link: document.activeElement === document.querySelector('a.skip'),
      opacity: Number(getComputedStyle(document.activeElement).opacity),
    }));
    assert.equal(focus.link, true);
    assert.ok(focus.opacity < 1, 'the link is focused before its reveal has finished');
    await page.keyboard.press('Enter');
    await page.waitForURL(siteURL);
    assert.deepEqual(siteVisits, [siteURL]);
    // An ordinary navigation: the intro stays behind as the previous entry.
    assert.equal(await historyLength(page), before + 1);
    // The intro's timer went with its document.
    await page.clock.runFor(10000);
    assert.deepEqual(siteVisits, [siteURL]);
    assert.equal(page.url(), siteURL);
    assert.deepEqual(strayRequests, []);
    await context.close();
  });

  test('a click opens the site in the same view', async () => {
    const { page, context, siteVisits } = await openIntro(browser, introPage, { fakeClock: true });
    const pagesBefore = context.pages().length;
    await page.evaluate(() => { for (const a of document.getAnimations()) if (a.animationName !== 'loading') a.finish(); });
    await page.locator('a.skip').click();
    await page.waitForURL(siteURL);
    assert.equal(context.pages().length, pagesBefore);
    assert.deepEqual(siteVisits, [siteURL]);
    await context.close();
  });
});

describe('empty logo', () => {
  test('the frame keeps its 116 px and shows the alternative text; the timer still works', async () => {
    assert.ok(emptyLogoPage.includes('src="data:image/png;base64,"'));
    const { page, context, siteVisits, strayRequests } = await openIntro(browser, emptyLogoPage, { fakeClock: true });
    await page.evaluate(() => { for (const a of document.getAnimations()) if (a.animationName !== 'loading') a.finish(); });
    const layout = await page.evaluate(() => {
      const img = document.querySelector('img.logo');
      const frame = document.querySelector('.logo-turn');
      return {
        broken: img.complete && img.naturalWidth === 0,
        frame: [frame.offsetWidth, frame.offsetHeight],
        img: [img.offsetWidth, img.offsetHeight],
        headingTop: document.querySelector('h1').getBoundingClientRect().top,
      };
    });
    assert.deepEqual({ ...layout, headingTop: undefined },
      { broken: true, frame: [116, 116], img: [116, 116], headingTop: undefined });

    // The same layout as with the compiled-in logo.
    const reference = await openIntro(browser, introPage);
    await reference.page.evaluate(() => { for (const a of document.getAnimations()) if (a.animationName !== 'loading') a.finish(); });
    const referenceTop = await reference.page.evaluate(() => document.querySelector('h1').getBoundingClientRect().top);
    await reference.context.close();
    assert.equal(layout.headingTop, referenceTop);

    // The frame paints the alternative text: it looks different once the text is gone.
    const withAlt = await page.locator('.logo-turn').screenshot({ animations: 'disabled' });
    await page.evaluate(() => { document.querySelector('img.logo').alt = ''; });
    const withoutAlt = await page.locator('.logo-turn').screenshot({ animations: 'disabled' });
    assert.notEqual(Buffer.compare(withAlt, withoutAlt), 0);

    await page.clock.runFor(5000);
    await page.waitForURL(siteURL);
    assert.deepEqual(siteVisits, [siteURL]);
    assert.deepEqual(strayRequests, []);
    await context.close();
  });
});
