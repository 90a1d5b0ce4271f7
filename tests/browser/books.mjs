// Books for the year page's tests and pictures: the summary's month totals
// edited in place, and last year's books kept beside this year's.
import fs from 'node:fs';
import path from 'node:path';

export const peLine = (a, m) => 1 + 60 * (m - 1) + (a - 1);
export const siLine = (a, m) => 721 + 15 * (m - 1) + (a - 1);

export function editSummary(folder, edit) {
  const file = path.join(folder, 'SUMMARY.TMD');
  const lines = fs.readFileSync(file).toString('latin1').split('\r\n');
  edit(lines);
  fs.writeFileSync(file, Buffer.from(lines.join('\r\n'), 'latin1'));
}

// Last year's books kept as the new-year set-up keeps them: the fourteen
// files in a subfolder named after the year, here the books' own with the
// year one less and every month's totals those of an entered month, scaled.
export function keepLastYear(books) {
  const kept = path.join(books, '2025');
  fs.mkdirSync(kept);
  for (const f of fs.readdirSync(books)) if (f.endsWith('.TMD')) fs.copyFileSync(path.join(books, f), path.join(kept, f));
  const scale = [0, 0.9, 0.85, 1.05, 0.95, 1.1, 1.2, 1.25, 1.15, 1, 0.95, 0.9, 1.3];
  editSummary(kept, (lines) => {
    lines[0] = lines[0].replace('"2026"', '"2025"');
    const from = (m) => ((m - 1) % 4) + 1;
    const value = (line, m) => (Number(lines[line]) * scale[m]).toFixed(2);
    const next = [...lines];
    for (let m = 1; m <= 12; ++m) {
      for (let a = 1; a <= 60; ++a) next[peLine(a, m)] = value(peLine(a, from(m)), m);
      for (let a = 1; a <= 15; ++a) next[siLine(a, m)] = value(siLine(a, from(m)), m);
    }
    lines.splice(0, lines.length, ...next);
  });
  return kept;
}

