// The page's animations, and how it rests when the user asks for reduced motion.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openIntro, siteURL } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const revealFrames = [
  { offset: 0, opacity: '0', transform: 'translateY(9px)' },
  { offset: 1, opacity: '1', transform: 'translateY(0px)' },
];

// [selector, pseudo-element, name, duration, delay, easing, iterations, fill mode, frames]
const animationTable = [
  ['.logo-turn', null, 'turn', '0.9s', '0s', 'cubic-bezier(0.2, 0.75, 0.25, 1)', '1', 'both',
    [{ offset: 0, transform: 'rotate(0deg)' }, { offset: 1, transform: 'rotate(360deg)' }]],
  ['img.logo', null, 'bounce', '0.6s', '0.9s', 'cubic-bezier(0.3, 0.05, 0.35, 1)', '1', 'both',
    [{ offset: 0, transform: 'translateY(0px)' }, { offset: 0.45, transform: 'translateY(-24px)' },
      { offset: 1, transform: 'translateY(0px)' }]],
  ['h1', null, 'reveal', '0.6s', '1.1s', 'ease-out', '1', 'forwards', revealFrames],
  ['.tagline', null, 'reveal', '0.6s', '1.5s', 'ease-out', '1', 'forwards', revealFrames],
  ['.progress', null, 'reveal', '0.5s', '1.75s', 'ease-out', '1', 'forwards', revealFrames],
  ['.status', null, 'reveal', '0.5s', '1.75s', 'ease-out', '1', 'forwards', revealFrames],
  ['a.skip', null, 'reveal', '0.5s', '3s', 'ease-out', '1', 'forwards', revealFrames],
  ['.progress', '::after', 'loading', '1.05s', '0s', 'ease-in-out', 'infinite', 'none',
    [{ offset: 0, transform: 'translateX(-110%)' }, { offset: 1, transform: 'translateX(345%)' }]],
];

const revealed = ['h1', '.tagline', '.progress', '.status', 'a.skip'];

function animationSettings(page) {
  return page.evaluate((table) => table.map(([selector, pseudo]) => {
    const s = getComputedStyle(document.querySelector(selector), pseudo);
    return [s.animationName, s.animationDuration, s.animationDelay, s.animationTimingFunction,
      s.animationIterationCount, s.animationFillMode];
  }), animationTable);
}

// Each running animation: what it animates, its keyframes (offset and the
// animated properties only) and its place on the timeline.
function runningAnimations(page) {
  return page.evaluate(() => document.getAnimations().map((a) => {
    const target = a.effect.target;
    return {
      element: target.localName === 'img' ? 'img.logo' : target.localName === 'a' ? 'a.skip'
        : target.localName === 'h1' ? 'h1' : `.${target.className}`,
      pseudo: a.effect.pseudoElement,
      name: a.animationName,
      frames: a.effect.getKeyframes().map(({ offset, easing, composite, computedOffset, ...values }) =>
        ({ offset: Math.round(offset * 100) / 100, ...values })),
      startTime: a.startTime,
    };
  }));
}

describe('animations', () => {
  test('each element runs its keyframes with the tabled timing', async () => {
    const { page, context } = await openIntro(browser);
    assert.deepEqual(await animationSettings(page), animationTable.map((row) => row.slice(2, 8)));

    const running = await runningAnimations(page);
    assert.equal(running.length, animationTable.length);
    for (const [selector, pseudo, name, , , , , , frames] of animationTable) {
      const found = running.find((a) => a.element === selector && a.pseudo === pseudo);
      assert.ok(found, `${selector}${pseudo ?? ''} is not animated`);
      assert.equal(found.name, name);
      // Only transform and opacity move, so nothing needs a new layout.
      assert.deepEqual(found.frames, frames, `${name} on ${selector}`);
    }
    // All start together with the first paint; the delays set them apart.
    assert.equal(new Set(running.map((a) => a.startTime)).size, 1);
    await context.close();
  });

  test('the texts, bar and link stay hidden until revealed, and everything comes to rest in place', async () => {
    const { page, context } = await openIntro(browser);
    const state = () => page.evaluate((selectors) => ({
      opacity: selectors.map((s) => getComputedStyle(document.querySelector(s)).opacity),
      transforms: ['.logo-turn', 'img.logo', ...selectors].map((s) => getComputedStyle(document.querySelector(s)).transform),
    }), revealed);
    // At the first frame each of them waits for its delay with opacity 0.
    await page.evaluate(() => {
      for (const a of document.getAnimations()) { a.pause(); a.currentTime = 0; }
    });
    assert.deepEqual((await state()).opacity, ['0', '0', '0', '0', '0']);

    await page.evaluate(() => {
      for (const a of document.getAnimations()) if (a.animationName !== 'loading') a.finish();
    });
    const rest = await state();
    assert.deepEqual(rest.opacity, ['1', '1', '1', '1', '1']);
    // rotate(360deg) and translateY(0) are identity matrices.
    for (const transform of rest.transforms) {
      assert.match(transform, /^(none|matrix\(1, (-?0|-?\d\.\d+e-\d+), (-?0|-?\d\.\d+e-\d+), 1, 0, 0\))$/);
    }
    await context.close();
  });

  test('the fill sweeps from wholly left of the track to wholly right of it', async () => {
    const { page, context } = await openIntro(browser);
    const positions = await page.evaluate(() => {
      const sweep = document.getAnimations().find((a) => a.animationName === 'loading');
      sweep.pause();
      const fill = getComputedStyle(document.querySelector('.progress'), '::after');
      const at = (ms) => {
        sweep.currentTime = ms;
        return new DOMMatrixReadOnly(fill.transform).m41 / parseFloat(fill.width);
      };
      return [at(0), at(525), at(1049.9), at(1050 + 525)];
    });
    assert.ok(Math.abs(positions[0] + 1.1) < 0.001, String(positions));
    assert.ok(Math.abs(positions[1] - 1.175) < 0.01, String(positions));  // ease-in-out is symmetric
    assert.ok(Math.abs(positions[2] - 3.45) < 0.01, String(positions));
    assert.ok(Math.abs(positions[3] - positions[1]) < 0.001, 'the sweep repeats');
    await context.close();
  });
});

describe('reduced motion', () => {
  for (const height of [850, 520]) {
    test(`nothing moves and everything shows at once (${height} px high)`, async () => {
      const { page, context } = await openIntro(browser, undefined,
        { reducedMotion: 'reduce', viewport: { width: 1280, height } });
      const state = await page.evaluate((selectors) => {
        const fill = getComputedStyle(document.querySelector('.progress'), '::after');
        return {
          animations: document.getAnimations().length,
          names: ['.logo-turn', 'img.logo', ...selectors].map((s) => getComputedStyle(document.querySelector(s)).animationName),
          opacity: selectors.map((s) => getComputedStyle(document.querySelector(s)).opacity),
          fillName: fill.animationName,
          fillShift: new DOMMatrixReadOnly(fill.transform).m41 / parseFloat(fill.width),
          logo: getComputedStyle(document.querySelector('.logo-turn')).width,
        };
      }, revealed);
      assert.equal(state.animations, 0);
      assert.deepEqual(state.names, ['none', 'none', 'none', 'none', 'none', 'none', 'none']);
      assert.deepEqual(state.opacity, ['1', '1', '1', '1', '1']);
      assert.equal(state.fillName, 'none');
      assert.ok(Math.abs(state.fillShift - 0.7) < 0.001, String(state.fillShift));
      // Both media queries apply independently.
      assert.equal(state.logo, height === 520 ? '64px' : '116px');
      await context.close();
    });
  }

  test('the timer still replaces the page after 5000 ms', async () => {
    const { page, context, siteVisits } = await openIntro(browser, undefined, { reducedMotion: 'reduce', fakeClock: true });
    await page.clock.runFor(4999);
    assert.deepEqual(siteVisits, []);
    await page.clock.runFor(1);
    await page.waitForURL(siteURL);
    assert.deepEqual(siteVisits, [siteURL]);
    await context.close();
  });
});
