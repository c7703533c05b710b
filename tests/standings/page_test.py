#!/usr/bin/env python3
"""End-to-end checks of shunt-standings' files, read back by independent
readers: the CSV by Python's csv module, the page by headless Chromium
(the DOM it built, a screenshot that must show the verdict colours, and
the page printed to PDF).

Usage: page_test.py csv|browser SHUNT_STANDINGS
Exit status 0 passed, 1 failed, 77 skipped (no browser here; says why)."""

import csv
import html.parser
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import zlib

TASKS = ["1", "SHUNT", "5", "4", "1", "1 1 2 2"]
RIGHT = "HELYES"
TIME = b"HIBA: Id\xF5limit t\xFAll\xE9p\xE9s"
ORDER = b"HIBA: Sorrendi hiba"
NO_OUTPUT = b"HIBA: Nincs output \xE1llom\xE1ny"


def crlf(lines):
    return b"".join((l if isinstance(l, bytes) else l.encode()) + b"\r\n"
                    for l in lines)


def result(messages):
    """A one-row result file: a point for each HELYES, run time 1 (20 for
    the time-limit message)."""
    points = b"".join(b"  1" if m == RIGHT else b"  0" for m in messages)
    lines = [points]
    for j, m in enumerate(messages, 1):
        m = m if isinstance(m, bytes) else m.encode()
        lines.append(b"%2d.1 " % j + m)
    lines.append(b"".join(b"%d " % (20 if m == TIME else 1) for m in messages))
    return crlf(lines)


# Contestant directory names (UTF-8, as a Linux file system holds them) and
# their SHUNT.grd; None is a contestant who was never graded.
CONTESTANTS = {
    "anna": result([RIGHT, RIGHT, RIGHT, RIGHT]),          # 6
    "béla": result([RIGHT, ORDER, TIME, RIGHT]),           # 3
    "cili, jr.": result([RIGHT, RIGHT, NO_OUTPUT, RIGHT]), # 4
    'dóra "d"': result([ORDER, RIGHT, RIGHT, ORDER]),      # 3
    "emil": None,
    "<b>feri&amp;": b"  1  1\r\n",                          # damaged
}
STANDINGS = [  # rank, name, SHUNT, total
    ["1", "anna", "6", "6"],
    ["2", "cili, jr.", "4", "4"],
    ["3", "béla", "3", "3"],
    ["3", 'dóra "d"', "3", "3"],
    ["5", "<b>feri&amp;", "damaged result", "0"],
    ["5", "emil", "no result", "0"],
]


def make_contest(root):
    os.makedirs(os.path.join(root, "jury"))
    with open(os.path.join(root, "jury", "verseny.dat"), "wb") as f:
        f.write(crlf(TASKS))
    dirs = []
    for name, grd in CONTESTANTS.items():
        d = os.path.join(root, "contestants", name)
        os.makedirs(d)
        if grd is not None:
            with open(os.path.join(d, "SHUNT.grd"), "wb") as f:
                f.write(grd)
        dirs.append(d)
    return os.path.join(root, "jury"), dirs


def collect(binary, root, *options):
    jury, dirs = make_contest(root)
    run = subprocess.run([binary, *options, jury, *dirs],
                         capture_output=True, timeout=60)
    if run.returncode != 0:
        fail("shunt-standings exited with %d: %s" %
             (run.returncode, run.stderr.decode(errors="replace")))
    return run


def fail(why):
    print("FAIL: " + why)
    sys.exit(1)


def check(cond, why):
    if not cond:
        fail(why)


def check_csv(binary, root):
    path = os.path.join(root, "standings.csv")
    collect(binary, root, "--csv", path)
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f, strict=True))
    want = [["rank", "contestant", "SHUNT", "total"]] + STANDINGS
    check(rows == want, "CSV rows\n  %r\nwant\n  %r" % (rows, want))
    raw = open(path, "rb").read()
    check(b'"cili, jr."' in raw and b'"d\xc3\xb3ra ""d"""' in raw,
          "CSV quoting: %r" % raw)
    print("CSV read back: %d records as expected" % len(rows))


class Dom(html.parser.HTMLParser):
    """The standings rows and the grid cells of the DOM Chromium dumped."""

    def __init__(self):
        super().__init__()
        self.stack = []
        self.standings = []  # rows of cell texts
        self.cells = {}      # (contestant, test) -> (class, title, text)
        self.rates = {}      # test -> text
        self.table = None
        self.row = None
        self.cell = None
        self.tags = set()

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        self.tags.add(tag)
        if tag == "table":
            self.table = a.get("id")
        elif tag == "tr":
            self.row = []
        elif tag in ("td", "th") and self.row is not None:
            self.cell = {"attrs": a, "text": ""}
        elif tag == "br" and self.cell is not None:
            self.cell["text"] += "\n"

    def handle_data(self, data):
        if self.cell is not None:
            self.cell["text"] += data

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.cell is not None:
            self.row.append(self.cell)
            self.cell = None
        elif tag == "tr" and self.row is not None:
            texts = [c["text"] for c in self.row]
            if self.table == "standings" and self.row[0]["text"] != "Rank":
                self.standings.append(texts)
            elif self.table == "grid-1" and texts and texts[0] == "passed":
                for c in self.row[1:]:
                    if "data-test" in c["attrs"]:
                        self.rates[int(c["attrs"]["data-test"])] = c["text"]
            elif self.table == "grid-1":
                for c in self.row[1:]:
                    if "data-test" in c["attrs"]:
                        self.cells[(texts[0], int(c["attrs"]["data-test"]))] = (
                            c["attrs"].get("class", ""),
                            c["attrs"].get("title", ""), c["text"])
            self.row = None


def png_pixels(path):
    """(width, height, rows of RGB tuples) of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG: " + path)
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(
                ">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    check(depth == 8 and colour in (2, 6) and interlace == 0,
          "PNG kind %d/%d/%d" % (depth, colour, interlace))
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 0xFF
            elif f == 2:
                line[i] = (line[i] + b) & 0xFF
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        prev = line
    return width, height, rows


def chromium_command(profile):
    browser = shutil.which("chromium") or (
        "/usr/bin/chromium" if os.access("/usr/bin/chromium", os.X_OK) else
        None)
    if browser is None:
        print("SKIP: no chromium here (Debian: apt-get install chromium); "
              "the page is checked in a browser only where one is installed")
        sys.exit(77)
    cmd = [browser, "--headless", "--disable-gpu", "--disable-quic",
           "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync",
           "--user-data-dir=" + profile,
           # Containers often give /dev/shm only 64 MiB.
           "--disable-dev-shm-usage"]
    # Chromium's own sandbox needs user namespaces that root in a container
    # is refused; as any other user it keeps its sandbox.
    if os.geteuid() == 0:
        cmd.append("--no-sandbox")
    return cmd


def run_browser(cmd):
    """Runs Chromium in its own process group, so nothing of it outlives
    the check, and returns its standard output."""
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        out, _ = proc.communicate(timeout=120)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.communicate()
        fail("chromium did not finish in 120 s: " + " ".join(cmd))
    finally:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    check(proc.returncode == 0, "chromium exited with %d" % proc.returncode)
    return out


def check_browser(binary, root):
    profile = os.path.join(root, "profile")
    os.makedirs(profile)
    cmd = chromium_command(profile)
    page = os.path.join(root, "standings.html")
    collect(binary, root, "--html", page)
    text = open(page, encoding="utf-8").read()
    for fetch in ("<script", "<link", "src=", "url(", "http:", "https:"):
        check(fetch not in text, "the page would fetch or run: " + fetch)
    url = "file://" + page

    dom = Dom()
    dom.feed(run_browser(cmd + ["--dump-dom", url]).decode("utf-8"))
    names = [[r[0], r[1], r[2], r[4 - 1]] for r in dom.standings]
    check(names == STANDINGS,
          "standings in the DOM\n  %r\nwant\n  %r" % (names, STANDINGS))
    check("b" not in dom.tags, "a contestant's name became markup")
    cls, title, shown = dom.cells[("béla", 3)]
    check(cls == "cell time", "béla's test 3 class: " + cls)
    check(shown == "HIBA: Időlimit túllépés", "béla's test 3: " + shown)
    check(title == "HIBA: Időlimit túllépés\nrun time: 20 ticks (1.10 s)",
          "béla's test 3 title: %r" % title)
    check(dom.cells[("cili, jr.", 3)][2] == "HIBA: Nincs output állomány",
          "cili's test 3: %r" % (dom.cells[("cili, jr.", 3)],))
    check(("<b>feri&amp;", 1) not in dom.cells, "a damaged result has cells")
    want_rates = {1: "3/6\n50%", 2: "3/6\n50%", 3: "2/6\n33%", 4: "3/6\n50%"}
    check(dom.rates == want_rates, "pass rates %r" % dom.rates)
    print("DOM read back: standings order, messages and pass rates as "
          "expected")

    shot = os.path.join(root, "standings.png")
    run_browser(cmd + ["--window-size=1280,900", "--screenshot=" + shot, url])
    width, height, rows = png_pixels(shot)
    colours = {}
    for row in rows[::2]:
        for px in row[::2]:
            colours[px] = colours.get(px, 0) + 1
    total = sum(colours.values())
    white = colours.get((255, 255, 255), 0)
    check(len(colours) >= 20, "blank screenshot: %d colours" % len(colours))
    check(white < total * 0.97, "screenshot nearly all white")
    # The verdict colours of the page's style sheet: passed, wrong answer,
    # over the time limit, no output.
    for name, rgb in (("passed", (0xBF, 0xE8, 0xC0)),
                      ("wrong", (0xF6, 0xC1, 0xC1)),
                      ("time", (0xFF, 0xD9, 0x9A)),
                      ("no output", (0xDC, 0xDC, 0xE2))):
        check(colours.get(rgb, 0) > 50,
              "no %s cell (%02x%02x%02x) in the screenshot" % ((name,) + rgb))
    print("screenshot %dx%d: %d colours, %.0f%% not white, every verdict "
          "colour present" % (width, height, len(colours),
                              100.0 * (total - white) / total))

    # In print: A4 landscape, the standings on the first page and the task's
    # grid on a page of its own.
    pdf_path = os.path.join(root, "standings.pdf")
    run_browser(cmd + ["--no-pdf-header-footer", "--print-to-pdf=" + pdf_path,
                       url])
    pdf = open(pdf_path, "rb").read()
    pages = len(re.findall(rb"/Type\s*/Page[^s]", pdf))
    boxes = set(re.findall(rb"/MediaBox\s*\[([^\]]*)\]", pdf))
    check(pages == 2, "printed on %d pages, not 2" % pages)
    check(all(float(b.split()[2]) > float(b.split()[3]) for b in boxes),
          "printed upright, not landscape: %r" % boxes)
    print("printed: %d landscape pages" % pages)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("csv", "browser"):
        print(__doc__)
        return 2
    root = tempfile.mkdtemp(prefix="standings-page-")
    try:
        (check_csv if sys.argv[1] == "csv" else check_browser)(
            os.path.abspath(sys.argv[2]), root)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
