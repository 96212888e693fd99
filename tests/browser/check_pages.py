#!/usr/bin/env python3
"""Loads pages made by ROSTRIX and CALTRIX in headless Chromium and checks the
page as the browser built it (--dump-dom): one table, a header row and one row
per whole record, the cells of every row, each text cell's text equal to the
record's text, no element made by a record's bytes, the heading's stamp, and a
"Top of page" link to the anchor named top.

Usage: check_pages.py ROSTRIX CALTRIX CHROMIUM MAKE_SAMPLE_DATA
"""
import datetime
import html.parser
import http.server
import os
import re
import subprocess
import sys
import tempfile
import threading

# ---------------------------------------------------------------------------
# Fixtures: records laid out byte by byte, with hostile text.


def pack_date(year, month, day):
    return ((year - 1980) << 9) | (month << 5) | day


def pack_time(hours, minutes, seconds):
    return (hours << 11) | (minutes << 5) | (seconds // 2)


def add_records(generator, path, kind, records):
    """Appends the records to `path` with the project's own sample generator,
    which holds the record layouts: no offsets are written down here."""
    for record in records:
        subprocess.run([generator, kind, path] + [
            field if isinstance(field, bytes) else str(field).encode() for field in record],
            check=True)


# Widths of the text fields, for the value a cell must show of a longer text.
NAME_WIDTH, LOCATION_WIDTH, ALIAS_WIDTH = 36, 36, 21


HOSTILE_TEXTS = [
    b"<script>alert('x')</script>",
    b"Tom & Jerry &amp; &lt;",
    b"<b>bold</b><img src=x onerror=alert(1)>",
    b"Line one\nLine two",
    b"Dos line\r\nends here",
    # High-bit bytes: one character each in the single-byte charset the
    # pages are served in.
    b"Ren\xe9 Lef\xe8vre M\xfcller \x82\x81\xff",
    b"Bartholomew A Fitzwilliam-Montgomery",  # 36 bytes: a full field, no NUL
    b"</td></tr></table><table><tr><td>",
    b"",
]

USERS = [
    (HOSTILE_TEXTS[6], HOSTILE_TEXTS[1], b"<b>Sysop</b>", b"secret", 4711,
     pack_date(2026, 12, 12), pack_date(1991, 3, 4), 100),
    (HOSTILE_TEXTS[5], HOSTILE_TEXTS[3], b"A" * 21, b"x", 1, 0xFFFF, 0, 65535),
    (HOSTILE_TEXTS[0], HOSTILE_TEXTS[4], b"&<>", b"y", 0, 0, 0, 0),
    (HOSTILE_TEXTS[7][:36], HOSTILE_TEXTS[2][:36], b"", b"", 2, 0, 0, 1),
    (b"", b"", b"", b"", 0, 0, 0, 0),
]

CALLS = [
    (HOSTILE_TEXTS[0], HOSTILE_TEXTS[1], pack_date(1998, 6, 11), pack_time(13, 55, 54), 4711),
    (HOSTILE_TEXTS[6], HOSTILE_TEXTS[5], 0xFFFF, 0xFFFF, 65535),
    (HOSTILE_TEXTS[3], HOSTILE_TEXTS[4], 0, 0, 0),
    (HOSTILE_TEXTS[7][:36], HOSTILE_TEXTS[2][:36], pack_date(2000, 1, 15), pack_time(0, 0, 1), 1),
    (b"", b"", 0, 0, 0),
]


def packed_date_text(word):
    return "%02d/%02d/%02d" % ((word >> 5) & 15, word & 31, (1980 + ((word >> 9) & 127)) % 100)


def packed_time_text(word):
    return "%02d:%02d:%02d" % ((word >> 11) & 31, (word >> 5) & 63, (word & 31) * 2)


def value_of(field, width):
    """The field's value: up to its first NUL, within its width."""
    return field[:width].split(b"\0")[0]


# ---------------------------------------------------------------------------
# What the browser built.


class Element:
    def __init__(self, tag, attributes, parent):
        self.tag = tag
        self.attributes = dict(attributes)
        self.parent = parent
        self.children = []  # Elements and strings

    def text(self):
        return "".join(c if isinstance(c, str) else c.text() for c in self.children)

    def elements(self):
        return [c for c in self.children if isinstance(c, Element)]

    def walk(self):
        yield self
        for child in self.elements():
            yield from child.walk()


VOID_TAGS = {"meta", "hr", "br", "img", "link", "input"}


class DomReader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.root = Element("#document", [], None)
        self.current = self.root

    def handle_starttag(self, tag, attributes):
        element = Element(tag, attributes, self.current)
        self.current.children.append(element)
        if tag not in VOID_TAGS:
            self.current = element

    def handle_endtag(self, tag):
        node = self.current
        while node is not None and node.tag != tag:
            node = node.parent
        if node is not None and node.parent is not None:
            self.current = node.parent

    def handle_data(self, data):
        self.current.children.append(data)


def serve_once(page, charset):
    """Serves the file `page` over HTTP on this machine, as text/html in
    `charset`, to one request; returns its address. A local file or a page
    sent without a charset would leave the browser to guess one from the
    bytes, and its guess changes with how the bytes arrive."""
    with open(page, "rb") as source:
        body = source.read()

    class OnePage(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=" + charset)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.HTTPServer(("127.0.0.1", 0), OnePage)
    threading.Thread(target=server.handle_request, daemon=True).start()
    return "http://127.0.0.1:%d/%s" % (server.server_address[1], os.path.basename(page))


def dump_dom(chromium, page, charset):
    with tempfile.TemporaryDirectory() as profile:
        result = subprocess.run(
            [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--user-data-dir=" + profile, "--dump-dom", serve_once(page, charset)],
            capture_output=True, timeout=120, check=True)
    reader = DomReader()
    reader.feed(result.stdout.decode("utf-8"))
    return reader.root


# The report programs' pages declare no charset: they are served in one where
# every byte is one character, so the browser does not guess.
RAW_PAGE_CHARSET = "windows-1252"


# ---------------------------------------------------------------------------
# Checks


class Checker:
    def __init__(self, name):
        self.name = name
        self.failures = []

    def expect(self, condition, what):
        if not condition:
            self.failures.append(what)


def text_pattern(record_text):
    """The cell text the browser must show for `record_text`: the page stores
    each LF as CR LF, and HTML reads CR LF and lone CR as LF. The page is
    served as windows-1252, so each byte of 128 and above is one character
    (not the letter it stands for in the BBS's code page): matched as any one
    character."""
    stored = record_text.replace(b"\n", b"\r\n").replace(b"\r\n", b"\n").replace(b"\r", b"\n")
    pattern = "".join(re.escape(chr(b)) if b < 128 else "." for b in stored)
    return re.compile(pattern + r"\Z", re.DOTALL)


PAGE_TAGS = {"#document", "html", "head", "meta", "title", "body", "p", "font", "strong", "a",
             "hr", "div", "center", "table", "tbody", "tr", "td", "b"}


def check_page(checker, dom, labels, expected_rows, started, finished):
    everything = list(dom.walk())
    checker.expect({e.tag for e in everything} <= PAGE_TAGS,
                   "elements not in the templates: %s" % ({e.tag for e in everything} - PAGE_TAGS))
    tables = [e for e in everything if e.tag == "table"]
    checker.expect(len(tables) == 1, "%d tables" % len(tables))
    if not tables:
        return
    rows = [e for e in tables[0].walk() if e.tag == "tr"]
    checker.expect(len(rows) == 1 + len(expected_rows),
                   "%d rows for %d records" % (len(rows), len(expected_rows)))
    header = [cell.text() for cell in rows[0].elements() if cell.tag == "td"] if rows else []
    checker.expect(header == labels, "header labels %r" % header)

    for number, (row, expected) in enumerate(zip(rows[1:], expected_rows)):
        cells = [c for c in row.elements() if c.tag == "td"]
        checker.expect(len(row.elements()) == len(labels) and len(cells) == len(labels),
                       "row %d has %d cells" % (number, len(cells)))
        for column, (cell, want) in enumerate(zip(cells, expected)):
            # A cell is exactly <td><font>text</font></td>: nothing a record
            # holds can add an element.
            fonts = cell.elements()
            checker.expect(len(fonts) == 1 and fonts[0].tag == "font" and not fonts[0].elements(),
                           "row %d cell %d holds elements %s" % (
                               number, column, [e.tag for e in cell.walk()]))
            text = cell.text()
            matches = want.match(text) if isinstance(want, re.Pattern) else text == want
            checker.expect(bool(matches), "row %d cell %d: %r, expected %r" % (
                number, column, text, want.pattern if isinstance(want, re.Pattern) else want))

    heading = next((e for e in everything if e.tag == "p" and "Status Report" in e.text()), None)
    stamp = re.search(r"BBS Status Report - (\d\d/\d\d/\d\d \d\d:\d\d:\d\d)\Z",
                      heading.text() if heading else "")
    checker.expect(stamp is not None, "heading %r" % (heading.text() if heading else None))
    if stamp:
        possible = set()
        moment = started.replace(microsecond=0)
        while moment <= finished:
            possible.add(moment.strftime("%m/%d/%y %H:%M:%S"))
            moment += datetime.timedelta(seconds=1)
        checker.expect(stamp.group(1) in possible, "stamp %s not of the run" % stamp.group(1))

    anchors = [e for e in everything if e.tag == "a" and e.attributes.get("name") == "top"]
    links = [e for e in everything if e.tag == "a" and e.text() == "Top of page"]
    checker.expect(len(anchors) == 1, "%d anchors named top" % len(anchors))
    checker.expect(len(links) == 1 and links[0].attributes.get("href") == "#top",
                   "Top of page link %s" % [l.attributes for l in links])


def run_program(program, data_path, folder, name):
    page_path = os.path.join(folder, name + ".htm")
    started = datetime.datetime.now()
    subprocess.run([program, data_path, page_path], check=True, capture_output=True)
    finished = datetime.datetime.now()
    return page_path, started, finished


SAMPLE_DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "sample_data")


def check_utf8_sample(checker, program, data_name, chromium, folder, letters):
    """The bundled sample's page, turned into UTF-8 as iconv -f CP437 -t UTF-8
    turns it (the bytes quorix-publish --utf8 writes, but for its charset
    declaration), shows its accented letters as they are meant when sent as
    UTF-8."""
    page, _, _ = run_program(program, os.path.join(SAMPLE_DATA, data_name), folder,
                             data_name + "-utf8")
    converted = page + ".utf8.htm"
    with open(converted, "wb") as out:
        subprocess.run(["iconv", "-f", "CP437", "-t", "UTF-8", page], stdout=out, check=True)
    text = dump_dom(chromium, converted, "utf-8").text()
    for word in letters:
        checker.expect(word in text, "UTF-8 page does not show %r" % word)


def main():
    rostrix, caltrix, chromium, generator = sys.argv[1:5]
    checkers = []
    with tempfile.TemporaryDirectory() as folder:
        users = os.path.join(folder, "user.bbs")
        add_records(generator, users, "add-user", USERS)
        with open(users, "ab") as out:
            out.write(b"<" * 459)  # a trailing part-record
        page, started, finished = run_program(rostrix, users, folder, "user")
        expected = [[text_pattern(value_of(u[2], ALIAS_WIDTH)),
                     text_pattern(value_of(u[0], NAME_WIDTH)),
                     str(u[7]), "********", text_pattern(value_of(u[1], LOCATION_WIDTH)),
                     packed_date_text(u[6]), str(u[4]), packed_date_text(u[5])] for u in USERS]
        checker = Checker("ROSTRIX")
        check_page(checker, dump_dom(chromium, page, RAW_PAGE_CHARSET),
                   ["Alias", "Name", "SL", "Password", "Location", "First Call", "# Calls",
                    "Last Call"], expected, started, finished)
        checkers.append(checker)

        calls = os.path.join(folder, "callers.bbs")
        add_records(generator, calls, "add-call", CALLS)
        with open(calls, "ab") as out:
            out.write(b">" * 127)  # a trailing part-record
        page, started, finished = run_program(caltrix, calls, folder, "callers")
        expected = [["%s %s " % (packed_date_text(c[2]), packed_time_text(c[3])), str(c[4]),
                     text_pattern(value_of(c[0], NAME_WIDTH)),
                     text_pattern(value_of(c[1], LOCATION_WIDTH))]
                    for c in CALLS]
        checker = Checker("CALTRIX")
        check_page(checker, dump_dom(chromium, page, RAW_PAGE_CHARSET), ["Date/Time", "# Calls", "Handle",
                                                       "Location"], expected, started, finished)
        checkers.append(checker)

        checker = Checker("UTF-8 sample pages")
        check_utf8_sample(checker, rostrix, "user.bbs", chromium, folder,
                          ["Ren\u00e9e Lef\u00e8bvre", "Montr\u00e9al, QC"])
        check_utf8_sample(checker, caltrix, "callers.bbs", chromium, folder,
                          ["J\u00fcrgen M\u00fcller", "K\u00f6ln, Germany"])
        checkers.append(checker)

    failed = 0
    for checker in checkers:
        for failure in checker.failures:
            print("%s: %s" % (checker.name, failure))
        print("%s: page as the browser built it: %s" % (
            checker.name, "sound" if not checker.failures else "NOT SOUND"))
        failed += bool(checker.failures)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
