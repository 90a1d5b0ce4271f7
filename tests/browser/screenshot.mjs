// The README's picture of the year page: the demo books' page, with last
// year's books kept beside them, as the installed chromium draws it at a
// desktop width: the heading, the year at a glance and the months against
// last year.
//
//   node screenshot.mjs TALLIMON SOURCE OUT.png
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { keepLastYear } from './books.mjs';

const [TALLIMON, SOURCE, OUT] = process.argv.slice(2);
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tallimon-shot.'));
const books = path.join(tmp, 'demo');
fs.cpSync(path.join(SOURCE, 'data', 'demo'), books, { recursive: true });
keepLastYear(books);
const html = path.join(tmp, 'year.html');
fs.writeFileSync(html, execFileSync(TALLIMON, ['-C', books, 'export', 'html', '--date', '05-02-2026']));
const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args });
try {
  const page = await browser.newPage({ viewport: { width: 1100, height: 900 } });
  await page.goto(`file://${html}`);
  const bottom = await page.evaluate(() =>
    document.querySelector('#h-against').closest('section').querySelector('table').getBoundingClientRect().bottom + 8);
  await page.screenshot({ path: OUT, fullPage: true, clip: { x: 0, y: 0, width: 1100, height: Math.ceil(bottom) } });
} finally {
  await browser.close();
  fs.rmSync(tmp, { recursive: true, force: true });
}
