// The page's look as computed by the browser: the normal layout, the short-window
// layout under a height of 520 px, and the keyboard focus ring.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openIntro } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const properties = [
  'box-sizing', 'height', 'width', 'margin', 'padding', 'font-family', 'font-size', 'font-weight', 'letter-spacing',
  'line-height', 'color', 'background-color', 'background-image', 'display', 'place-items', 'overflow', 'position',
  'aspect-ratio', 'border-radius', 'pointer-events', 'text-align', 'filter', 'object-fit', 'max-width', 'content',
  'text-decoration-line', 'border', 'opacity', 'outline', 'outline-offset',
];

// Computed values of `properties` for each element of the table, keyed by a short name.
function computedStyles(page) {
  return page.evaluate((names) => {
    const targets = {
      html: [document.documentElement], body: [document.body], glow: [document.body, '::before'],
      intro: [document.querySelector('main.intro')], logoTurn: [document.querySelector('.logo-turn')],
      logo: [document.querySelector('img.logo')], h1: [document.querySelector('h1')],
      tagline: [document.querySelector('.tagline')], progress: [document.querySelector('.progress')],
      fill: [document.querySelector('.progress'), '::after'], status: [document.querySelector('.status')],
      skip: [document.querySelector('a.skip')],
    };
    const result = {};
    for (const [key, [element, pseudo]] of Object.entries(targets)) {
      const style = getComputedStyle(element, pseudo);
      result[key] = Object.fromEntries(names.map((name) => [name, style.getPropertyValue(name)]));
    }
    return result;
  }, properties);
}

function expectStyles(actual, expected) {
  for (const [element, settings] of Object.entries(expected)) {
    for (const [name, value] of Object.entries(settings)) {
      const got = actual[element][name];
      if (value instanceof RegExp) assert.match(got, value, `${element} ${name}`);
      else assert.equal(got, value, `${element} ${name}`);
    }
  }
}

// Values that the short-window layout changes, as they are at 1024 px wide.
const normalValues = {
  intro: { padding: '40px 24px' },
  logoTurn: { width: '116px', height: '116px', margin: /^0px \d+(\.\d+)?px 26px$/ },
  logo: { width: '116px', height: '116px' },
  h1: { 'font-size': '48px', 'letter-spacing': '-2px', margin: '0px 0px 13px' },
  tagline: { 'font-size': '17px', 'line-height': '27.2px' },
  progress: { height: '4px', margin: /^39px \d+(\.\d+)?px 14px$/ },
  status: { margin: '12px 0px', 'font-size': '12px', 'line-height': 'normal' },
  skip: { margin: '27px 0px 0px', padding: '9px 16px' },
};

const shortValues = {
  intro: { padding: '16px 20px' },
  logoTurn: { width: '64px', height: '64px', margin: /^0px \d+(\.\d+)?px 12px$/ },
  logo: { width: '64px', height: '64px' },
  h1: { 'font-size': '32px', 'letter-spacing': '-1.3px', margin: '0px 0px 6px' },
  tagline: { 'font-size': '13px', 'line-height': '19.5px' },
  progress: { height: '3px', margin: /^18px \d+(\.\d+)?px 9px$/ },
  status: { margin: '0px', 'font-size': '11px', 'line-height': '15.4px' },
  skip: { margin: '14px 0px 0px', padding: '7px 14px' },
};

describe('normal layout', () => {
  test('every element has the settings of the design table', async () => {
    const { page, context } = await openIntro(browser);
    const styles = await computedStyles(page);
    for (const [element, values] of Object.entries(styles)) assert.equal(values['box-sizing'], 'border-box', element);
    expectStyles(styles, {
      html: { margin: '0px', height: '850px' },
      body: {
        margin: '0px', height: '850px', 'font-family': 'system-ui, -apple-system, "Segoe UI", sans-serif',
        color: 'rgb(255, 255, 255)', 'background-color': 'rgb(58, 50, 153)', display: 'grid',
        'place-items': 'center', overflow: 'hidden',
      },
      glow: {
        content: '""', position: 'fixed', width: '620px', height: '620px', 'aspect-ratio': '1 / 1',
        'border-radius': '50%', 'pointer-events': 'none',
        'background-image': /^radial-gradient\((ellipse, )?rgba\(143, 132, 255, 0\.3\d*\), (rgba\(0, 0, 0, 0\)|transparent) 67%\)$/,
      },
      intro: { position: 'relative', width: '420px', padding: '40px 24px', 'text-align': 'center' },
      logoTurn: {
        width: '116px', height: '116px', margin: '0px 128px 26px',
        filter: /^drop-shadow\(rgba\(255, 213, 74, 0\.4\d*\) 0px 8px 28px\)$/,
      },
      logo: { display: 'block', width: '116px', height: '116px', 'object-fit': 'contain' },
      h1: {
        'font-size': '48px', 'letter-spacing': '-2px', 'line-height': '52.8px', margin: '0px 0px 13px',
        'font-weight': '800',
      },
      tagline: { margin: '0px', color: 'rgb(221, 216, 251)', 'font-size': '17px', 'line-height': '27.2px' },
      progress: {
        width: '196px', 'max-width': '80%', height: '4px', margin: '39px 88px 14px',
        'background-color': 'rgb(90, 80, 200)', 'border-radius': '99px', overflow: 'hidden',
      },
      fill: {
        content: '""', display: 'block', width: /^82\.3[0-9]*px$/, height: '4px', 'border-radius': '99px',
        'background-image': 'linear-gradient(90deg, rgb(255, 213, 74), rgb(255, 229, 138))',
      },
      status: { 'font-size': '12px', 'letter-spacing': '0.2px', color: 'rgb(207, 202, 243)', margin: '12px 0px' },
      skip: {
        display: 'inline-block', margin: '27px 0px 0px', padding: '9px 16px', color: 'rgb(255, 255, 255)',
        'text-decoration-line': 'none', 'font-size': '13px', 'border-radius': '9px',
        border: '1px solid rgb(154, 144, 255)', 'background-color': 'rgba(0, 0, 0, 0)', 'background-image': 'none',
      },
    });
    await context.close();
  });

  test('the glow lies centred behind the content, which sits in the middle both ways', async () => {
    const { page, context } = await openIntro(browser);
    const layout = await page.evaluate(() => {
      const box = document.querySelector('main').getBoundingClientRect();
      return { centreX: box.left + box.width / 2, centreY: box.top + box.height / 2 };
    });
    assert.ok(Math.abs(layout.centreX - 640) < 1 && Math.abs(layout.centreY - 425) < 1, JSON.stringify(layout));
    // With the content hidden, the glow is a circle of light round the middle, gone at the corners.
    await page.evaluate(() => { document.querySelector('main').style.visibility = 'hidden'; });
    const shot = await page.screenshot({ animations: 'disabled' });
    const [centre, left, right, above, below, corner] = await pixelsAt(page, shot,
      [[640, 425], [440, 425], [840, 425], [640, 225], [640, 625], [4, 4]]);
    assert.deepEqual(corner, [58, 50, 153]);
    assert.ok(centre[0] > corner[0] + 15 && centre[2] > corner[2] + 15, `${centre} vs ${corner}`);
    assert.ok(left[0] > corner[0] && left[0] < centre[0], `${left}`);
    for (const side of [right, above, below]) {
      assert.ok(side.every((v, i) => Math.abs(v - left[i]) <= 2), `${side} vs ${left}`);
    }
    await context.close();
  });

  // The glow is a fixed box, so its place comes from its own insets and margins, not
  // from the body's grid (which not every engine applies to a fixed box).
  test('the glow\'s box is centred in the viewport at any size', async () => {
    for (const viewport of [
      { width: 1280, height: 850 }, { width: 1281, height: 851 }, { width: 300, height: 700 },
      { width: 1024, height: 500 }, { width: 2560, height: 1440 },
    ]) {
      const { page, context } = await openIntro(browser, undefined, { viewport });
      const box = await page.evaluate(() => {
        const style = getComputedStyle(document.body, '::before');
        const px = (name) => parseFloat(style.getPropertyValue(name));
        return {
          left: px('left') + px('margin-left'), top: px('top') + px('margin-top'),
          width: px('width'), height: px('height'), transform: style.transform,
        };
      });
      const size = Math.min(0.9 * viewport.width, 620);
      const where = `${viewport.width}x${viewport.height}: ${JSON.stringify(box)}`;
      assert.equal(box.transform, 'none', where);
      assert.ok(Math.abs(box.width - size) < 0.01 && Math.abs(box.height - size) < 0.01, where);
      assert.ok(Math.abs(box.left + box.width / 2 - viewport.width / 2) < 0.5, where);
      assert.ok(Math.abs(box.top + box.height / 2 - viewport.height / 2) < 0.5, where);
      await context.close();
    }
  });

  test('sizes follow the viewport: the heading and tagline clamp, the bar keeps within the intro', async () => {
    const { page, context } = await openIntro(browser, undefined, { viewport: { width: 300, height: 700 } });
    const sizes = await page.evaluate(() => ({
      h1: getComputedStyle(document.querySelector('h1')).fontSize,
      tagline: getComputedStyle(document.querySelector('.tagline')).fontSize,
      intro: document.querySelector('main').getBoundingClientRect().width,
      bar: document.querySelector('.progress').getBoundingClientRect().width,
      glow: getComputedStyle(document.body, '::before').width,
      scrolls: document.scrollingElement.scrollHeight > innerHeight || document.body.scrollWidth > innerWidth,
    }));
    assert.equal(sizes.h1, '36px');
    assert.equal(sizes.tagline, '14px');
    assert.equal(sizes.intro, 264);
    assert.ok(Math.abs(sizes.bar - 0.8 * (264 - 48)) < 0.01, String(sizes.bar));
    assert.equal(sizes.glow, '270px');
    assert.equal(sizes.scrolls, false);
    await context.close();
  });
});

describe('short-window layout', () => {
  for (const [height, expected] of [[520, shortValues], [521, normalValues]]) {
    test(`at a viewport height of ${height} px the ${height === 520 ? 'short-window' : 'normal'} values apply`,
      async () => {
        const { page, context } = await openIntro(browser, undefined, { viewport: { width: 1024, height } });
        expectStyles(await computedStyles(page), expected);
        await context.close();
      });
  }

  test('the whole intro fits a 1024 x 500 window', async () => {
    const { page, context } = await openIntro(browser, undefined, { viewport: { width: 1024, height: 500 } });
    const box = await page.evaluate(() => document.querySelector('main').getBoundingClientRect().toJSON());
    assert.ok(box.top >= 0 && box.bottom <= 500, JSON.stringify(box));
    await context.close();
  });
});

describe('focus ring', () => {
  test('shows under keyboard focus only', async () => {
    const { page, context } = await openIntro(browser);
    const ring = () => page.evaluate(() => {
      const link = document.querySelector('a.skip');
      const style = getComputedStyle(link);
      return {
        focused: document.activeElement === link, visible: link.matches(':focus-visible'),
        outline: style.outlineStyle === 'none' ? 'none' : `${style.outlineWidth} ${style.outlineStyle} ${style.outlineColor}`,
        offset: style.outlineOffset,
      };
    });
    await page.keyboard.press('Tab');
    assert.deepEqual(await ring(), { focused: true, visible: true, outline: '3px solid rgb(255, 229, 138)', offset: '4px' });
    await page.evaluate(() => document.activeElement.blur());
    // A pointer press focuses the link without the ring (released elsewhere, so it does not navigate).
    const box = await page.locator('a.skip').boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    const pressed = await ring();
    await page.mouse.move(5, 5);
    await page.mouse.up();
    assert.equal(pressed.focused, true);
    assert.equal(pressed.visible, false);
    assert.equal(pressed.outline, 'none');
    await context.close();
  });
});

// Reads pixels of a PNG screenshot by drawing it on a canvas inside the page
// (as a data: image, the one kind of outside image the page allows).
async function pixelsAt(page, png, points) {
  return page.evaluate(async ({ data, points }) => {
    const img = new Image();
    img.src = `data:image/png;base64,${data}`;
    await img.decode();
    const canvas = new OffscreenCanvas(img.naturalWidth, img.naturalHeight);
    const ctx = canvas.getContext('2d');
    ctx.drawImage(img, 0, 0);
    return points.map(([x, y]) => [...ctx.getImageData(x, y, 1, 1).data.slice(0, 3)]);
  }, { data: png.toString('base64'), points });
}
