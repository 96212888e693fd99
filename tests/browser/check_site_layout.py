#!/usr/bin/env python3
"""Opens the site's pages in headless Chromium at a phone's width (360 px)
and a desktop's (1280 px) and checks what a visitor sees:

- nothing scrolls sideways (the page's scrollWidth is at most the window's);
- no cell, heading, link or paragraph has text running out of its box;
- every table cell can be read with its column's name: the column's header
  (a <th scope="col"> in the <thead>) is on screen above it, or the cell
  shows that name itself (the narrow layout's label, which comes from the
  stylesheet); a table with no <thead> names each row by a <th scope="row">;
- every page has the same navigation, with itself marked as the current
  page (aria-current="page"), and every navigation link leads to a page
  that is there (HTTP 200), which is checked in its turn.

Chromium is driven over its DevTools pipe (--remote-debugging-pipe), so the
check needs nothing but Python's standard library.

Usage: check_site_layout.py [--chromium PATH] [--screenshots DIR] URL_OR_FOLDER [PAGE ...]
A folder is served on 127.0.0.1 for the check, and its pages (PAGEs, by
default every .htm file in it) are the starting points; a URL is a starting
page itself. Exits 0 when every check holds, 1 otherwise.
"""
import argparse
import base64
import functools
import http.server
import json
import os
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import urllib.request

WIDTHS = [360, 1280]
# At this width or less a listing's rows must be blocks of named cells.
PHONE_WIDTH = 480
WINDOW_HEIGHT = 800
LOAD_TIMEOUT = 60

# Run in the page: what it measures, as one JSON-able value.
MEASURE = r"""
((width, phone_width) => {
  const page = document.documentElement;
  const overflowing = [];
  // A box one pixel wide or high, or inside one, is hidden on purpose (the
  // narrow layout's table heads, kept for screen readers).
  const shown = e => {
    for (; e && e !== document.body; e = e.parentElement) {
      const r = e.getBoundingClientRect();
      if (r.width <= 1 || r.height <= 1) return false;
    }
    return true;
  };
  const name = e => e.tagName.toLowerCase() + ': ' + e.textContent.trim().slice(0, 60);
  for (const e of document.querySelectorAll('h1, h2, p, a, th, td, li, svg')) {
    if (!shown(e)) continue;
    const r = e.getBoundingClientRect();
    if (e.scrollWidth > e.clientWidth + 1 && e.clientWidth > 0 && e.tagName !== 'A')
      overflowing.push(name(e) + ' (' + e.scrollWidth + ' px of text in ' + e.clientWidth + ')');
    else if (r.right > width + 1 || r.left < -1)
      overflowing.push(name(e) + ' (from ' + Math.round(r.left) + ' to ' + Math.round(r.right) +
                       ' px in a ' + width + '-px window)');
  }
  const unnamed = [];
  let cells = 0;
  for (const table of document.querySelectorAll('table')) {
    const heads = [...table.querySelectorAll('thead th')];
    if (heads.length === 0) {
      // Without a head, each row is named by its own header cell.
      for (const row of table.rows)
        if (!(row.cells[0] && row.cells[0].tagName === 'TH' &&
              row.cells[0].getAttribute('scope') === 'row'))
          unnamed.push(name(row) + ' (a table with no <thead>, a row with no <th scope="row">)');
      continue;
    }
    for (const row of table.querySelectorAll('tbody tr')) {
      [...row.cells].forEach((cell, column) => {
        ++cells;
        const head = heads[column];
        if (!head) { unnamed.push(name(cell) + ' (no column header)'); return; }
        if (head.getAttribute('scope') !== 'col')
          unnamed.push(name(head) + ' (no scope="col")');
        const label = getComputedStyle(cell, '::before').content;
        const wanted = JSON.stringify(head.textContent.trim());
        if (shown(head) && width <= phone_width) {
          // Squeezed into a phone, a table's columns are a few letters wide.
          unnamed.push(name(cell) + ' (a plain table at ' + width +
                       ' px: the row is no block of cells named by their columns)');
        } else if (shown(head)) {
          // A plain table: the header stands above its own cells.
          const h = head.getBoundingClientRect(), c = cell.getBoundingClientRect();
          if (Math.abs(h.left - c.left) > 1 || Math.abs(h.width - c.width) > 1)
            unnamed.push(name(cell) + ' (not under its header ' + wanted + ')');
        } else if (label !== wanted) {
          unnamed.push(name(cell) + ' (header hidden, label ' + label + ', not ' + wanted + ')');
        }
      });
    }
  }
  const navs = [...document.querySelectorAll('nav')].map(nav => [...nav.querySelectorAll('a')].map(
    a => ({href: a.href, text: a.textContent.trim(), current: a.getAttribute('aria-current')})));
  return {scrollWidth: page.scrollWidth, innerWidth, overflowing, unnamed, cells, navs,
          url: location.href};
})(%d, %d)
"""


class Browser:
    """Headless Chromium, driven through the DevTools pipe (file
    descriptors 3 and 4 in the browser)."""

    def __init__(self, chromium):
        self.profile = tempfile.TemporaryDirectory()
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()

        def wire_pipes():
            # Through fresh copies, as the pipes may already be 3 or 4;
            # dup2 onto another number leaves the copy open across exec.
            reading, writing = os.dup(to_browser_read), os.dup(from_browser_write)
            os.dup2(reading, 3)
            os.dup2(writing, 4)

        flags = ["--headless=new", "--disable-gpu", "--no-first-run", "--no-default-browser-check",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--disable-extensions", "--no-proxy-server",
                 "--hide-scrollbars", "--user-data-dir=" + self.profile.name,
                 "--remote-debugging-pipe", "about:blank"]
        if os.geteuid() == 0:
            flags.insert(0, "--no-sandbox")  # Chromium refuses root otherwise
        self.process = subprocess.Popen([chromium] + flags, preexec_fn=wire_pipes, close_fds=False,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.reader = os.fdopen(self.from_browser, "rb")
        self.next_id = 0
        self.events = []
        self.pending = b""
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget",
                                 {"targetId": target, "flatten": True})["sessionId"]
        self.call("Page.enable", session=True)

    def read_message(self):
        """Reads what the browser sent so far; messages end with a NUL."""
        chunk = self.reader.read1(1 << 20)
        if not chunk:
            raise RuntimeError("Chromium closed its DevTools pipe")
        self.pending += chunk
        *messages, self.pending = self.pending.split(b"\0")
        self.events += [json.loads(message) for message in messages]

    def call(self, method, params=None, session=False):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            for event in self.events:
                if event.get("id") == self.next_id:
                    self.events.remove(event)
                    if "error" in event:
                        raise RuntimeError("%s: %s" % (method, event["error"]))
                    return event["result"]
            self.read_message()

    def wait_for_event(self, method, deadline):
        while time.monotonic() < deadline:
            for event in self.events:
                if event.get("method") == method:
                    self.events.remove(event)
                    return event
            self.read_message()
        raise RuntimeError("no %s in %d s" % (method, LOAD_TIMEOUT))

    def open(self, url, width):
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": WINDOW_HEIGHT, "deviceScaleFactor": 1,
                   "mobile": width < 800}, session=True)
        self.events = [e for e in self.events if e.get("method") != "Page.loadEventFired"]
        self.call("Page.navigate", {"url": url}, session=True)
        self.wait_for_event("Page.loadEventFired", time.monotonic() + LOAD_TIMEOUT)

    def measure(self, width):
        result = self.call("Runtime.evaluate", {"expression": MEASURE % (width, PHONE_WIDTH),
                                                "returnByValue": True},
                           session=True)
        if "exceptionDetails" in result:
            raise RuntimeError("measuring failed: %r" % result["exceptionDetails"])
        return result["result"]["value"]

    def screenshot(self, path):
        shot = self.call("Page.captureScreenshot", {"format": "png"}, session=True)
        with open(path, "wb") as out:
            out.write(base64.b64decode(shot["data"]))

    def close(self):
        try:
            self.call("Browser.close")
        except (RuntimeError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.reader.close()
        os.close(self.to_browser)
        self.profile.cleanup()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *_):
        pass


class FolderServer(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # The browser leaving a page before all of it came is no fault.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def serve_folder(folder):
    handler = functools.partial(QuietHandler, directory=folder)
    server = FolderServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def status_of(url):
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    try:
        with opener.open(url, timeout=30) as response:
            return response.status
    except urllib.error.HTTPError as error:
        return error.code
    except OSError as error:
        return str(error)


def page_key(url):
    return urllib.parse.urldefrag(url)[0]


def first_few(where, what, findings, shown=10):
    """The first findings of a kind, and how many more there are."""
    lines = ["%s: %s: %s" % (where, what, finding) for finding in findings[:shown]]
    if len(findings) > shown:
        lines.append("%s: ... and %d more of these" % (where, len(findings) - shown))
    return lines


def check_site(browser, starts, screenshots=None):
    """The failures found on the pages reached from `starts`."""
    failures = []
    to_visit, seen, navigations = list(starts), set(), {}
    while to_visit:
        url = page_key(to_visit.pop(0))
        if url in seen:
            continue
        seen.add(url)
        status = status_of(url)
        if status != 200:
            failures.append("%s: HTTP %s" % (url, status))
            continue
        for width in WIDTHS:
            browser.open(url, width)
            seen_page = browser.measure(width)
            if screenshots:
                browser.screenshot(os.path.join(screenshots, "%s-%d.png" % (
                    os.path.splitext(os.path.basename(urllib.parse.urlparse(url).path))[0]
                    or "index", width)))
            where = "%s at %d px" % (url, width)
            # A phone's browser zooms out to fit a page wider than the
            # window, which widens innerWidth: the window's own width counts.
            widest = max(seen_page["scrollWidth"], seen_page["innerWidth"])
            if widest > width:
                failures.append("%s: scrolls sideways (%d px of page in a %d-px window)" % (
                    where, widest, width))
            failures += first_few(where, "text out of its box", seen_page["overflowing"])
            failures += first_few(where, "a cell not readable with its column's name",
                                  seen_page["unnamed"])
            print("%s: %d px wide, %d cells checked" % (
                where, seen_page["scrollWidth"], seen_page["cells"]))
        if len(seen_page["navs"]) != 1:
            failures.append("%s: %d navigations, not one" % (url, len(seen_page["navs"])))
            continue
        links = seen_page["navs"][0]
        navigations[url] = [(page_key(link["href"]), link["text"]) for link in links]
        current = [page_key(link["href"]) for link in links if link["current"] == "page"]
        if current != [url]:
            failures.append("%s: the navigation marks %r as the current page" % (url, current))
        for link in links:
            if page_key(link["href"]) not in seen:
                to_visit.append(link["href"])
    distinct = {tuple(links) for links in navigations.values()}
    if len(distinct) > 1:
        failures.append("the pages' navigations differ: %s" % "; ".join(
            "%s: %r" % (url, links) for url, links in navigations.items()))
    return failures, sorted(seen)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("site", help="a base URL or page URL, or a folder of pages")
    parser.add_argument("pages", nargs="*", help="a folder's pages to start from")
    parser.add_argument("--screenshots", metavar="DIR",
                        help="also save each page's window, as PAGE-WIDTH.png")
    arguments = parser.parse_args()

    server = None
    if os.path.isdir(arguments.site):
        server = serve_folder(arguments.site)
        base = "http://127.0.0.1:%d/" % server.server_address[1]
        pages = arguments.pages or sorted(
            name for name in os.listdir(arguments.site) if name.endswith(".htm"))
        starts = [base + page for page in pages]
    else:
        starts = [urllib.parse.urljoin(arguments.site, page)
                  for page in arguments.pages] or [arguments.site]
    browser = Browser(arguments.chromium)
    try:
        failures, pages = check_site(browser, starts, arguments.screenshots)
    finally:
        browser.close()
        if server is not None:
            server.shutdown()
    for failure in failures:
        print(failure)
    print("site layout: %d pages at %s px: %s" % (
        len(pages), " and ".join(str(w) for w in WIDTHS), "as meant" if not failures else
        "%d FAILURES" % len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
