#!/usr/bin/env python3
"""End-to-end checks of shunt-standings' files, read back by independent
readers: the CSV by Python's csv module, the JSON by Python's json module,
the page by headless Chromium (the DOM it built, a screenshot that must
show the verdict colours, the page printed to PDF, and a contest of 20
tests measured in a 1366-pixel window by a script added to a copy of the
page).

The demo check runs the demo's contestants (demo/programs, the task of
demo/jury) through the built runner and grading program, collects them
with the runner's log, and reads each contestant's runs back from the page
in Chromium, checked against the log.

Usage: page_test.py csv|browser|demo SHUNT_STANDINGS
Exit status 0 passed, 1 failed, 77 skipped (no browser, no sandbox or no
compiler here; says why)."""

import csv
import html.parser
import json
import math
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import zlib

TASKS = ["1", "SHUNT", "1", "4", "1", "1 1 2 2"]
RIGHT = "HELYES"
TIME = b"HIBA: Id\xF5limit t\xFAll\xE9p\xE9s"
ORDER = b"HIBA: Sorrendi hiba"
NO_OUTPUT = b"HIBA: Nincs output \xE1llom\xE1ny"
INCOMPLETE = b"HIBA: Nem teljes a kimeneti sor"
SUFFIXES = "123456789abcdefghijk"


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
    # Known from the runner's log: a crash, a memory limit, an output limit
    # and a program that could not start, each a wrong answer to the grader.
    "gizi": result([ORDER, INCOMPLETE, ORDER, NO_OUTPUT]),  # 0
}

# The runner's records of gizi's runs: (test, cpu seconds, status, exit
# code, signal, limit, error, output bytes).
GIZI_RUNS = [
    (1, 0.002, -11, None, 11, None, None, 0),
    (2, 0.031, -9, None, 9, "memory", None, 12),
    (3, 0.004, -9, None, 9, "output", None, 1048576),
    (4, 0.0, -1, None, None, None,
     "cannot start the program: No such file or directory (its interpreter "
     "/usr/bin/python3\r is not on this machine)", 0),
]
STANDINGS = [  # rank, name, SHUNT, total
    ["1", "anna", "6", "6"],
    ["2", "cili, jr.", "4", "4"],
    ["3", "béla", "3", "3"],
    ["3", 'dóra "d"', "3", "3"],
    ["5", "<b>feri&amp;", "damaged result", "0"],
    ["5", "emil", "no result", "0"],
    ["5", "gizi", "0", "0"],
]


def time_file(ticks, status=0):
    return struct.pack("<ii", ticks, status)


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
            # The time files the runner left: what the result file says.
            times = grd.split(b"\r\n")[-2].split()
            for j, ticks in enumerate(times):
                with open(os.path.join(d, "SHUNT.st" + SUFFIXES[j]), "wb") as f:
                    f.write(time_file(int(ticks)))
                with open(os.path.join(d, "SHUNT.ki" + SUFFIXES[j]), "wb") as f:
                    f.write(b"NEM\r\n" * (j + 1))
        dirs.append(d)
    log = os.path.join(root, "runs.jsonl")
    with open(log, "w") as f:
        for test, cpu, status, code, sig, limit, error, size in GIZI_RUNS:
            f.write(json.dumps({
                "contestant": os.path.join(root, "contestants", "gizi"),
                "test": test, "cpu_seconds": cpu, "wall_seconds": cpu,
                "ticks": 0, "status": status, "exit_code": code,
                "signal": sig, "peak_kib": 1000, "output_bytes": size,
                "limit": limit, "error": error}) + "\n")
    return os.path.join(root, "jury"), dirs, log


def collect(binary, root, *options):
    jury, dirs, log = make_contest(root)
    run = subprocess.run([binary, "--runs", log, *options, jury, *dirs],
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

    tests_path = os.path.join(root, "tests.csv")
    run = subprocess.run([binary, "--runs", os.path.join(root, "runs.jsonl"),
                          "--csv-tests", tests_path, "--json",
                          os.path.join(root, "jury"),
                          *sorted(os.path.join(root, "contestants", n)
                                  for n in CONTESTANTS)],
                         capture_output=True, timeout=60)
    check(run.returncode == 0, "--csv-tests: %r" % run.stderr)
    with open(tests_path, newline="", encoding="utf-8") as f:
        tests = list(csv.reader(f, strict=True))
    check(tests[0] == ["contestant", "task", "test", "points", "message",
                       "outcome", "milliseconds"], "header %r" % tests[0])
    gizi = [r[5] for r in tests if r[0] == "gizi"]
    check(gizi == ["run error", "memory limit", "output limit",
                   "cannot start"], "gizi's outcomes %r" % gizi)
    check(["béla", "SHUNT", "3", "0", "HIBA: Időlimit túllépés", "time limit",
           "1099"] in tests, "béla's test 3 in %r" % tests)
    check(["emil", "SHUNT", "1", "", "no result", "not run", ""] in tests,
          "emil's test 1 in %r" % tests)
    data = json.loads(run.stdout.decode("utf-8"))
    check(len(data["contestants"]) == len(CONTESTANTS), "JSON contestants")

    # Any directory name gives valid JSON and a CSV read back whole: a
    # backslash, a quote, a line end, a byte that is not UTF-8.
    odd = os.path.join(root, "odd")
    names = [b"back\\slash", b'quo"te', b"line\nfeed", b"cr\rlf",
             b"b\xe9la\xff"]
    os.makedirs(os.path.join(odd, b"jury".decode()))
    with open(os.path.join(odd, "jury", "verseny.dat"), "wb") as f:
        f.write(crlf(TASKS))
    dirs = []
    for n in names:
        d = os.path.join(os.fsencode(odd), n)
        os.makedirs(d)
        with open(os.path.join(d, b"SHUNT.grd"), "wb") as f:
            f.write(result([RIGHT, ORDER, RIGHT, RIGHT]))
        dirs.append(d)
    odd_csv = os.path.join(odd, "tests.csv")
    run = subprocess.run([os.fsencode(binary), b"--json", b"--csv-tests",
                          os.fsencode(odd_csv),
                          os.fsencode(os.path.join(odd, "jury")), *dirs],
                         capture_output=True, timeout=60)
    check(run.returncode == 0, "odd names: %r" % run.stderr)
    try:
        data = json.loads(run.stdout.decode("utf-8"))
    except ValueError as e:
        fail("JSON for odd names does not parse: %s" % e)
    got = sorted(c["name"] for c in data["contestants"])
    want = sorted(["back\\slash", 'quo"te', "line\nfeed", "cr\rlf",
                   "béla˙"])
    check(got == want, "odd names in JSON %r, want %r" % (got, want))
    with open(odd_csv, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f, strict=True))
    got = sorted(set(r[0] for r in rows[1:]))
    check(got == want, "odd names in CSV %r, want %r" % (got, want))
    print("JSON and per-test CSV read back, odd names included")


VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
        "meta", "source", "track", "wbr"}


class Node:
    def __init__(self, tag, attrs, parent):
        self.tag, self.attrs, self.parent = tag, attrs, parent
        self.children = []

    def text(self):
        return "".join(c if isinstance(c, str) else
                       ("\n" if c.tag == "br" else c.text())
                       for c in self.children)

    def all(self, tag=None, cls=None, **attrs):
        """Every element below, in document order, of that tag, holding the
        class cls, and with those attribute values."""
        for c in self.children:
            if isinstance(c, str):
                continue
            if ((tag is None or c.tag == tag) and
                    (cls is None or cls in c.classes()) and
                    all(c.attrs.get(k.replace("_", "-")) == v
                        for k, v in attrs.items())):
                yield c
            yield from c.all(tag, cls, **attrs)

    def one(self, tag=None, cls=None, **attrs):
        found = list(self.all(tag, cls, **attrs))
        check(len(found) == 1, "%d elements %s.%s %r, not one" %
              (len(found), tag, cls, attrs))
        return found[0]

    def classes(self):
        return self.attrs.get("class", "").split()


class Dom(html.parser.HTMLParser):
    """The DOM Chromium dumped, as a tree of Nodes; tags seen in tags."""

    def __init__(self, text):
        super().__init__()
        self.root = Node("#document", {}, None)
        self.at = self.root
        self.tags = set()
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        node = Node(tag, {k: v or "" for k, v in attrs}, self.at)
        self.at.children.append(node)
        if tag not in VOID:
            self.at = node

    def handle_endtag(self, tag):
        n = self.at
        while n is not None and n.tag != tag:
            n = n.parent
        if n is not None and n.parent is not None:
            self.at = n.parent

    def handle_data(self, data):
        self.at.children.append(data)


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


def grid_cells(dom):
    """(contestant, test) -> the grid cell of task 1."""
    cells = {}
    for row in dom.root.one("table", id="grid-1").all("tr", cls="contestant"):
        name = row.one("th").text()
        for c in row.all("td", cls="cell"):
            cells[(name, int(c.attrs["data-test"]))] = c
    return cells


def check_browser(binary, root):
    profile = os.path.join(root, "profile")
    os.makedirs(profile)
    cmd = chromium_command(profile)
    page = os.path.join(root, "standings.html")
    collect(binary, root, "--html", page, "--title", "Megyei döntő 2026")
    text = open(page, encoding="utf-8").read()
    for fetch in ("<script", "<link", "src=", "url(", "http:", "https:"):
        check(fetch not in text, "the page would fetch or run: " + fetch)
    url = "file://" + page

    dom = Dom(run_browser(cmd + ["--dump-dom", url]).decode("utf-8"))
    check(dom.root.one("h1").text() == "Megyei döntő 2026",
          "title %r" % dom.root.one("h1").text())
    check(dom.root.one("title").text() == "Megyei döntő 2026", "<title>")
    made = dom.root.one("time", id="made").text()
    check(re.fullmatch(r"\d{4}-\d\d-\d\d \d\d:\d\d UTC", made) is not None,
          "made at %r" % made)
    standings = []
    for row in dom.root.one("table", id="standings").one("tbody").all("tr"):
        standings.append([c.text() for c in row.all("td")])
    names = [[r[0], r[1], r[2], r[3]] for r in standings]
    check(names == STANDINGS,
          "standings in the DOM\n  %r\nwant\n  %r" % (names, STANDINGS))
    check("b" not in dom.tags, "a contestant's name became markup")

    cells = grid_cells(dom)
    want = {  # (contestant, test): class, code, outcome, milliseconds
        ("anna", 1): ("pass", "OK", "ok", "55"),
        ("béla", 2): ("wrong", "WA", "ok", "55"),
        ("béla", 3): ("time", "TL", "time limit", "1099"),
        ("cili, jr.", 3): ("no-output", "NO", "ok", "55"),
        ("gizi", 1): ("run-error", "RE", "run error", "2"),
        ("gizi", 2): ("memory", "ML", "memory limit", "31"),
        ("gizi", 3): ("output-limit", "OL", "output limit", "4"),
        ("gizi", 4): ("cannot-start", "CS", "cannot start", "0"),
    }
    for key, (cls, code, outcome, ms) in want.items():
        c = cells[key]
        check(cls in c.classes(), "%r class %r, want %s" % (key, c.classes(),
                                                          cls))
        check(c.one("strong").text() == code, "%r code %r" %
              (key, c.one("strong").text()))
        check(c.attrs.get("data-outcome") == outcome, "%r outcome %r" %
              (key, c.attrs.get("data-outcome")))
        # The time is in the cell itself, not only in its title.
        check(c.one("span", cls="ms").text() == ms, "%r time %r, want %s" %
              (key, c.one("span", cls="ms").text(), ms))
    title = cells[("béla", 3)].attrs["title"]
    check(title == "HIBA: Időlimit túllépés\nrun: time limit\ntime: 1099 ms",
          "béla's test 3 title: %r" % title)
    title = cells[("gizi", 1)].attrs["title"]
    check(title == "HIBA: Sorrendi hiba\nrun: run error (signal 11)\n"
          "time: 2 ms", "gizi's test 1 title: %r" % title)
    check(("<b>feri&amp;", 1) not in cells, "a damaged result has cells")
    rates = {int(c.attrs["data-test"]): c.text()
             for c in dom.root.one("table", id="grid-1").one("tfoot")
             .all("td") if "data-test" in c.attrs}
    want_rates = {1: "43%", 2: "43%", 3: "29%", 4: "43%"}
    check(rates == want_rates, "pass rates %r" % rates)
    # Every short code in the cells is explained by the legend.
    legend = {s.text() for s in dom.root.one("ul", cls="legend").all("span")}
    check({c.one("strong").text() for c in cells.values()} <= legend,
          "codes without a legend: %r" % legend)

    # Each name links to the contestant's own section, which lists every
    # test's message, time, outcome and output size.
    links = {a.text(): a.attrs["href"] for a in
             dom.root.one("table", id="standings").all("a")}
    check(set(links) == set(CONTESTANTS), "links %r" % links)
    sections = {}
    for name, href in links.items():
        check(href.startswith("#"), "link %r" % href)
        sec = dom.root.one("section", cls="contestant", id=href[1:])
        check(sec.one("h2").text() == name, "section %s: %r" %
              (href, sec.one("h2").text()))
        sections[name] = sec
    rows = {int(r.attrs["data-test"]): r for r in
            sections["gizi"].one("table", cls="runs").one("tbody").all("tr")}
    got = [(rows[j].one("td", cls="message").text(),
            rows[j].one("td", cls="outcome").text(),
            rows[j].one("td", cls="took").text(),
            rows[j].one("td", cls="bytes").text()) for j in sorted(rows)]
    want = [
        ("HIBA: Sorrendi hiba", "run error (signal 11)", "2 ms", "0 B"),
        ("HIBA: Nem teljes a kimeneti sor",
         "memory limit (signal 9, limit memory)", "31 ms", "12 B"),
        ("HIBA: Sorrendi hiba", "output limit (signal 9, limit output)",
         "4 ms", "1024.0 KiB"),
        ("HIBA: Nincs output állomány",
         "cannot start (cannot start the program: No such file or "
         "directory (its interpreter /usr/bin/python3\\x0D is not on this "
         "machine))", "0 ms", "0 B"),
    ]
    check(got == want, "gizi's section\n  %r\nwant\n  %r" % (got, want))
    row = sections["anna"].one("table", cls="runs").one("tr", data_test="4")
    check(row.one("td", cls="took").text() == "55 ms" and
          row.one("td", cls="bytes").text() == "20 B",
          "anna's test 4: %r" % row.text())
    row = sections["emil"].one("table", cls="runs").one("tr", data_test="1")
    check(row.one("td", cls="message").text() == "no result" and
          row.one("td", cls="outcome").text() == "not run",
          "emil's test 1: %r" % row.text())
    print("DOM read back: title, standings, cell codes, times and outcomes, "
          "pass rates, and each contestant's section behind its link")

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
    # The page's own colours: passed, wrong answer, time limit, no output,
    # and each way a run ends badly, none of them a wrong answer's.
    for name, rgb in (("passed", (0xBF, 0xE8, 0xC0)),
                      ("wrong", (0xF6, 0xC1, 0xC1)),
                      ("time", (0xFF, 0xD9, 0x9A)),
                      ("no output", (0xDC, 0xDC, 0xE2)),
                      ("run error", (0xD5, 0xBF, 0xF2)),
                      ("memory limit", (0xA9, 0xD4, 0xF5)),
                      ("output limit", (0x9F, 0xE3, 0xD8)),
                      ("cannot start", (0xB4, 0xBC, 0xCB))):
        check(colours.get(rgb, 0) > 50,
              "no %s cell (%02x%02x%02x) in the screenshot" % ((name,) + rgb))
    print("screenshot %dx%d: %d colours, %.0f%% not white, every verdict "
          "colour present" % (width, height, len(colours),
                              100.0 * (total - white) / total))

    # In print: A4 landscape, the standings on the first page and the task's
    # grid starting a page of its own.
    pdf_path = os.path.join(root, "standings.pdf")
    run_browser(cmd + ["--no-pdf-header-footer", "--print-to-pdf=" + pdf_path,
                       url])
    pdf = open(pdf_path, "rb").read()
    pages = len(re.findall(rb"/Type\s*/Page[^s]", pdf))
    boxes = set(re.findall(rb"/MediaBox\s*\[([^\]]*)\]", pdf))
    check(pages >= 2, "printed on %d pages, not 2 or more" % pages)
    check(all(float(b.split()[2]) > float(b.split()[3]) for b in boxes),
          "printed upright, not landscape: %r" % boxes)
    print("printed: %d landscape pages" % pages)

    check_wide(binary, root, cmd)


# Laid out in the page under test and read back from the dumped DOM: the
# page's content policy forbids scripts, so a copy is measured, with this
# script added and the policy let through.
MEASURE = """<script>
(function () {
  var out = {width: window.innerWidth, grids: [], cells: {}};
  document.querySelectorAll("table.grid").forEach(function (g) {
    var r = g.getBoundingClientRect();
    var rows = [];
    g.querySelectorAll("tbody tr").forEach(function (tr) {
      var hs = [];
      tr.querySelectorAll("td.cell").forEach(function (td) {
        var code = td.querySelector("strong"), ms = td.querySelector(".ms");
        // One line: the code and the time on the same line box.
        var lines = ms ? (Math.abs(ms.getBoundingClientRect().top -
                                   code.getBoundingClientRect().top) > 4
                          ? 2 : 1) : 1;
        hs.push([Math.round(td.getBoundingClientRect().height), lines]);
      });
      rows.push(hs);
    });
    out.grids.push({left: r.left, right: r.right, rows: rows,
                    lineHeight: parseFloat(getComputedStyle(g).lineHeight)});
  });
  ["pass", "partial", "wrong", "time", "run-error", "memory", "output-limit",
   "processes", "cannot-start"].forEach(function (c) {
    var td = document.querySelector("table.grid td.cell." + c);
    if (td) out.cells[c] = getComputedStyle(td).backgroundColor;
  });
  document.body.setAttribute("data-measure", JSON.stringify(out));
})();
</script>"""

WIDE_TESTS = 20


def check_wide(binary, root, cmd):
    """20 tests of two rows, every way a cell can look, in a 1366-pixel
    window: the grid fits the window and every row of cells is one line
    high; the colours of partial credit, a run error and a limit are their
    own."""
    wide = os.path.join(root, "wide")
    os.makedirs(os.path.join(wide, "jury"))
    with open(os.path.join(wide, "jury", "verseny.dat"), "wb") as f:
        f.write(crlf(["1", "SHUNT", "1", str(WIDE_TESTS), "2",
                      " ".join(["1"] * WIDE_TESTS),
                      " ".join(["2"] * WIDE_TESTS)]))
    kinds = [  # points of rows 1 and 2, message, ticks, status
        (1, 1, RIGHT, 3, 0), (1, 0, RIGHT, 3, 0), (0, 0, ORDER, 1, 0),
        (0, 0, TIME, 20, -9), (0, 0, INCOMPLETE, 0, 2),
        (0, 0, ORDER, 0, -11), (0, 0, NO_OUTPUT, 0, -1),
        (0, 0, ORDER, 999, 0)]
    dirs, runs = [], []
    for k, name in enumerate(["a-" + "x" * 30, "b", "c", "d", "e", "f"]):
        d = os.path.join(wide, "c", name)
        os.makedirs(d)
        points1, points2, messages, times = b"", b"", [], b""
        for j in range(1, WIDE_TESTS + 1):
            p1, p2, m, ticks, status = kinds[(j + k) % len(kinds)]
            points1 += b"%3d" % p1
            points2 += b"%3d" % p2
            m = m if isinstance(m, bytes) else m.encode()
            messages += [b"%2d.1 " % j + m, b"%2d.2 " % j + m]
            times += b"%d " % (999 if status < 0 else ticks)
            with open(os.path.join(d, "SHUNT.st" + SUFFIXES[j - 1]), "wb") as f:
                f.write(time_file(ticks, status))
            if (j + k) % 7 == 0:
                runs.append({"contestant": d, "test": j, "cpu_seconds": 0.01,
                             "ticks": 0, "status": -9, "exit_code": None,
                             "signal": 9,
                             "limit": ["memory", "output", "processes"][k % 3],
                             "error": None})
        with open(os.path.join(d, "SHUNT.grd"), "wb") as f:
            f.write(crlf([points1, points2] + messages + [times]))
        dirs.append(d)
    log = os.path.join(wide, "runs.jsonl")
    with open(log, "w") as f:
        f.writelines(json.dumps(r) + "\n" for r in runs)
    page = os.path.join(wide, "standings.html")
    run = subprocess.run([binary, "--runs", log, "--html", page,
                          os.path.join(wide, "jury"), *dirs],
                         capture_output=True, timeout=60)
    check(run.returncode == 0, "wide contest: %r" % run.stderr)
    text = open(page, encoding="utf-8").read()
    measured = os.path.join(wide, "measured.html")
    policy = "default-src 'none'; style-src 'unsafe-inline'"
    check(policy in text, "the page's content policy changed")
    with open(measured, "w", encoding="utf-8") as f:
        f.write(text.replace(policy, policy + "; script-src 'unsafe-inline'")
                .replace("</body>", MEASURE + "</body>"))
    dom = Dom(run_browser(cmd + ["--window-size=1366,768", "--dump-dom",
                                 "file://" + measured]).decode("utf-8"))
    body = dom.root.one("body")
    check("data-measure" in body.attrs, "the measuring script did not run")
    m = json.loads(body.attrs["data-measure"])
    check(m["width"] == 1366, "window %r wide, not 1366" % m["width"])
    grid = m["grids"][0]
    check(grid["right"] <= m["width"],
          "the grid of %d tests is %.0f pixels wide, past the window's %d" %
          (WIDE_TESTS, grid["right"], m["width"]))
    heights = set()
    for r, row in enumerate(grid["rows"]):
        check(len(row) == WIDE_TESTS, "row %d has %d cells" % (r, len(row)))
        check(all(lines == 1 for _, lines in row),
              "row %d: a cell's time wrapped under its code: %r" % (r, row))
        heights.update(h for h, _ in row)
    line = grid["lineHeight"]
    check(len(heights) == 1 and max(heights) < 2 * line,
          "cell heights %r for a line of %.0f pixels: cells wrap" %
          (sorted(heights), line))
    colours = m["cells"]
    check(len(colours) == 9, "cells of each colour: %r" % colours)
    check(len(set(colours.values())) == len(colours),
          "two kinds share a colour: %r" % colours)
    print("20 tests in 1366 pixels: the grid ends at %.0f, every cell one "
          "line (%d px), %d kinds of cell in %d colours" %
          (grid["right"], max(heights), len(colours),
           len(set(colours.values()))))

    shot = os.path.join(wide, "wide.png")
    run_browser(cmd + ["--window-size=1366,768", "--screenshot=" + shot,
                       "file://" + page])
    width, height, pixels = png_pixels(shot)
    check((width, height) == (1366, 768), "screenshot %dx%d" % (width, height))
    # The last test's column is painted inside the window: cell colours
    # reach the grid's right edge as the DOM measured it.
    painted = {(0xBF, 0xE8, 0xC0), (0xE9, 0xF2, 0xA2), (0xF6, 0xC1, 0xC1),
               (0xFF, 0xD9, 0x9A), (0xD5, 0xBF, 0xF2), (0xB4, 0xBC, 0xCB)}
    right = max((x for row in pixels for x, px in enumerate(row)
                 if px in painted), default=-1)
    check(grid["right"] - 80 < right < width,
          "cell colours end at x=%d, the grid at %.0f" % (right, grid["right"]))
    print("screenshot of 20 tests: %dx%d, cells painted up to x=%d" %
          (width, height, right))
    if os.environ.get("KEEP_SCREENSHOT"):
        shutil.copy(shot, os.environ["KEEP_SCREENSHOT"])


def skip(why):
    print("SKIP: " + why)
    sys.exit(77)


def outcome_of(record, limit_seconds):
    """The outcome the log's words give, read independently of the
    collector's code."""
    if record.get("error") is not None:
        return "cannot start"
    words = {"cpu": "time limit", "wall": "time limit",
             "memory": "memory limit", "output": "output limit",
             "processes": "process limit"}
    if record.get("limit") in words:
        return words[record["limit"]]
    if record.get("signal") is not None or record.get("exit_code") not in (
            0, None):
        return "run error"
    if record["ticks"] * 5 / 91 > limit_seconds:
        return "time limit"
    return "ok"


def task_limit(verseny, task):
    """The time limit of task in a verseny.dat: the count, then per entry
    its name, limit, test count, row count and a line a row."""
    lines = open(verseny, "rb").read().decode("latin-1").split("\r\n")
    at, found = 1, None
    for _ in range(int(lines[0])):
        name, limit, rows = lines[at], lines[at + 1], int(lines[at + 3])
        if name.upper() == task:
            found = float(limit)
        at += 4 + rows
    check(found is not None, "no %s in %s" % (task, verseny))
    return found


def check_demo(binary, root):
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                          "..", "demo")
    build = os.path.dirname(binary)
    if os.geteuid() != 0:
        skip("the runner runs programs as users of its own: run as root")
    if shutil.which("bwrap") is None:
        skip("no bubblewrap here (Debian: apt-get install bubblewrap)")
    cxx = shutil.which(os.environ.get("CXX", "c++"))
    if cxx is None:
        skip("no C++ compiler for the demo's programs")
    profile = os.path.join(root, "profile")
    os.makedirs(profile)
    cmd = chromium_command(profile)

    jury = os.path.join(root, "jury")
    shutil.copytree(os.path.join(source, "jury"), jury)
    os.symlink(os.path.join(build, "shunt"), os.path.join(jury, "SHUNT"))
    contestants = os.path.join(root, "contestants")
    programs = os.path.join(source, "programs")
    names = []
    for entry in sorted(os.listdir(programs)):
        name, ext = os.path.splitext(entry)
        if ext not in (".cc", ".py"):
            continue
        d = os.path.join(contestants, name)
        os.makedirs(d)
        exe = os.path.join(d, "SHUNT.exe")
        if ext == ".cc":
            cc = subprocess.run([cxx, "-O2", "-std=c++17", "-o", exe,
                                 os.path.join(programs, entry)],
                                capture_output=True, timeout=120)
            check(cc.returncode == 0, "compiling %s: %s" % (entry, cc.stderr))
        else:
            shutil.copy(os.path.join(programs, entry), exe)
            os.chmod(exe, 0o755)
        names.append(name)
    os.makedirs(os.path.join(contestants, "nobody"))  # hands in nothing
    names.append("nobody")
    dirs = [os.path.join(contestants, n) for n in names]
    log = os.path.join(root, "runs.jsonl")
    uid_base = 2200000 + (os.getpid() % 100000) * 8
    run = subprocess.run([os.path.join(build, "shunt-run"), "-j", "4",
                          "--task", "SHUNT", "--log", log, "--uid-base",
                          str(uid_base), jury,
                          *dirs], capture_output=True, timeout=300)
    check(run.returncode == 0, "shunt-run: %r" % run.stderr)
    for d in dirs:
        graded = subprocess.run([os.path.join(jury, "SHUNT")], cwd=d,
                                capture_output=True, timeout=120)
        check(graded.returncode == 0, "grading %s: %r" % (d, graded.stdout))
    page = os.path.join(root, "standings.html")
    run = subprocess.run([binary, "--runs", "SHUNT=" + log, "--html", page,
                          jury, *dirs], capture_output=True, timeout=60)
    check(run.returncode == 0, "shunt-standings: %r" % run.stderr)

    records = {}  # (contestant, test) -> the last record
    for line in open(log, encoding="utf-8"):
        r = json.loads(line)
        records[(os.path.basename(r["contestant"].rstrip("/")), r["test"])] = r
    limit = task_limit(os.path.join(jury, "verseny.dat"), "SHUNT")
    dom = Dom(run_browser(cmd + ["--dump-dom", "file://" + page])
              .decode("utf-8"))
    grid = None
    for sec in dom.root.all("section", cls="task"):
        if sec.one("h2").text() == "SHUNT":
            grid = sec.one("table", cls="grid")
    check(grid is not None, "no grid of SHUNT")
    cells = {}
    for row in grid.all("tr", cls="contestant"):
        for c in row.all("td", cls="cell"):
            cells[(row.one("th").text(), int(c.attrs["data-test"]))] = c
    links = {a.text(): a.attrs["href"][1:] for a in
             dom.root.one("table", id="standings").all("a")}
    check(set(links) == set(names), "links %r, contestants %r" %
          (sorted(links), names))
    seen = {}
    for (name, test), c in sorted(cells.items()):
        r = records.get((name, test))
        want = outcome_of(r, limit) if r else "not run"
        got = c.attrs["data-outcome"]
        check(got == want, "%s test %d: %s on the page, the log says %s (%r)"
              % (name, test, got, want, r))
        seen[want] = seen.get(want, 0) + 1
        if want not in ("ok", "not run"):
            check("wrong" not in c.classes(),
                  "%s test %d: a %s painted as a wrong answer" %
                  (name, test, want))
        if r:
            # Half a millisecond up, as the collector rounds (Python's
            # round() would take 2.5 to 2).
            ms = str(math.floor(r["cpu_seconds"] * 1000 + 0.5))
            check(c.attrs.get("data-ms") == ms and
                  c.one("span", cls="ms").text() == ms,
                  "%s test %d: time %r, the log's %s ms" %
                  (name, test, c.attrs.get("data-ms"), ms))
        # The contestant's own section says the same.
        sec = dom.root.one("section", cls="contestant", id=links[name])
        tables = [t for t in sec.all("table", cls="runs")
                  if t.attrs.get("data-task") == "SHUNT"]
        check(len(tables) == 1, "%s: no runs of SHUNT in the section" % name)
        row = tables[0].one("tr", data_test=str(test))
        check(row.one("td", cls="outcome").text().startswith(want),
              "%s test %d in the section: %r" % (name, test, row.text()))
        if r:
            check(row.one("td", cls="took").text() == ms + " ms",
                  "%s test %d section time %r" %
                  (name, test, row.one("td", cls="took").text()))
    check(seen.get("not run", 0) > 0 and seen.get("ok", 0) > 0,
          "the demo has right runs and a contestant without a program: %r" %
          seen)
    print("the demo's %d runs on the page as the log has them: %s" %
          (len(cells), ", ".join("%d %s" % (n, w) for w, n in
                                 sorted(seen.items()))))


def main():
    checks = {"csv": check_csv, "browser": check_browser, "demo": check_demo}
    if len(sys.argv) != 3 or sys.argv[1] not in checks:
        print(__doc__)
        return 2
    root = tempfile.mkdtemp(prefix="standings-page-")
    try:
        checks[sys.argv[1]](os.path.abspath(sys.argv[2]), root)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
