#!/usr/bin/env python3
"""The page of kelvostat report --html as a person sees it: the built program
writes it from binary logs that the built converter makes of the example
logs, and Chromium, headless, renders it at a phone's width and a desktop's.
The test installs nothing: without a browser it says so and is skipped."""
import argparse
import os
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
  var d = this.contentDocument.documentElement, out = [d.scrollWidth, d.clientWidth];
  var charts = this.contentDocument.querySelectorAll("svg");
  for (var i = 0; i < charts.length; ++i) {{
    var r = charts[i].getBoundingClientRect();
    out.push(Math.round(r.left), Math.round(r.top), Math.floor(r.width), Math.floor(r.height));
  }}
  document.body.setAttribute("data-layout", out.join(" "));
}};
</script></body></html>
"""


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
        cls.page = cls.report("page.html", NODELIST)
        cls.hostile = cls.report("hostile.html", HOSTILE)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    @classmethod
    def report(cls, name, nodelist):
        with open(os.path.join(cls.dir, name + ".nodelist"), "wb") as f:
            f.write(nodelist)
        page = os.path.join(cls.dir, name)
        p = subprocess.run([KELVOSTAT, "report", "--html", page, "--nodelist", f.name,
                            "IP=" + os.path.join(cls.dir, "ip.bin"),
                            "MODEM=" + os.path.join(cls.dir, "modem.bin")],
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
        with open(self.page, encoding="ascii") as f:
            text = f.read()
        for outside in ("<script", "<link", "<img", "<iframe", "src=", "href=", "url(",
                        "@import", "@font-face", "http:", "https:"):
            self.assertNotIn(outside, text)
        self.assertEqual(text.count("<svg"), 3)

    def test_text_from_the_nodelist_is_escaped(self):
        with open(self.hostile, encoding="ascii") as f:
            text = f.read()
        self.assertNotIn("<script", text)
        self.assertIn("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;Co&quot;", text)
        dom = self.chromium(DESKTOP, "--dump-dom", "file://" + self.hostile)
        self.assertNotIn("<script", dom)
        self.assertIn("&lt;script&gt;alert(1)&lt;/script&gt;", dom)

    def test_the_charts_have_their_bars(self):
        dom = self.chromium(DESKTOP, "--dump-dom", "file://" + self.page)
        charts = re.findall(r"<svg\b.*?</svg>", dom, re.S)
        self.assertEqual(len(charts), 3)
        for chart, sides in zip(charts, ({"s0"}, {"s0", "s1"}, {"s0", "s1"})):
            bars = re.findall(r'<rect class="bar (s\d)"[^>]*height="(\d+)"', chart)
            self.assertTrue(bars, chart[:200])
            self.assertTrue(all(int(h) > 0 for _, h in bars))
            self.assertEqual({s for s, _ in bars}, sides)

    def layout(self, width):
        """The page as laid out at a width: its width, its client width and the
        boxes of its charts. A probe page of the test's own (the page itself
        has no script) holds the page in a frame of that width, tall enough to
        need no scroll bar, and writes what it measures into its DOM."""
        probe = os.path.join(self.dir, f"probe-{width}.html")
        with open(probe, "w", encoding="ascii") as f:
            f.write(PROBE.format(page=os.path.basename(self.page), width=width))
        dom = self.chromium(DESKTOP, "--allow-file-access-from-files", "--dump-dom",
                            "file://" + probe)
        found = re.search(r'data-layout="([^"]*)"', dom)
        self.assertIsNotNone(found, dom[-500:])
        numbers = [int(n) for n in found.group(1).split()]
        boxes = [tuple(numbers[i:i + 4]) for i in range(2, len(numbers), 4)]
        return numbers[0], numbers[1], boxes

    def test_no_horizontal_scroll_at_a_phones_width(self):
        for width in (PHONE, DESKTOP):
            with self.subTest(width=width):
                scroll, client, boxes = self.layout(width)
                self.assertEqual(client, width)
                self.assertLessEqual(scroll, client)
                self.assertEqual(len(boxes), 3)
                for x, y, w, h in boxes:
                    self.assertLessEqual(x + w, width)
                    self.assertGreater(h, 50)

    def test_screenshots_show_the_bars_in_the_charts(self):
        for width, name in ((PHONE, "phone"), (DESKTOP, "desktop")):
            with self.subTest(width=width):
                _, _, boxes = self.layout(width)
                shot = os.path.join(self.dir, f"report-page-{name}.png")
                self.chromium(width, "--hide-scrollbars", f"--screenshot={shot}",
                              "file://" + self.page)
                shot_width, _, channels, rows = png_pixels(shot)
                self.assertEqual(shot_width, width)
                # Top nodes: one side; the days and the hours: both.
                for box, colours in zip(boxes, (SIDE_COLOURS[:1], SIDE_COLOURS, SIDE_COLOURS)):
                    for colour in colours:
                        self.assertGreater(count_colour(rows, channels, box, colour), 20,
                                           (box, colour))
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
