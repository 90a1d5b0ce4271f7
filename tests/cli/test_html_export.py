"""tallimon export html read back with Python's html.parser: one UTF-8 page
that fetches nothing and runs nothing; titles and the company name that look
like markup come back as text, code page 437 converted; each S/I account's
detailed and quick parts add up as the CSV export's rows do; books with no
entries and a month at a loss draw sensibly; wrong options are refused.
(The figures against the printed reports, and the page as a browser draws
and prints it, are tested in tests/browser.)"""

import collections
import csv
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
from decimal import Decimal
from html.parser import HTMLParser

import books_fixture as bf


class Page(HTMLParser):
    """The tags, the text of each data-fig element, the bars of the wide
    months chart and of the account charts, and all text."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags = collections.Counter()
        self.attrs = []
        self.figs = {}
        self.bars = {}
        self.zero_y = None
        self.text = []
        self._open = []  # (tag, data-fig or None)
        self._narrow = 0  # inside the phone's months chart, which repeats the bars

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        self.tags[tag] += 1
        self.attrs += attrs
        if tag == "svg" and "narrow" in a.get("class", "").split():
            self._narrow = 1
        elif tag == "svg" and self._narrow:
            self._narrow += 1
        if not self._narrow and tag == "rect" and "data-for" in a:
            self.bars[a["data-for"]] = a
        if not self._narrow and tag == "line" and a.get("class") == "zero":
            self.zero_y = float(a["y1"])
        if tag not in ("meta", "rect", "line", "circle", "path", "br"):
            self._open.append((tag, a.get("data-fig")))
            if a.get("data-fig"):
                self.figs[a["data-fig"]] = ""

    def handle_endtag(self, tag):
        if tag == "svg" and self._narrow:
            self._narrow -= 1
        while self._open:
            if self._open.pop()[0] == tag:
                break

    def handle_data(self, data):
        self.text.append(data)
        for _, fig in self._open:
            if fig:
                self.figs[fig] += data


def page_of(folder, *args):
    data = bf.tallimon(folder, "export", "html", "--date", "03-04-2026", *args)
    page = Page()
    page.feed(data.decode("utf-8"))  # not UTF-8: UnicodeDecodeError fails the test
    page.close()
    return data, page


def self_contained(name, data, page):
    failures = []
    text = data.decode("utf-8")
    for tag in ("script", "link", "img", "iframe", "object", "embed", "base", "form"):
        if page.tags[tag]:
            failures.append("%s: %d <%s>" % (name, page.tags[tag], tag))
    for attr, value in page.attrs:
        if attr in ("src", "href", "srcset", "xlink:href", "action") or attr.startswith("on"):
            failures.append("%s: attribute %s=%r" % (name, attr, value))
    for found in re.findall(r"url\(([^)]*)\)|@import|https?:", text):
        if not found.startswith("#"):
            failures.append("%s: a reference out of the page: %r" % (name, found or "@import/http"))
    if re.search(r"[\x00-\x08\x0b-\x1f\x7f]", text):
        failures.append("%s: a control character in the page" % name)
    if not text.startswith("<!DOCTYPE html>") or '<meta charset="utf-8">' not in text:
        failures.append("%s: no doctype or charset" % name)
    return failures


def escaping_books(folder):
    """The awkward books with titles and a company name that read as markup."""
    bf.awkward_books(folder)
    path = os.path.join(folder, "ACCTNAME.TMD")
    titles = open(path, "rb").read().split(b"\r\n")
    titles[0] = b'"<script>x     "'
    titles[1] = b"\"A&B 'q' <i>  \""
    titles[60] = b'"Caf\x82 &amp; <u>"'
    open(path, "wb").write(b"\r\n".join(titles))
    path = os.path.join(folder, "SUMMARY.TMD")
    lines = open(path, "rb").read().split(b"\r\n")
    lines[0] = b'"Tom & Jerry\'s <Deli>",' + lines[0].split(b",", 1)[1]
    open(path, "wb").write(b"\r\n".join(lines))
    return folder


def loss_books(folder):
    """Empty starter books with month 1 at a profit and month 2 at a loss."""
    shutil.copytree(os.path.join(bf.SOURCE, "data", "starter"), folder)
    path = os.path.join(folder, "SUMMARY.TMD")
    lines = open(path, "rb").read().split(b"\r\n")
    lines[721] = b"300"         # S/I 1, month 1
    lines[1] = b"120"           # P/E 1, month 1
    lines[722 + 14] = b"100"    # S/I 1, month 2
    lines[61 + 25] = b"450.25"  # P/E 26, month 2
    open(path, "wb").write(b"\r\n".join(lines))
    return folder


def main():
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        # Markup in the books is text on the page, converted from code page 437.
        folder = escaping_books(os.path.join(tmp, "escaping"))
        data, page = page_of(folder)
        failures += self_contained("escaping", data, page)
        text = "".join(page.text)
        for want in ("1. <script>x", "A&B 'q' <i>", "Café &amp; <u>", "Tom & Jerry's <Deli>"):
            if want not in text:
                failures.append("escaping: the text %r is not on the page" % want)
        if page.tags["script"] or page.tags["i"] or page.tags["u"]:
            failures.append("escaping: a title became markup")
        if b"<script>x" in data or b"Jerry's <Deli>" in data:
            failures.append("escaping: a title stands unescaped in the page")

        # Each S/I account's parts: the detailed and the quick rows of the CSV.
        folder = bf.generated_books(os.path.join(tmp, "generated"), seed=9, start_month=4)
        data, page = page_of(folder)
        failures += self_contained("generated", data, page)
        rows = list(csv.reader(io.StringIO(bf.tallimon(folder, "export", "csv").decode("utf-8"), newline="")))[1:]
        parts = collections.defaultdict(Decimal)
        for row in rows:
            if row[2] in ("Detailed S/I", "Quick S/I"):
                parts[(int(row[6]), "detailed" if row[2] == "Detailed S/I" else "quick")] += Decimal(row[8])
        compared = 0
        for key, got in page.figs.items():
            m = re.fullmatch(r"came\.(\d+)\.(detailed|quick)", key)
            if m:
                compared += 1
                want = parts.get((int(m.group(1)), m.group(2)), Decimal("0.00"))
                if Decimal(got.replace(",", "")) != want:
                    failures.append("generated: %s is %s, the CSV's rows add up to %s" % (key, got, want))
        if compared < 10:
            failures.append("generated: only %d S/I parts on the page" % compared)
        print("generated: %d S/I parts as the CSV adds them" % compared)

        # No entries: a zero line, bars of no length, every figure 0.00.
        folder = shutil.copytree(os.path.join(bf.SOURCE, "data", "starter"), os.path.join(tmp, "empty"))
        data, page = page_of(folder)
        failures += self_contained("empty", data, page)
        text = "".join(page.text)
        if "no entries yet" not in text or "No entries yet" not in text or "No expenses in the books yet." not in text:
            failures.append("empty: the page does not say there are no entries")
        if page.zero_y is None or len(page.bars) != 36:
            failures.append("empty: %d month bars, zero line %r" % (len(page.bars), page.zero_y))
        if any(float(b["height"]) != 0 for b in page.bars.values()):
            failures.append("empty: a bar with a length")
        if any(v != "0.00" for v in page.figs.values()):
            failures.append("empty: a figure other than 0.00")

        # A month at a loss: its bar hangs below the zero line, its figure negative.
        folder = loss_books(os.path.join(tmp, "loss"))
        data, page = page_of(folder)
        loss, gain = page.bars.get("pl.P.m2"), page.bars.get("pl.P.m1")
        if not loss or loss["class"] != "loss" or float(loss["y"]) != page.zero_y or float(loss["height"]) <= 0:
            failures.append("loss: month 2's bar %r, zero line at %r" % (loss, page.zero_y))
        if not gain or gain["class"] != "gain" or abs(float(gain["y"]) + float(gain["height"]) - page.zero_y) > 0.02:
            failures.append("loss: month 1's bar %r" % gain)
        for key, want in (("pl.P.m2", "-350.25"), ("pl.P.d2", "-170.25"), ("pl.E.q1", "570.25"),
                          ("pl.P.year", "-170.25")):
            if page.figs.get(key) != want:
                failures.append("loss: %s is %r, not %r" % (key, page.figs.get(key), want))

        # Last year's kept books: the newest copy of the year before is read;
        # a copy that is damaged or of another year leaves this year's page
        # as it is, and says why.
        folder = shutil.copytree(os.path.join(bf.SOURCE, "data", "demo"), os.path.join(tmp, "kept"))
        _, alone = page_of(folder)
        for name, year, damage, want_note in (("2025", "2025", False, None),
                                              ("2025-2", "2025", False, None),
                                              ("2025-3", "2025", True, "could not be read"),
                                              ("2025-4", "2024", False, "of the year 2024")):
            kept = os.path.join(folder, name)
            shutil.copytree(os.path.join(bf.SOURCE, "data", "demo"), kept)
            path = os.path.join(kept, "SUMMARY.TMD")
            lines = open(path, "rb").read().split(b"\r\n")
            lines[0] = lines[0].replace(b'"2026"', ('"%s"' % year).encode())
            lines[1 + 60 * 4] = b"12.5"  # P/E 1 in May: a figure this year lacks
            if damage:
                lines[5] = b"not a number"
            open(path, "wb").write(b"\r\n".join(lines))
            data, page = page_of(folder)
            failures += self_contained("kept " + name, data, page)
            text = "".join(page.text)
            this_year = {k: v for k, v in page.figs.items() if not k.startswith(("ly.", "ch."))}
            if this_year != alone.figs:
                failures.append("kept %s: this year's figures changed beside last year's" % name)
            if want_note:
                if want_note not in text or any(k.startswith("ly.") for k in page.figs):
                    failures.append("kept %s: no note %r, or last-year figures all the same" % (name, want_note))
            elif "kept in %s/" % name not in text or page.figs.get("ly.pl.E.m5") != "12.50":
                failures.append("kept %s: last year is not read from the newest copy (%r)" % (
                    name, page.figs.get("ly.pl.E.m5")))

        # Options export html does not take.
        for args in (["--month", "JAN"], ["--date", "2026-03-04"], ["--repair"]):
            done = subprocess.run([bf.TALLIMON, "-C", folder, "export", "html"] + args, capture_output=True)
            if done.returncode != 2 or done.stdout:
                failures.append("export html %s: exit %d, %d bytes out" % (" ".join(args), done.returncode,
                                                                           len(done.stdout)))
    for f in failures[:30]:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
