// tallimon export html in a real browser: the installed chromium, driven
// headless by playwright-core (which never downloads a browser of its own).
//
//   node year_page_test.mjs TALLIMON SOURCE BUILD
//
// On the demo books, a generated year starting in July, books with a month
// at a loss and books with no entries, it checks the rendered page: the
// figures in the DOM against `tallimon print pl-summary` and the month/YTD
// reports of every month; each bar's drawn length (from the layout) against
// its figure; nothing wider than a 360 px window; no request for anything
// but the page; and the page printed to PDF on A4 and Letter, whose first
// sheet holds the year at a glance and whose table rows stay whole.
// A missing chromium fails the test: there is nothing to skip to.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const [TALLIMON, SOURCE, BUILD] = process.argv.slice(2);
if (!TALLIMON || !SOURCE || !BUILD) {
  console.error('usage: node year_page_test.mjs TALLIMON SOURCE BUILD');
  process.exit(2);
}
const failures = [];
const fail = (books, message) => failures.push(`${books}: ${message}`);

// --- the browser --------------------------------------------------------

function findOnPath(names) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  return null;
}

let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  console.error('FAIL: playwright-core is not installed here: npm ci --prefix tests/browser');
  process.exit(1);
}

const browserPath = process.env.CHROMIUM || findOnPath(['chromium', 'chromium-browser']);
if (!browserPath) {
  console.error('FAIL: no chromium found (on PATH or in $CHROMIUM); apt-get install chromium');
  process.exit(1);
}

const browserArgs = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];
// Chromium refuses to start its sandbox as root (CI runs as root).
if (process.getuid && process.getuid() === 0) browserArgs.push('--no-sandbox');

// --- the books and what the reports print --------------------------------

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tallimon-browser.'));
const run = (program, args) => execFileSync(program, args, { maxBuffer: 64 << 20 });
const tallimon = (books, ...args) => run(TALLIMON, ['-C', books, ...args]).toString('latin1');

function copyBooks(from, to) {
  fs.mkdirSync(to);
  for (const f of fs.readdirSync(from)) fs.copyFileSync(path.join(from, f), path.join(to, f));
  return to;
}

// The starter books with a few month totals set in the summary: month 1 at
// a profit, month 2 at a loss, and a company name that needs escaping and
// converting (code page 437's 0x82 is é).
function lossBooks(folder) {
  copyBooks(path.join(SOURCE, 'data', 'starter'), folder);
  const file = path.join(folder, 'SUMMARY.TMD');
  const lines = fs.readFileSync(file).toString('latin1').split('\r\n');
  lines[0] = '"' + 'Caf\x82 <b>&amp; Co'.padEnd(20) + '",1,"2026"';
  const pe = (a, m) => 1 + 60 * (m - 1) + (a - 1);
  const si = (a, m) => 721 + 15 * (m - 1) + (a - 1);
  lines[si(1, 1)] = '300';
  lines[pe(1, 1)] = '120';
  lines[si(1, 2)] = '100';
  lines[pe(26, 2)] = '450.25';
  lines[pe(49, 2)] = '999';  // not part of profit/loss
  fs.writeFileSync(file, Buffer.from(lines.join('\r\n'), 'latin1'));
  return folder;
}

const NUMBER = /^-?[\d,]+\.\d\d$/;
const cents = (text) => {
  const t = text.trim();
  if (!NUMBER.test(t)) throw new Error(`not an amount: '${text}'`);
  return Math.round(Number(t.replace(/,/g, '')) * 100);
};

// Figure names of the page (data-fig) and the cents the reports print.
function expectedFigures(books) {
  const want = new Map();
  const rows = { I: [], E: [], P: [] };
  for (const line of tallimon(books, 'print', 'pl-summary', '--date', '01-02-2027').split('\r\n')) {
    const m = /^([IEP]) (.*)$/.exec(line);
    if (m) rows[m[1]].push(m[2].trim().split(/\s+/).map(cents));
  }
  for (const r of ['I', 'E', 'P']) {
    const [quarters, ...blocks] = rows[r];
    quarters.slice(0, 4).forEach((v, q) => want.set(`pl.${r}.q${q + 1}`, v));
    want.set(`pl.${r}.year`, quarters[4]);
    blocks.forEach((six, g) => {
      for (let i = 0; i < 3; ++i) {
        want.set(`pl.${r}.m${3 * g + i + 1}`, six[2 * i]);
        want.set(`pl.${r}.d${3 * g + i + 1}`, six[2 * i + 1]);
      }
    });
  }
  const months = /FY Beginning - (\w{3})/.exec(tallimon(books, 'print', 'pl-summary'))[1];
  const names = ['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV', 'DEC'];
  const first = names.indexOf(months);
  const sums = { 'Subtotal  1-48': 'sum.pe1-48', 'Subtotal 49-60': 'sum.pe49-60', 'Total  1-60': 'sum.pe1-60',
    'Total  1-15': 'sum.si1-15' };
  for (let m = 1; m <= 12; ++m) {
    const month = names[(first + m - 1) % 12];
    for (const [report, kind] of [['pe-month-ytd', 'pe'], ['si-month-ytd', 'si']]) {
      for (const line of tallimon(books, 'print', report, '--month', month).split('\r\n')) {
        let f = /^ {0,2}(\d{1,3})\. {6}.{14}  (.{12})  (.{12})  (.{12})$/.exec(line);
        if (f) {
          want.set(`${kind}.${Number(f[1])}.m${m}`, cents(f[2]));
          if (m === 12) want.set(`${kind}.${Number(f[1])}.year`, cents(f[4]));
          continue;
        }
        f = /^ {10}(Subtotal  1-48|Subtotal 49-60|Total  1-60|Total  1-15) +(\S+) +(\S+) +(\S+)$/.exec(line);
        if (f) {
          want.set(`${sums[f[1]]}.m${m}`, cents(f[2]));
          if (m === 12) want.set(`${sums[f[1]]}.year`, cents(f[4]));
        }
      }
    }
  }
  return want;
}

// --- in the page -----------------------------------------------------------

// Every figure of the page by name, and every bar with its drawn length.
const readPage = () => {
  const figs = {};
  for (const el of document.querySelectorAll('[data-fig]')) figs[el.dataset.fig] = el.textContent;
  const zero = document.querySelector('svg.months line.zero').getBoundingClientRect();
  const bars = [...document.querySelectorAll('rect[data-for]')].map((r) => {
    const box = r.getBoundingClientRect();
    const chart = r.closest('svg.months') ? 'months' : r.closest('figure').id;
    return { key: r.dataset.for, chart, cls: r.getAttribute('class'),
      length: chart === 'months' ? box.height : box.width, top: box.top, bottom: box.bottom };
  });
  return { figs, bars, zeroY: zero.top + zero.height / 2, h1: document.querySelector('h1').textContent,
    text: document.body.innerText, scripts: document.scripts.length,
    untitledCharts: [...document.querySelectorAll('svg.months')].filter((s) => !s.querySelector('title')).length +
      [...document.querySelectorAll('figure')].filter((f) => !f.querySelector('figcaption')).length,
    headerCells: [...document.querySelectorAll('th')].filter((th) => !th.getAttribute('scope')).length,
    tables: document.querySelectorAll('table').length };
};

function checkFigures(name, page, want) {
  const got = page.figs;
  let compared = 0;
  for (const [key, value] of want) {
    if (!(key in got)) {
      fail(name, `the page has no figure ${key} (the reports print ${value / 100})`);
      continue;
    }
    if (cents(got[key]) !== value) fail(name, `${key}: the page shows ${got[key]}, the reports ${value / 100}`);
    ++compared;
  }
  if (compared < 3 * 4 * 12) fail(name, `only ${compared} figures compared`);
  // The charts' figures are the table's: each account's year, and the totals.
  for (const [key, text] of Object.entries(got)) {
    const m = /^(went|paid|came)\.(\d+)$/.exec(key);
    if (m) {
      const table = got[`${m[1] === 'came' ? 'si' : 'pe'}.${m[2]}.year`];
      if (cents(text) !== cents(table)) fail(name, `${key} is ${text}, the table's year ${table}`);
      if (m[1] === 'came' && cents(got[`${key}.detailed`]) + cents(got[`${key}.quick`]) !== cents(text))
        fail(name, `${key}: detailed ${got[`${key}.detailed`]} and quick ${got[`${key}.quick`]} are not ${text}`);
    }
  }
  if (cents(got['went.total']) !== want.get('pl.E.year')) fail(name, `went.total ${got['went.total']}`);
  if (cents(got['came.total']) !== want.get('pl.I.year')) fail(name, `came.total ${got['came.total']}`);
  return compared;
}

// Each chart draws every bar at one scale: length = k * |figure|.
function checkBars(name, page, where) {
  const byChart = new Map();
  for (const bar of page.bars) {
    const text = page.figs[bar.key];
    if (text === undefined) {
      fail(name, `${where}: bar ${bar.key} draws no figure of the page`);
      continue;
    }
    const value = Math.abs(cents(text));
    if (!byChart.has(bar.chart)) byChart.set(bar.chart, []);
    byChart.get(bar.chart).push({ ...bar, value, signed: cents(text) });
  }
  for (const [chart, bars] of byChart) {
    const largest = bars.reduce((a, b) => (b.value > a.value ? b : a));
    const k = largest.value > 0 ? largest.length / largest.value : 0;
    if (largest.value > 0 && largest.length < 20) fail(name, `${where} ${chart}: the largest bar is ${largest.length} px`);
    for (const bar of bars) {
      const expected = k * bar.value;
      if (Math.abs(bar.length - expected) > 0.75 + expected * 0.005)
        fail(name, `${where} ${chart}: ${bar.key} is ${bar.length.toFixed(2)} px, ${expected.toFixed(2)} px for its figure`);
      if (chart === 'months' && bar.value > 0) {
        // Above the zero line for a gain, below it for a loss.
        const above = bar.bottom <= page.zeroY + 1;
        const below = bar.top >= page.zeroY - 1;
        if (bar.signed > 0 ? !above : !below) fail(name, `${where}: ${bar.key} is on the wrong side of the zero line`);
        if (bar.key.startsWith('pl.P.') && bar.cls !== (bar.signed < 0 ? 'loss' : 'gain'))
          fail(name, `${where}: ${bar.key} is drawn as ${bar.cls}`);
      }
    }
  }
  return byChart;
}

function pdfText(file, first, last) {
  const args = ['-layout'];
  if (first) args.push('-f', String(first), '-l', String(last));
  return execFileSync('pdftotext', [...args, file, '-']).toString('utf8');
}

async function checkBooks(browser, name, books, { empty = false, loss = false } = {}) {
  const html = path.join(tmp, `${name}.html`);
  fs.writeFileSync(html, run(TALLIMON, ['-C', books, 'export', 'html', '--date', '01-02-2027']));
  const want = expectedFigures(books);
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  const requests = [];
  await page.route('**/*', (route) => {
    const url = route.request().url();
    if (url !== `file://${html}`) {
      requests.push(url);
      return route.abort();
    }
    return route.continue();
  });
  await page.goto(`file://${html}`);
  const desktop = await page.evaluate(readPage);
  if (requests.length) fail(name, `the page asked for ${requests.join(', ')}`);
  if (desktop.scripts) fail(name, `${desktop.scripts} scripts in the page`);
  if (desktop.untitledCharts) fail(name, `${desktop.untitledCharts} charts without a text title`);
  if (desktop.headerCells) fail(name, `${desktop.headerCells} header cells without a scope`);
  const compared = checkFigures(name, desktop, want);
  const charts = checkBars(name, desktop, '1280 px');
  if (!charts.has('months')) fail(name, 'no bars in the months chart');
  if (!empty && !charts.has('went')) fail(name, 'no expense bars');
  if (empty && !/No entries yet/.test(desktop.text)) fail(name, 'books with no entries do not say so');
  if (loss) {
    if (desktop.h1 !== 'Café <b>&amp; Co') fail(name, `the company name reads '${desktop.h1}'`);
    const lossBar = desktop.bars.find((b) => b.key === 'pl.P.m2');
    if (!lossBar || lossBar.cls !== 'loss' || lossBar.top < desktop.zeroY - 1)
      fail(name, 'the month at a loss is not drawn below the zero line');
  }

  // A phone's width: nothing wider than the window, bars still to scale.
  await page.setViewportSize({ width: 360, height: 740 });
  const narrow = await page.evaluate(() => ({
    scrollWidth: document.documentElement.scrollWidth,
    widest: Math.max(...[...document.querySelectorAll('svg, figure, h1, h2, p')].map((e) =>
      e.getBoundingClientRect().right)),
  }));
  if (narrow.scrollWidth > 360) fail(name, `at 360 px the page is ${narrow.scrollWidth} px wide`);
  if (narrow.widest > 360) fail(name, `at 360 px a chart or text reaches ${narrow.widest} px`);
  checkBars(name, await page.evaluate(readPage), '360 px');

  // Print: rows kept whole, the year at a glance alone on the first sheet.
  await page.emulateMedia({ media: 'print' });
  const cutRows = await page.evaluate(() =>
    [...document.querySelectorAll('tr, .bars li')].filter((r) => getComputedStyle(r).breakInside !== 'avoid').length);
  if (cutRows) fail(name, `${cutRows} table rows or bars may be cut by a page break`);
  await page.emulateMedia({ media: null });
  for (const format of ['A4', 'Letter']) {
    const pdf = path.join(tmp, `${name}-${format}.pdf`);
    await page.pdf({ path: pdf, format, printBackground: true });
    const first = pdfText(pdf, 1, 1);
    const all = pdfText(pdf);
    const pages = all.split('\f').filter((p) => p.trim()).length;
    for (const text of ['The year at a glance', 'Quarters and the year', 'Full year', 'DEC']) {
      if (!first.includes(text)) fail(name, `${format}: page 1 lacks '${text}'`);
    }
    for (const r of ['I', 'E', 'P']) {
      const figure = desktop.figs[`pl.${r}.year`];
      if (!first.includes(figure)) fail(name, `${format}: page 1 lacks the year's ${r} ${figure}`);
    }
    if (first.includes('Where the money went')) fail(name, `${format}: the glance shares page 1`);
    // Each account's row lies whole on one line of one page, year included.
    for (const key of Object.keys(desktop.figs).filter((k) => /^(pe|si|sum\.[^.]+)\.?\d*\.year$/.test(k))) {
      const year = desktop.figs[key];
      const month1 = desktop.figs[key.replace(/year$/, 'm1')];
      const line = all.split('\n').find((l) => l.includes(month1) && l.trimEnd().endsWith(year));
      if (!line) fail(name, `${format}: the row of ${key} is not whole on one line (${month1} ... ${year})`);
    }
    if (pages < 2) fail(name, `${format}: ${pages} pages`);
    console.log(`${name}: ${format} PDF, ${pages} pages`);
  }
  await context.close();
  console.log(`${name}: ${compared} figures as the reports print them, ${desktop.bars.length} bars to scale`);
}

const browser = await chromium.launch({ executablePath: browserPath, headless: true, args: browserArgs });
try {
  const books = [
    ['demo', copyBooks(path.join(SOURCE, 'data', 'demo'), path.join(tmp, 'demo')), {}],
    ['generated', path.join(tmp, 'generated'), {}],
    ['loss', lossBooks(path.join(tmp, 'loss')), { loss: true }],
    ['empty', copyBooks(path.join(SOURCE, 'data', 'starter'), path.join(tmp, 'empty')), { empty: true }],
  ];
  run(path.join(BUILD, 'tools', 'tallimon-genbooks'), [books[1][1], '--seed', '11', '--start-month', '7']);
  for (const [name, folder, how] of books) await checkBooks(browser, name, folder, how);
} finally {
  await browser.close();
}

if (process.env.KEEP_PAGES) console.log(`pages and PDFs kept in ${tmp}`);
else fs.rmSync(tmp, { recursive: true, force: true });
for (const f of failures.slice(0, 40)) console.log(`FAIL: ${f}`);
console.log(failures.length ? `${failures.length} failures` : 'all checks passed');
process.exit(failures.length ? 1 : 0);
