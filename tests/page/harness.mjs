// Shared set-up of the intro page tests: the system's Chromium, the filled pages
// written by write_intro_page, and a browser context that never reaches a network.
import { accessSync, constants, readFileSync } from 'node:fs';
import { delimiter, join } from 'node:path';
import { chromium } from 'playwright-core';

function findOnPath(name) {
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    const candidate = join(dir, name);
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  throw new Error(`${name} is not on PATH`);
}

function readPage(variable) {
  const path = process.env[variable];
  if (!path) throw new Error(`${variable} must name a page written by write_intro_page (tests/page/run sets it)`);
  return readFileSync(path, 'utf8');
}

// The page with the compiled-in logo, and one built with an empty logo.
export const introPage = readPage('INTRO_PAGE');
export const emptyLogoPage = readPage('INTRO_PAGE_EMPTY_LOGO');

// The link and the timer must agree on the target; the tests read it from the link.
export const siteURL = introPage.match(/<a class="skip" href="([^"]+)"/)[1];

export const siteStub = '<!doctype html><title>Korvane site stub</title><h1>site</h1>';

export function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? findOnPath('chromium'),
    headless: true,
    args: ['--headless', '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run'],
  });
}

// Opens `html` as a document given as a string. Every request goes through the
// route: the site address gets the stub, anything else is recorded and refused.
// Options: viewport, reducedMotion, fakeClock (a paused clock that the test moves).
export async function openIntro(browser, html = introPage, options = {}) {
  const context = await browser.newContext({
    viewport: options.viewport ?? { width: 1280, height: 850 },
    reducedMotion: options.reducedMotion ?? 'no-preference',
    serviceWorkers: 'block',
  });
  // Every wait here is for something due within a few seconds; fail fast otherwise.
  context.setDefaultTimeout(10000);
  const siteVisits = [];
  const strayRequests = [];
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (url === siteURL) {
      siteVisits.push(url);
      return route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: siteStub });
    }
    strayRequests.push(url);
    return route.abort('blockedbyclient');
  });
  const page = await context.newPage();
  if (options.fakeClock) {
    await page.clock.install({ time: 0 });
    await page.clock.pauseAt(1000);
  }
  await page.setContent(html);
  return { page, context, siteVisits, strayRequests };
}
