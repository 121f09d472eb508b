#!/usr/bin/env python3
"""The page of kelvostat report --html as a person sees it: the built program
writes it from binary logs that the built converter makes of the example
logs, and Chromium, headless, renders it at a phone's width and a desktop's.
The test installs nothing: without a browser it says so and is skipped."""
import argparse
import math
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

KELVOSTAT = None
KELVO2BIN = None
CHROMIUM = None
KEEP = None
HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE_LOGS = os.path.join(HERE, "..", "..", "examples", "logs")
SKIPPED = 77
PHONE, DESKTOP = 390, 1280
# The colours of the sides' bars in the page's style.
SIDE_COLOURS = [(0x2B, 0x6C, 0xB0), (0xDD, 0x6B, 0x20)]
NODELIST = (b";A nodelist for the page\r\n"
            b"Zone,2,Europe,Europe,Zone_Coordinator,-Unpublished-,300\r\n"
            b"Host,5020,Moscow_Net,Moscow,Net_Coordinator,-Unpublished-,300\r\n"
            b",1234,Kelvo_Station,Moscow,Ivan_Petrov,-Unpublished-,300\r\n"
            b"Host,5030,Tver_Net,Tver,Tver_Coordinator,-Unpublished-,300\r\n"
            b"Hub,15,Tver_Hub,Tver,Oleg,-Unpublished-,300\r\n")
# A name that would be markup if it were not escaped.
HOSTILE = (b"Zone,2,Europe,Europe,Zone_Coordinator,-Unpublished-,300\r\n"
           b"Host,5030,Tver_Net,Tver,Tver_Coordinator,-Unpublished-,300\r\n"
           b"Hub,15,<script>alert(1)</script>_&_\"Co\",Tver,Oleg,-Unpublished-,300\r\n")


PROBE = """<!DOCTYPE html><html><body style="margin:0">
<iframe id="page" src="{page}" width="{width}" height="4000" style="border:0"></iframe>
<script>
document.getElementById("page").onload = function () {{
  var doc = this.contentDocument, win = this.contentWindow, d = doc.documentElement;
  var out = [d.scrollWidth, d.clientWidth];
  // The smallest text as shown, in tenths of a pixel: a chart's labels are
  // scaled with their chart.
  var least = 10000;
  doc.querySelectorAll("svg text").forEach(function (t) {{
    var shown = parseFloat(win.getComputedStyle(t).fontSize) * t.getScreenCTM().a;
    least = Math.min(least, shown);
  }});
  doc.querySelectorAll("th, td, li, p, h1, h2").forEach(function (e) {{
    if (e.getClientRects().length > 0) {{
      least = Math.min(least, parseFloat(win.getComputedStyle(e).fontSize));
    }}
  }});
  // The tables wider than their box, which would scroll sideways.
  var wide = 0;
  doc.querySelectorAll(".table").forEach(function (t) {{
    if (t.scrollWidth > t.clientWidth) ++wide;
  }});
  out.push(Math.floor(least * 10), wide);
  var charts = doc.querySelectorAll("svg");
  for (var i = 0; i < charts.length; ++i) {{
    var r = charts[i].getBoundingClientRect();
    out.push(Math.round(r.left), Math.round(r.top), Math.floor(r.width), Math.floor(r.height));
  }}
  document.body.setAttribute("data-layout", out.join(" "));
}};
</script></body></html>
"""


def generated_logs(directory):
    """A year of sessions of IP and of modem, 2024, the modem's fewer and
    smaller: what a year's page is made of."""
    record = struct.Struct("<4H2i2i2BH")
    rng = random.Random(11)
    names = []
    for side, nodes, every, most in (
            ("ip", [(2, 5020, 1234, 0), (2, 5030, 15, 0), (2, 5020, 52, 0), (2, 463, 68, 3),
                    (1, 234, 5, 0), (2, 5020, 77, 0)], 3600, 3000000),
            ("modem", [(2, 5020, 1234, 0), (2, 5020, 9, 0), (2, 5030, 15, 0)], 14400, 400000)):
        at, end, records = 1704067200, 1735689600, []
        while True:
            at += rng.randrange(every // 2, every * 3 // 2)
            if at >= end:
                break
            records.append(record.pack(*rng.choice(nodes), at, rng.randrange(5, 900),
                                       rng.randrange(most), rng.randrange(most // 4),
                                       rng.randrange(9), rng.randrange(4),
                                       rng.choice([5, 6, 13, 14, 1, 2])))
        names.append(os.path.join(directory, f"{side}-2024.bin"))
        with open(names[-1], "wb") as f:
            f.write(b"".join(records))
    return names


def png_pixels(path):
    """The width, height and rows of RGB(A) pixels of an 8-bit PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, width, height, channels = 8, b"", 0, 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), (depth, colour)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def count_colour(rows, channels, box, colour):
    """The pixels of a colour in a box (x, y, width, height) of the rows."""
    x0, y0, width, height = box
    count = 0
    for row in rows[y0:y0 + height]:
        for x in range(x0 * channels, (x0 + width) * channels, channels):
            if all(abs(row[x + i] - colour[i]) <= 8 for i in range(3)):
                count += 1
    return count


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="kelvostat-page-")
        for side in ("ip", "modem"):
            p = subprocess.run([KELVO2BIN, f"{side}_*.log", os.path.join(cls.dir, f"{side}.bin")],
                               cwd=EXAMPLE_LOGS, capture_output=True,
                               env=dict(os.environ, TZ="UTC0"), timeout=60)
            assert p.returncode == 0, p.stdout
        examples = ["IP=" + os.path.join(cls.dir, "ip.bin"),
                    "MODEM=" + os.path.join(cls.dir, "modem.bin")]
        cls.page = cls.report("page.html", NODELIST, examples)
        cls.hostile = cls.report("hostile.html", HOSTILE, examples)
        ip, modem = generated_logs(cls.dir)
        year = ["IP=" + ip, "MODEM=" + modem]
        title = ["--title", "Kelvo Station, 2:5020/1234"]
        cls.month = cls.report("month.html", NODELIST, title + ["--month", "2024-06"] + year)
        cls.year = cls.report("year.html", NODELIST, title + year)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    @classmethod
    def report(cls, name, nodelist, files):
        with open(os.path.join(cls.dir, name + ".nodelist"), "wb") as f:
            f.write(nodelist)
        page = os.path.join(cls.dir, name)
        p = subprocess.run([KELVOSTAT, "report", "--html", page, "--nodelist", f.name] + files,
                           capture_output=True, timeout=60)
        assert (p.returncode, p.stdout, p.stderr) == (0, b"", b""), p
        return page

    def chromium(self, width, *args):
        """Chromium headless, on its own new profile, nothing fetched."""
        profile = tempfile.mkdtemp(prefix="profile-", dir=self.dir)
        command = [CHROMIUM, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update",
                   "--disable-sync", f"--user-data-dir={profile}", f"--window-size={width},2400"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            command.append("--no-sandbox")
        p = subprocess.run(command + list(args), capture_output=True, timeout=120)
        self.assertEqual(p.returncode, 0, p.stderr.decode(errors="replace")[-2000:])
        return p.stdout.decode()

    def test_the_page_holds_everything_itself(self):
        for page in (self.page, self.year):
            with open(page, encoding="utf-8") as f:
                text = f.read()
            for outside in ("<script", "<link", "<img", "<iframe", "src=", "href=", "url(",
                            "@import", "@font-face", "http:", "https:"):
                self.assertNotIn(outside, text)
            self.assertEqual(text.count("<svg"), 3)

    def test_text_from_the_nodelist_is_escaped(self):
        with open(self.hostile, encoding="utf-8") as f:
            text = f.read()
        self.assertNotIn("<script", text)
        self.assertIn("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;Co&quot;", text)
        dom = self.chromium(DESKTOP, "--dump-dom", "file://" + self.hostile)
        self.assertNotIn("<script", dom)
        self.assertIn("&lt;script&gt;alert(1)&lt;/script&gt;", dom)

    def test_the_charts_have_their_bars_their_figures_and_a_value_axis(self):
        # The example logs' days; a month of days; a year of weeks.
        cases = [(self.page, "Traffic by day", 3), (self.month, "Traffic by day", 30),
                 (self.year, "Traffic by week", 53)]
        for page, title, count in cases:
            with self.subTest(page=os.path.basename(page)):
                dom = self.chromium(DESKTOP, "--dump-dom", "file://" + page)
                charts = re.findall(r"<svg\b.*?</svg>", dom, re.S)
                self.assertEqual(len(charts), 3)
                self.assertIn(f"<h2>{title}</h2>", dom)
                for chart in charts:
                    bars = re.findall(r'<rect class="bar (s\d)"[^>]*height="([\d.]+)"', chart)
                    self.assertTrue(bars, chart[:200])
                    self.assertTrue(all(float(h) > 0 for _, h in bars))
                    # Both labels in every chart, the top nodes' too.
                    self.assertEqual({s for s, _ in bars}, {"s0", "s1"})
                    # Every bar tells its figures on hover.
                    groups = re.findall(r"<g><title>([^<]*)</title>(.*?)</g>", chart, re.S)
                    self.assertTrue(groups)
                    for hover, rects in groups:
                        self.assertRegex(hover, r"^\S.*: (Sessions|Busy) .*(IP|MODEM) ")
                    # Round numbers on the value axis.
                    ticks = re.findall(r'<text class="tick"[^>]*text-anchor="end">([^<]*)<', chart)
                    self.assertTrue(ticks, chart[-400:])
                    self.assertEqual(len({t.split()[1] for t in ticks}), 1, ticks)
                    self.assertIn(ticks[0].split()[1], ("B", "KiB", "MiB", "GiB", "TiB",
                                                        "s", "min", "h"))
                    values = [float(t.split()[0]) for t in ticks]
                    step = values[0]
                    self.assertTrue(all(abs(v - step * (i + 1)) < 1e-6
                                        for i, v in enumerate(values)), ticks)
                    mantissa = step / 10 ** math.floor(math.log10(step))
                    self.assertIn(round(mantissa, 6), (1, 2, 5), ticks)
                traffic = charts[1]
                self.assertEqual(len(re.findall(r"<g><title>", traffic)), count)

    def layout(self, page, width):
        """A page as laid out at a width: its width, its client width, its
        smallest text in pixels, the tables that scroll sideways and the boxes
        of its charts. A probe page of the test's own (the page itself has no
        script) holds the page in a frame of that width, tall enough to need
        no scroll bar, and writes what it measures into its DOM."""
        probe = os.path.join(self.dir, f"probe-{width}.html")
        with open(probe, "w", encoding="ascii") as f:
            f.write(PROBE.format(page=os.path.basename(page), width=width))
        dom = self.chromium(DESKTOP, "--allow-file-access-from-files", "--dump-dom",
                            "file://" + probe)
        found = re.search(r'data-layout="([^"]*)"', dom)
        self.assertIsNotNone(found, dom[-500:])
        numbers = [int(n) for n in found.group(1).split()]
        boxes = [tuple(numbers[i:i + 4]) for i in range(4, len(numbers), 4)]
        return numbers[0], numbers[1], numbers[2] / 10, numbers[3], boxes

    def test_a_phone_and_a_desktop_read_without_scrolling_sideways(self):
        for page in (self.page, self.month, self.year):
            for width in (PHONE, DESKTOP):
                with self.subTest(page=os.path.basename(page), width=width):
                    scroll, client, least, wide, boxes = self.layout(page, width)
                    self.assertEqual(client, width)
                    self.assertLessEqual(scroll, client)
                    self.assertEqual(wide, 0, "a table scrolls sideways")
                    self.assertGreaterEqual(least, 11, "text under 11 px")
                    self.assertEqual(len(boxes), 3)
                    for x, y, w, h in boxes:
                        self.assertLessEqual(x + w, width)
                        self.assertGreater(h, 100)

    def test_screenshots_show_the_bars_in_the_charts(self):
        shots = [(self.page, "report-page"), (self.month, "report-month"),
                 (self.year, "report-year")]
        for page, stem in shots:
            for width, name in ((PHONE, "phone"), (DESKTOP, "desktop")):
                with self.subTest(page=stem, width=width):
                    _, _, _, _, boxes = self.layout(page, width)
                    shot = os.path.join(self.dir, f"{stem}-{name}.png")
                    self.chromium(width, "--hide-scrollbars", f"--screenshot={shot}",
                                  "file://" + page)
                    shot_width, shot_height, channels, rows = png_pixels(shot)
                    self.assertEqual(shot_width, width)
                    # Both labels' colours in each chart, as far as the
                    # screenshot reaches.
                    # Top nodes: the modem's parts may be slivers; the traffic
                    # and the hours: both.
                    for box, colours in zip(boxes, (SIDE_COLOURS[:1], SIDE_COLOURS,
                                                    SIDE_COLOURS)):
                        if box[1] + box[3] > shot_height:
                            continue
                        for colour in colours:
                            self.assertGreater(count_colour(rows, channels, box, colour), 20,
                                               (stem, box, colour))
                    if KEEP:
                        shutil.copy(shot, KEEP)


def main():
    global KELVOSTAT, KELVO2BIN, CHROMIUM, KEEP
    parser = argparse.ArgumentParser()
    parser.add_argument("--kelvostat", required=True)
    parser.add_argument("--kelvo2bin", required=True)
    parser.add_argument("--keep", help="a directory to copy the screenshots into")
    args, rest = parser.parse_known_args()
    KELVOSTAT = os.path.abspath(args.kelvostat)
    KELVO2BIN = os.path.abspath(args.kelvo2bin)
    KEEP = args.keep
    CHROMIUM = shutil.which("chromium")
    if CHROMIUM is None:
        print("no chromium on the PATH: the page is not checked in a browser (skipped)")
        return SKIPPED
    result = unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
