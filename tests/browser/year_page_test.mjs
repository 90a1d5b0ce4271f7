// tallimon export html in a real browser: the installed chromium, driven
// headless by playwright-core (which never downloads a browser of its own),
// with axe-core run inside the page.
//
//   node year_page_test.mjs TALLIMON SOURCE BUILD
//
// On the demo books with last year's books kept beside them, a new year
// with no entries yet beside those same books of last year, a generated
// year starting in July (an untitled account among its expenses), books
// with a month at a loss, books with months above a million and books with
// no entries, it checks the rendered page: the figures in the DOM against
// `tallimon print pl-summary` and the month/YTD reports, last year's
// against those of its own kept books, every subtotal against the rows
// above it, margin and what was left after payments from those figures;
// the months not yet entered; the books' verdict against `tallimon check`;
// each bar's drawn length against its figure; at 1280, 768, 360 and 320 px
// nothing wider than the window, no scroll box, chart text of 11 px or
// more, axis figures whole, and no axe-core violation (also in the dark
// scheme); no request for anything but the page; and the page printed to
// PDF on A4 and Letter, whose first sheet holds the year at a glance and
// whose table rows stay whole.
// A missing chromium fails the test: there is nothing to skip to.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { editSummary, keepLastYear, peLine, siLine } from './books.mjs';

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
  editSummary(folder, (lines) => {
    lines[0] = '"' + 'Caf\x82 <b>&amp; Co'.padEnd(20) + '",1,"2026"';
    lines[siLine(1, 1)] = '300';
    lines[peLine(1, 1)] = '120';
    lines[siLine(1, 2)] = '100';
    lines[peLine(26, 2)] = '450.25';
    lines[peLine(49, 2)] = '999';  // not part of profit/loss
  });
  return folder;
}

// Months far above a million, a loss of fifty million among them, and a
// tiny expense whose share shows as "<0.1%".
function millionBooks(folder) {
  copyBooks(path.join(SOURCE, 'data', 'starter'), folder);
  editSummary(folder, (lines) => {
    lines[siLine(1, 1)] = '1500000';
    lines[peLine(1, 1)] = '250000';
    lines[siLine(1, 2)] = '100000000';
    lines[peLine(2, 2)] = '0.5';
    lines[peLine(1, 3)] = '50000000';
    lines[siLine(2, 4)] = '1250000.75';
  });
  return folder;
}

const NUMBER = /^-?[\d,]+\.\d\d$/;
const cents = (text) => {
  const t = text.trim();
  if (!NUMBER.test(t)) throw new Error(`not an amount: '${text}'`);
  return Math.round(Number(t.replace(/,/g, '')) * 100);
};

// Figure names of the page (data-fig) and the cents the reports print:
// the P/L summary's, and each titled account's line of the month/YTD
// reports (whose subtotals leave untitled accounts out, so the page's are
// checked against its rows and the summary instead).
function expectedFigures(books) {
  const want = new Map();
  const rows = { I: [], E: [], P: [] };
  for (const line of tallimon(books, 'print', 'pl-summary', '--date', '01-02-2027').split('\r\n')) {
    const m = /^([IEP]) (.*)$/.exec(line);
    // A figure wider than its column is printed whole after a '%'.
    if (m) rows[m[1]].push(m[2].trim().split(/\s+/).map((t) => cents(t.replace(/^%/, ''))));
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
  for (let m = 1; m <= 12; ++m) {
    const month = names[(first + m - 1) % 12];
    for (const [report, kind] of [['pe-month-ytd', 'pe'], ['si-month-ytd', 'si']]) {
      for (const line of tallimon(books, 'print', report, '--month', month).split('\r\n')) {
        const f = /^ {0,2}(\d{1,3})\. {6}.{14}  (.{12})  (.{12})  (.{12})$/.exec(line);
        if (f) {
          want.set(`${kind}.${Number(f[1])}.m${m}`, cents(f[2]));
          want.set(`${kind}.${Number(f[1])}.d${m}`, cents(f[4]));
          if (m === 12) want.set(`${kind}.${Number(f[1])}.year`, cents(f[4]));
        }
      }
    }
  }
  return want;
}

// --- in the page -----------------------------------------------------------

// Every figure of the page by name, and every bar of the charts on show
// with its drawn length.
const readPage = () => {
  const figs = {};
  for (const el of document.querySelectorAll('[data-fig]')) figs[el.dataset.fig] = el.textContent;
  const shown = (e) => e.getBoundingClientRect().width > 0;
  const chartSvg = [...document.querySelectorAll('svg.months')].find(shown);
  const zeroFor = (r) => {
    const b = r.closest('g.panel').querySelector('line.zero').getBoundingClientRect();
    return b.top + b.height / 2;
  };
  const bars = [...document.querySelectorAll('rect[data-for]')].filter((r) => {
    const svg = r.closest('svg');
    return svg.classList.contains('months') ? svg === chartSvg : true;
  }).map((r) => {
    const box = r.getBoundingClientRect();
    const chart = r.closest('svg.months') ? 'months' : r.closest('figure').id;
    const zeroY = chart === 'months' ? zeroFor(r) : 0;
    return { key: r.dataset.for, chart, cls: r.getAttribute('class'),
      length: chart === 'months' ? box.height : box.width, top: box.top, bottom: box.bottom, zeroY };
  });
  const marks = [...chartSvg.querySelectorAll('rect[data-mark]')].map((r) => {
    const box = r.getBoundingClientRect();
    return { key: r.dataset.mark, y: box.top + box.height / 2, zeroY: zeroFor(r) };
  });
  const later = [...document.querySelectorAll('table.by-month tbody tr')].map((tr) => !!tr.querySelector('.ne'));
  const accountRows = [...document.querySelectorAll('.bymonth tbody tr:not(.sum):not(.group)')].map((tr) =>
    tr.querySelector('th').textContent);
  const monthNames = [...document.querySelectorAll('table.by-month tbody th')].map((th) => th.firstChild.textContent);
  return { figs, bars, marks, later, accountRows, monthNames,
    h1: document.querySelector('h1').textContent, meta: document.querySelector('.meta').textContent,
    verdict: document.querySelector('[data-verdict]')?.dataset.verdict,
    folded: document.querySelector('.folded')?.textContent || '',
    shares: [...document.querySelectorAll('.bars li')].map((li) => ({
      amount: li.querySelector('.amt').textContent, share: li.querySelector('.share').textContent,
      total: li.closest('figure').querySelector('.total [data-fig]').textContent })),
    text: document.body.innerText, scripts: document.scripts.length,
    untitledCharts: [...document.querySelectorAll('svg.months')].filter((s) => !s.querySelector('title')).length +
      [...document.querySelectorAll('figure')].filter((f) => !f.querySelector('figcaption')).length,
    headerCells: [...document.querySelectorAll('th')].filter((th) => !th.getAttribute('scope')).length,
    uncaptioned: [...document.querySelectorAll('table')].filter((t) => !t.caption?.textContent.trim()).length,
    obsolete: document.querySelectorAll('[focusable]').length };
};

const ACCOUNTS = { pe: 60, si: 15 };
const SUMS = [['sum.pe1-48', 'pe', 1, 48], ['sum.pe49-60', 'pe', 49, 60], ['sum.pe1-60', 'pe', 1, 60],
  ['sum.si1-15', 'si', 1, 15]];

// "At 0.00 all year, so not listed: P/E 2, 5–9; S/I 4–15." as a set of
// "pe.2", "pe.5", ...
function foldedAccounts(text) {
  const set = new Set();
  for (const [, kind, list] of text.matchAll(/(P\/E|S\/I) ([\d,– ]+)/g)) {
    for (const run of list.split(',').map((r) => r.trim()).filter(Boolean)) {
      const [from, to] = run.split('–').map(Number);
      for (let a = from; a <= (to || from); ++a) set.add(`${kind === 'P/E' ? 'pe' : 'si'}.${a}`);
    }
  }
  return set;
}

function checkFigures(name, page, want, entered) {
  const got = page.figs;
  const folded = foldedAccounts(page.folded);
  let compared = 0;
  for (const [key, value] of want) {
    const to = /^pl\.[IEP]\.d(\d+)$/.exec(key);
    if (to && Number(to[1]) > entered) {
      if (key in got) fail(name, `${key}: a month not entered yet shows a to-date figure ${got[key]}`);
      continue;
    }
    if (/^(pe|si)\.\d+\.d\d+$/.test(key)) continue;  // for last year's accounts
    if (!(key in got)) {
      // A row of 0.00 all year is folded away.
      const row = (/^((pe|si)\.\d+)\./.exec(key) || [])[1];
      if (row && value === 0 && folded.has(row)) continue;
      fail(name, `the page has no figure ${key} (the reports print ${value / 100})`);
      continue;
    }
    if (cents(got[key]) !== value) fail(name, `${key}: the page shows ${got[key]}, the reports ${value / 100}`);
    ++compared;
  }
  if (compared < 3 * (4 + 1 + 12 + entered)) fail(name, `only ${compared} figures compared`);
  // Every subtotal is the sum of the rows above it, untitled accounts too,
  // and the expenses and income are the P/L summary's.
  const c = (key) => (key in got ? cents(got[key]) : 0);
  for (const [sum, kind, first, last] of SUMS) {
    for (const p of [...Array.from({ length: 12 }, (_, i) => `m${i + 1}`), 'year']) {
      let rows = 0;
      for (let a = first; a <= last; ++a) rows += c(`${kind}.${a}.${p}`);
      if (c(`${sum}.${p}`) !== rows) fail(name, `${sum}.${p} is ${got[`${sum}.${p}`]}, its rows add up to ${rows / 100}`);
    }
  }
  for (const p of [...Array.from({ length: 12 }, (_, i) => `m${i + 1}`), 'year']) {
    if (c(`sum.pe1-48.${p}`) !== want.get(`pl.E.${p}`)) fail(name, `sum.pe1-48.${p} is not the summary's expenses`);
    if (c(`sum.si1-15.${p}`) !== want.get(`pl.I.${p}`)) fail(name, `sum.si1-15.${p} is not the summary's income`);
  }
  // Folded accounts: exactly those at 0.00 all year; every listed row has a figure.
  for (const kind of ['pe', 'si']) {
    for (let a = 1; a <= ACCOUNTS[kind]; ++a) {
      const listed = `${kind}.${a}.year` in got;
      let any = false;
      for (let m = 1; m <= 12; ++m) any = any || c(`${kind}.${a}.m${m}`) !== 0;
      if (listed && !any && c(`${kind}.${a}.year`) === 0) fail(name, `${kind}.${a} is listed at 0.00 all year`);
    }
  }
  for (const kind of ['pe', 'si']) {
    for (let a = 1; a <= ACCOUNTS[kind]; ++a) {
      const listed = `${kind}.${a}.year` in got;
      if (listed === folded.has(`${kind}.${a}`))
        fail(name, `${kind}.${a} is ${listed ? 'both listed and folded' : 'neither listed nor folded'}`);
    }
  }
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
  // Margin and what was left after payments, from the figures beside them.
  let running = 0;
  for (let m = 1; m <= 12; ++m) {
    const cash = c(`pl.I.m${m}`) - c(`sum.pe1-60.m${m}`);
    running += cash;
    if (c(`pl.C.m${m}`) !== cash) fail(name, `pl.C.m${m} is ${got[`pl.C.m${m}`]}, income less P/E 1-60 ${cash / 100}`);
    if (m <= entered && c(`pl.C.d${m}`) !== running) fail(name, `pl.C.d${m} is ${got[`pl.C.d${m}`]}, not ${running / 100}`);
    for (const p of [`m${m}`, `d${m}`]) {
      const income = c(`pl.I.${p}`);
      const margin = got[`pl.M.${p}`];
      if (income <= 0) {
        if (margin !== undefined) fail(name, `pl.M.${p} is ${margin} of an income of ${income / 100}`);
      } else if ((p[0] === 'm' || m <= entered) && !checkShare(margin, c(`pl.P.${p}`), income)) {
        fail(name, `pl.M.${p} is ${margin}, profit/loss ${got[`pl.P.${p}`]} of income ${got[`pl.I.${p}`]}`);
      }
    }
  }
  if (c('pl.C.year') !== running) fail(name, `pl.C.year is ${got['pl.C.year']}, not ${running / 100}`);
  for (const { amount, share, total } of page.shares)
    if (cents(total) > 0 && !checkShare(share, cents(amount), cents(total))) fail(name, `a share of ${share} for ${amount} of ${total}`);
  return compared;
}

// "12.3%" within a rounding of part/whole, "<0.1%" for a share under 0.05%.
function checkShare(text, part, whole) {
  if (text === undefined) return false;
  const share = (part / whole) * 100;
  if (text === '<0.1%') return part !== 0 && share > 0 && share < 0.05;
  const m = /^(-?\d+\.\d)%$/.exec(text);
  return !!m && Math.abs(Number(m[1]) - share) <= 0.05 + 1e-9 && !(part !== 0 && Math.abs(share) < 0.05);
}

// Last year's figures are those its own books print; each change is this
// year's less last year's.
function checkLastYear(name, page, want, lastWant, entered) {
  const got = page.figs;
  let compared = 0;
  const c = (key) => cents(got[key]);
  for (const [key, value] of lastWant) {
    let pageKey = null;
    if (/^pl\.[IEP]\.(m\d+|d\d+|year)$/.test(key)) pageKey = `ly.${key}`;
    else if (/^(pe|si)\.\d+\.year$/.test(key)) pageKey = `ly.${key}`;
    else if (new RegExp(`^(pe|si)\\.\\d+\\.d${entered}$`).test(key)) pageKey = `ly.${key.replace(/d\d+$/, 'td')}`;
    if (!pageKey) continue;
    if (!(pageKey in got)) {
      if (value !== 0) fail(name, `no last-year figure ${pageKey} (its books print ${value / 100})`);
      continue;
    }
    if (c(pageKey) !== value) fail(name, `${pageKey}: the page shows ${got[pageKey]}, last year's books ${value / 100}`);
    ++compared;
  }
  if (compared < 3 * 25) fail(name, `only ${compared} last-year figures compared`);
  for (const key of Object.keys(got).filter((k) => k.startsWith('ch.'))) {
    const base = key.slice(3);
    const mine = /^pl\./.test(base) ? want.get(base) : null;
    const now = mine !== null && mine !== undefined ? mine : null;
    const to = /^pl\.[IEP]\.[md](\d+)$/.exec(base);
    if (to && Number(to[1]) > entered) fail(name, `${key}: a change for a month not entered yet`);
    if (now !== null && c(key) !== now - c(`ly.${base}`)) fail(name, `${key} is ${got[key]}, not ${(now - c(`ly.${base}`)) / 100}`);
  }
  const changes = Object.keys(got).filter((k) => k.startsWith('ch.pl.')).length;
  if (changes !== 3 * 2 * entered + (entered === 12 ? 3 : 0)) fail(name, `${changes} monthly changes for ${entered} months entered`);
  // The chart's mark of each month's last-year figure, to the bars' scale.
  const k = scaleOf(page);
  if (!page.marks.length) fail(name, 'no last-year marks in the chart');
  for (const mark of page.marks) {
    const value = cents(got[mark.key]);
    if (Math.abs(mark.zeroY - mark.y - k * value) > 1) fail(name, `${mark.key} is drawn at ${mark.y}, not at ${value / 100}`);
  }
}

function scaleOf(page) {
  const bars = page.bars.filter((b) => b.chart === 'months');
  const largest = bars.reduce((a, b) => (b.length > a.length ? b : a));
  return largest.length / Math.abs(cents(page.figs[largest.key]));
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
        const above = bar.bottom <= bar.zeroY + 1;
        const below = bar.top >= bar.zeroY - 1;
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

// At one width: nothing wider than the window, every figure inside it, no
// scroll box, chart text of 11 px or more, axis figures whole.
const readLayout = () => {
  const width = document.documentElement.clientWidth;
  const shown = (e) => { const b = e.getBoundingClientRect(); return b.width > 0 || b.height > 0; };
  const outside = [...document.querySelectorAll('[data-fig], caption, figcaption, h1, h2, p, svg')]
    .filter(shown).filter((e) => { const b = e.getBoundingClientRect(); return b.left < -0.5 || b.right > width + 0.5; })
    .map((e) => `${e.tagName} ${e.dataset.fig || e.textContent.slice(0, 30)}`);
  const scrollers = [...document.querySelectorAll('body *')].filter((e) => {
    const o = getComputedStyle(e).overflowX;
    return (o === 'auto' || o === 'scroll') && e.scrollWidth > e.clientWidth;
  }).map((e) => e.tagName + '.' + e.className);
  const small = [];
  const clipped = [];
  for (const svg of [...document.querySelectorAll('svg.months')].filter(shown)) {
    const box = svg.getBoundingClientRect();
    for (const t of svg.querySelectorAll('text')) {
      const px = parseFloat(getComputedStyle(t).fontSize) * svg.getScreenCTM().a;
      if (px < 11) small.push(`${t.textContent} ${px.toFixed(1)} px`);
      const b = t.getBoundingClientRect();
      if (b.left < box.left - 0.5 || b.right > box.right + 0.5) clipped.push(`${t.textContent} (${b.left.toFixed(1)}..${b.right.toFixed(1)} of ${box.left.toFixed(1)}..${box.right.toFixed(1)})`);
    }
  }
  return { width, scrollWidth: document.documentElement.scrollWidth, outside, scrollers, small, clipped,
    axis: [...document.querySelectorAll('svg.months')].filter(shown).flatMap((s) => [...s.querySelectorAll('.axis')].map((t) => t.textContent)) };
};

const axeFile = path.join(path.dirname(new URL(import.meta.url).pathname), 'node_modules', 'axe-core', 'axe.min.js');
if (!fs.existsSync(axeFile)) {
  console.error('FAIL: axe-core is not installed here: npm ci --prefix tests/browser');
  process.exit(1);
}
const axeSource = fs.readFileSync(axeFile, 'utf8');

async function axeViolations(page) {
  // axe runs in the page from here; the page itself has no script.
  await page.evaluate(axeSource);
  return page.evaluate(async () => {
    const result = await axe.run(document, { resultTypes: ['violations'] });
    return result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`);
  });
}

async function checkBooks(browser, name, books, { empty = false, loss = false, entered = 12, last = null, million = false } = {}) {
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
  if (desktop.uncaptioned) fail(name, `${desktop.uncaptioned} tables without a caption`);
  if (desktop.obsolete) fail(name, `${desktop.obsolete} elements with a focusable attribute`);
  const compared = checkFigures(name, desktop, want, entered);
  const charts = checkBars(name, desktop, '1280 px');
  if (!charts.has('months')) fail(name, 'no bars in the months chart');
  if (!empty && !charts.has('went')) fail(name, 'no expense bars');
  if (empty && !desktop.meta.includes('no entries yet')) fail(name, 'the heading of books with no entries does not say so');
  // Without last year's marks to show, the chart says why it is empty.
  if (empty && !last && !/No entries yet/.test(desktop.text)) fail(name, 'the empty chart does not say why');
  // Months not entered yet are marked, and only those.
  const later = desktop.later.map((l, i) => (l ? i + 1 : 0)).filter(Boolean);
  const wantLater = Array.from({ length: 12 - entered }, (_, i) => entered + i + 1);
  if (later.join() !== wantLater.join()) fail(name, `months marked not entered: ${later}, not ${wantLater}`);
  // The heading: the page's date in ISO form, the months entered, the verdict of check.
  if (!desktop.meta.includes('made 2027-01-02')) fail(name, `the heading reads '${desktop.meta}'`);
  if (entered && !desktop.meta.includes(` to ${desktop.monthNames[entered - 1]} `))
    fail(name, `the heading does not say up to which month: '${desktop.meta}'`);
  let checkStatus = 0;
  try { run(TALLIMON, ['-C', books, 'check']); } catch (e) { checkStatus = e.status; }
  if (desktop.verdict !== (checkStatus === 0 ? 'agree' : 'differ'))
    fail(name, `the heading's verdict is ${desktop.verdict}, tallimon check exits ${checkStatus}`);
  if (last) {
    checkLastYear(name, desktop, want, expectedFigures(last), entered);
    if (!desktop.meta.includes('beside last year, 2025')) fail(name, `the heading does not name last year: '${desktop.meta}'`);
  } else if (Object.keys(desktop.figs).some((k) => k.startsWith('ly.'))) {
    fail(name, 'last-year figures without last year\'s books');
  }
  if (loss) {
    if (desktop.h1 !== 'Café <b>&amp; Co') fail(name, `the company name reads '${desktop.h1}'`);
    const lossBar = desktop.bars.find((b) => b.key === 'pl.P.m2');
    if (!lossBar || lossBar.cls !== 'loss' || lossBar.top < lossBar.zeroY - 1)
      fail(name, 'the month at a loss is not drawn below the zero line');
  }
  if (million && !desktop.shares.some((s) => s.share === '<0.1%')) fail(name, 'no share shows as <0.1%');

  for (const width of [1280, 768, 360, 320]) {
    await page.setViewportSize({ width, height: 800 });
    const layout = await page.evaluate(readLayout);
    if (layout.scrollWidth > width) fail(name, `at ${width} px the page is ${layout.scrollWidth} px wide`);
    if (layout.outside.length) fail(name, `at ${width} px outside the window: ${layout.outside.slice(0, 4).join('; ')}`);
    if (layout.scrollers.length) fail(name, `at ${width} px scroll boxes: ${layout.scrollers.join(', ')}`);
    if (layout.small.length) fail(name, `at ${width} px chart text under 11 px: ${layout.small.slice(0, 4).join(', ')}`);
    if (layout.clipped.length) fail(name, `at ${width} px chart text cut: ${layout.clipped.slice(0, 4).join(', ')}`);
    if (million && !layout.axis.some((t) => /^-?[\d.]+M$/.test(t))) fail(name, `at ${width} px axis figures ${layout.axis}`);
    if (width !== 1280) checkBars(name, await page.evaluate(readPage), `${width} px`);
    const violations = await axeViolations(page);
    if (violations.length) fail(name, `at ${width} px axe: ${violations.join('; ')}`);
  }
  // The dark scheme keeps its contrast.
  await page.emulateMedia({ colorScheme: 'dark' });
  for (const width of [1280, 360]) {
    await page.setViewportSize({ width, height: 800 });
    const dark = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    if (dark === 'rgb(255, 255, 255)') fail(name, 'the dark scheme keeps a white page');
    const violations = await axeViolations(page);
    if (violations.length) fail(name, `dark, at ${width} px axe: ${violations.join('; ')}`);
  }
  await page.emulateMedia({ colorScheme: 'light' });
  await page.setViewportSize({ width: 1280, height: 900 });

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
    for (const text of ['The year at a glance', 'Quarters and the year', 'Full year', "The year to date at each month's end"]) {
      if (!first.includes(text)) fail(name, `${format}: page 1 lacks '${text}'`);
    }
    // Every month of both month tables.
    const months = desktop.text.match(/\b(JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC)\b/g) || [];
    for (const month of new Set(months)) {
      const lines = first.split('\n').filter((l) => new RegExp(`^\\s*${month}\\b`).test(l) || new RegExp(`\\s${month}\\b`).test(l));
      if (lines.length < 2) fail(name, `${format}: page 1 has ${month} ${lines.length} times, not in both month tables`);
    }
    for (const r of ['I', 'E', 'P', 'C']) {
      const figure = desktop.figs[`pl.${r}.year`];
      if (!first.includes(figure)) fail(name, `${format}: page 1 lacks the year's ${r} ${figure}`);
    }
    for (const text of ['Where the money went', 'This year against last'])
      if (first.includes(text)) fail(name, `${format}: the glance shares page 1 with '${text}'`);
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
  const demo = copyBooks(path.join(SOURCE, 'data', 'demo'), path.join(tmp, 'demo'));
  const kept = keepLastYear(demo);
  // A new year just set up: no entries yet, last year's books beside it.
  const fresh = copyBooks(path.join(SOURCE, 'data', 'starter'), path.join(tmp, 'fresh'));
  fs.cpSync(kept, path.join(fresh, '2025'), { recursive: true });
  const generated = path.join(tmp, 'generated');
  run(path.join(BUILD, 'tools', 'tallimon-genbooks'), [generated, '--seed', '11', '--start-month', '7']);
  const books = [
    ['demo', demo, { entered: 4, last: kept }],
    ['fresh', fresh, { empty: true, entered: 0, last: path.join(fresh, '2025') }],
    ['generated', generated, {}],
    ['loss', lossBooks(path.join(tmp, 'loss')), { loss: true, entered: 2 }],
    ['million', millionBooks(path.join(tmp, 'million')), { entered: 4, million: true }],
    ['empty', copyBooks(path.join(SOURCE, 'data', 'starter'), path.join(tmp, 'empty')), { empty: true, entered: 0 }],
  ];
  // The generator leaves P/E 3 untitled: an account the month/YTD reports
  // do not add up, with figures the page must add into its one total.
  if (!/^""|^" +"$/.test(fs.readFileSync(path.join(generated, 'ACCTNAME.TMD'), 'latin1').split('\r\n')[2]))
    fail('generated', 'P/E 3 has a title: the books no longer hold an untitled account');
  for (const [name, folder, how] of books) await checkBooks(browser, name, folder, how);
} finally {
  await browser.close();
}

if (process.env.KEEP_PAGES) console.log(`pages and PDFs kept in ${tmp}`);
else fs.rmSync(tmp, { recursive: true, force: true });
for (const f of failures.slice(0, 60)) console.log(`FAIL: ${f}`);
console.log(failures.length ? `${failures.length} failures` : 'all checks passed');
process.exit(failures.length ? 1 : 0);
