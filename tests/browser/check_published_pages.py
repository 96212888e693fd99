#!/usr/bin/env python3
"""Publishes pages with quorix-publish into folders served by a throwaway
nginx, loads them over HTTP in headless Chromium and checks the names the
browser shows. nginx sends no charset, so what the browser shows comes from
the page alone. The front page is opened at its folder's address: both its
links lead to the listings, its numbers and bars are those of the Callers
Log it links to, and in a window 360 pixels wide nothing scrolls sideways;
then every page of the site, reached through its navigation, at 360 and at
1280 pixels: nothing scrolls sideways, no text leaves its box, every cell
can be read with its column's name (check_site_layout.py).

Usage: check_published_pages.py QUORIX_PUBLISH CHROMIUM MAKE_SAMPLE_DATA NGINX
"""
import datetime
import grp
import os
import re
import pwd
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.dont_write_bytecode = True  # no __pycache__ left in the checkout
from check_pages import DomReader, add_records, pack_date, pack_time  # noqa: E402
import check_site_layout  # noqa: E402

# (name, location) as the board's users typed them, in Unicode.
WESTERN_PEOPLE = [("Ren\u00e9e Lef\u00e8bvre", "Montr\u00e9al, QC"),
                  ("J\u00fcrgen M\u00fcller", "K\u00f6ln, Germany")]
RUSSIAN_PEOPLE = [("\u0418\u0432\u0430\u043d \u041f\u0435\u0442\u0440\u043e\u0432",
                   "\u041c\u043e\u0441\u043a\u0432\u0430, \u0420\u043e\u0441\u0441\u0438\u044f")]

# A raw page (--raw) declares nothing and nginx adds nothing, so the browser
# guesses from the bytes, and every CP437 letter becomes another sign: this
# is why the pages are UTF-8 by default. What it guesses is not fixed: mostly windows-1252 ("Ren‚e
# LefŠbvre"), at times Shift_JIS, as the bytes happen to arrive.
WESTERN_TEXTS = [text for person in WESTERN_PEOPLE for text in person]
RUSSIAN_TEXTS = [text for person in RUSSIAN_PEOPLE for text in person]

# Folder, options, code page of the records, people, the texts each page
# must show as whole cells, and those it must not.
CASES = [
    ("default", [], "cp437", WESTERN_PEOPLE, WESTERN_TEXTS, []),
    ("utf8", ["--utf8"], "cp437", WESTERN_PEOPLE, WESTERN_TEXTS, []),
    ("cp866", ["--codepage", "CP866"], "cp866", RUSSIAN_PEOPLE, RUSSIAN_TEXTS, []),
    ("raw", ["--raw"], "cp437", WESTERN_PEOPLE, [], WESTERN_TEXTS),
]

PAGES = ["user.htm", "callers.htm"]

# The run's clock, fixed for the front page: the day after the generator's
# newest call.
RUN_MOMENT = datetime.datetime(1998, 6, 16, 12, 0, 0)
RUN_OPTIONS = ["--settle-time=0", "--now=" + RUN_MOMENT.strftime("%Y-%m-%d %H:%M:%S")]
FULL_BAR_HEIGHT = 150.0
CHART_DAYS = 30
NARROW_WINDOW = 360

# A page of the test's own beside the front page, which shows it in a frame
# as wide as a phone and writes the widths the frame's page lays out in.
NARROW_FRAME = """<!DOCTYPE html>
<html><body style="margin:0">
<iframe id="front" src="./" style="width:%dpx;height:640px;border:0"></iframe>
<script>
document.getElementById("front").addEventListener("load", function () {
  var page = this.contentDocument.documentElement;
  var widths = document.createElement("pre");
  widths.id = "widths";
  widths.textContent = page.scrollWidth + " " + page.clientWidth;
  document.body.appendChild(widths);
});
</script>
</body></html>
""" % NARROW_WINDOW


def make_fixtures(generator, folder, code_page, people):
    """The generator's bundled board with the people's records added."""
    users, calls = os.path.join(folder, "user.bbs"), os.path.join(folder, "callers.bbs")
    subprocess.run([generator, "users", users], check=True)
    subprocess.run([generator, "callers", calls], check=True)
    add_records(generator, users, "add-user", [
        (name.encode(code_page), place.encode(code_page), b"Handle", b"secret", 7,
         pack_date(2024, 5, 6), pack_date(1995, 2, 3), 20) for name, place in people])
    add_records(generator, calls, "add-call", [
        (name.encode(code_page), place.encode(code_page), pack_date(1998, 6, 12),
         pack_time(12, 34, 56), 7) for name, place in people])
    return users, calls


# ---------------------------------------------------------------------------
# nginx


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def configure_arguments(nginx):
    """How nginx was built: a module left out makes its temp path directive
    unknown."""
    result = subprocess.run([nginx, "-V"], capture_output=True, text=True, check=True)
    return result.stdout + result.stderr


def nginx_config(nginx, prefix, port, root):
    # As root the workers would switch to an account that may not reach the
    # prefix; they run as this one instead.
    user = ""
    if os.geteuid() == 0:
        user = "user %s %s;" % (pwd.getpwuid(os.geteuid()).pw_name,
                                grp.getgrgid(os.getegid()).gr_name)
    configured = configure_arguments(nginx)
    temp_paths = "client_body_temp_path %s;\n" % os.path.join(prefix, "client_body")
    for module in ["proxy", "fastcgi", "uwsgi", "scgi"]:
        if "--without-http_%s_module" % module not in configured:
            temp_paths += "    %s_temp_path %s;\n" % (module, os.path.join(prefix, module))
    return """%s
daemon off;
worker_processes 1;
pid %s;
error_log %s;
events { worker_connections 64; }
http {
    include /etc/nginx/mime.types;
    default_type application/octet-stream;
    access_log %s;
    %s
    server {
        listen 127.0.0.1:%d;
        root %s;
        index index.htm;
        log_not_found off;
    }
}
""" % (user, os.path.join(prefix, "nginx.pid"), os.path.join(prefix, "error.log"),
       os.path.join(prefix, "access.log"), temp_paths, port, root)


class Nginx:
    """nginx serving `root` on 127.0.0.1, stopped on leaving the block."""

    def __init__(self, nginx, prefix, root):
        self.nginx, self.prefix, self.root = nginx, prefix, root
        self.process = None
        self.port = None

    def error_log(self):
        try:
            with open(os.path.join(self.prefix, "error.log"), errors="replace") as log:
                return log.read()
        except OSError:
            return ""

    def __enter__(self):
        # Another program may take the port between probe and listen: then
        # another port.
        for _ in range(5):
            self.port = free_port()
            conf = os.path.join(self.prefix, "nginx.conf")
            with open(conf, "w") as out:
                out.write(nginx_config(self.nginx, self.prefix, self.port, self.root))
            self.process = subprocess.Popen(
                [self.nginx, "-p", self.prefix + "/", "-e", os.path.join(self.prefix, "error.log"),
                 "-c", conf], stdin=subprocess.DEVNULL, start_new_session=True)
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline and self.process.poll() is None:
                try:
                    socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                    return self
                except OSError:
                    time.sleep(0.1)
            self.stop()
            if "Address already in use" not in self.error_log():
                break
        raise RuntimeError("nginx did not start:\n" + self.error_log())

    def stop(self):
        if self.process is None or self.process.poll() is not None:
            return
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            # The workers too: they are in the master's own session.
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()

    def __exit__(self, *_):
        self.stop()

    def url(self, path):
        return "http://127.0.0.1:%d/%s" % (self.port, path)


# ---------------------------------------------------------------------------
# The pages as served and as the browser shows them


def fetch(url):
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    with opener.open(url, timeout=30) as response:
        return response.status, response.headers.get("Content-Type"), response.read()


def dom_of(chromium, url):
    with tempfile.TemporaryDirectory() as profile:
        result = subprocess.run(
            [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
             "--no-first-run", "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--no-proxy-server", "--user-data-dir=" + profile,
             "--virtual-time-budget=10000", "--dump-dom", url],
            capture_output=True, timeout=120, check=True)
    reader = DomReader()
    reader.feed(result.stdout.decode("utf-8"))
    return reader.root


def cell_texts(chromium, url):
    return [e.text() for e in dom_of(chromium, url).walk() if e.tag == "td"]


# ---------------------------------------------------------------------------
# The front page as a visitor sees it


def element_with_id(root, element_id):
    return next((e for e in root.walk() if e.attributes.get("id") == element_id), None)


def calls_in_listing(root):
    """The moment of every row of a Callers Log, as its first cell shows it:
    the site's 1998-06-15 18:51:20, or the classic page's 06/15/98 18:51:20."""
    calls = []
    for row in (e for e in root.walk() if e.tag == "tr"):
        cells = [cell.text().strip() for cell in row.walk() if cell.tag == "td"]
        iso = re.fullmatch(r"(\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)",
                           cells[0]) if cells else None
        if iso:
            calls.append(datetime.datetime(*(int(part) for part in iso.groups())))
            continue
        stamp = re.fullmatch(r"(\d\d)/(\d\d)/(\d\d) (\d\d):(\d\d):(\d\d)",
                             cells[0]) if cells else None
        if stamp:
            month, day, year, hour, minute, second = (int(part) for part in stamp.groups())
            calls.append(datetime.datetime(year + (1900 if year >= 80 else 2000), month, day,
                                           hour, minute, second))
    return calls


def expected_front_numbers(calls, users_listed):
    newest = max(calls).date() if calls else RUN_MOMENT.date()
    days = [newest - datetime.timedelta(days=back) for back in range(CHART_DAYS - 1, -1, -1)]
    return {
        "users-listed": users_listed,
        "calls-in-log": len(calls),
        "calls-last-day": sum(1 for c in calls
                              if RUN_MOMENT - datetime.timedelta(days=1) < c <= RUN_MOMENT),
        "calls-last-week": sum(1 for c in calls
                               if RUN_MOMENT - datetime.timedelta(days=7) < c <= RUN_MOMENT),
        "calls-per-day": [sum(1 for c in calls if c.date() == day) for day in days],
        "calls-by-hour": [sum(1 for c in calls if c.hour == hour) for hour in range(24)],
    }


def bars_of(chart):
    """Each bar's height and the number its text gives."""
    bars = []
    for bar in (e for e in chart.walk() if e.tag == "rect"):
        said = "".join(t.text() for t in bar.walk() if t.tag == "title")
        number = re.search(r": (\d+) calls?$", said)
        bars.append((float(bar.attributes.get("height", "nan")),
                     int(number.group(1)) if number else None))
    return bars


def check_front_page(chromium, server, folder, failures):
    where = folder + "/"
    front = dom_of(chromium, server.url(where))
    # The navigation: itself and both listings; and the way back up.
    links = [e.attributes.get("href") for e in front.walk() if e.tag == "a"]
    if sorted(links) != sorted(PAGES + ["index.htm", "#top"]):
        failures.append("%s: links %r, not to itself and both listings" % (where, links))
    for page in PAGES:
        status, _, body = fetch(server.url(where + page))
        with open(os.path.join(server.root, folder, page), "rb") as published:
            if status != 200 or body != published.read():
                failures.append("%s: the link to %s does not lead to it" % (where, page))

    listing = dom_of(chromium, server.url(where + "callers.htm"))
    users = dom_of(chromium, server.url(where + "user.htm"))
    # The User Listing's rows but its header.
    users_listed = sum(1 for e in users.walk() if e.tag == "tr") - 1
    expected = expected_front_numbers(calls_in_listing(listing), users_listed)
    for number in ["users-listed", "calls-in-log", "calls-last-day", "calls-last-week"]:
        cell = element_with_id(front, number)
        shown = cell.text().strip() if cell is not None else None
        if shown != str(expected[number]):
            failures.append("%s: %s shows %r, the listings give %d" % (
                where, number, shown, expected[number]))
    for chart in ["calls-per-day", "calls-by-hour"]:
        drawn = element_with_id(front, chart)
        bars = bars_of(drawn) if drawn is not None else []
        numbers = [number for _, number in bars]
        if numbers != expected[chart]:
            failures.append("%s: %s bars say %r, the Callers Log gives %r" % (
                where, chart, numbers, expected[chart]))
            continue
        most = max(numbers)
        for height, number in bars:
            proportional = FULL_BAR_HEIGHT * number / most if most else 0.0
            if abs(height - proportional) > 0.1:
                failures.append("%s: %s: a bar of %d is %.1f high, not %.1f" % (
                    where, chart, number, height, proportional))
        if most and max(height for height, _ in bars) != FULL_BAR_HEIGHT:
            failures.append("%s: %s: the tallest bar is not at full height" % (where, chart))

    with open(os.path.join(server.root, folder, "narrow.html"), "w") as frame:
        frame.write(NARROW_FRAME)
    widths = element_with_id(dom_of(chromium, server.url(where + "narrow.html")), "widths")
    measured = widths.text().split() if widths is not None else []
    if len(measured) != 2 or int(measured[0]) > int(measured[1]) or \
            int(measured[1]) > NARROW_WINDOW:
        failures.append("%s: in a %d-pixel window the page is %r wide (laid out, shown)" % (
            where, NARROW_WINDOW, measured))


def main():
    publish, chromium, generator, nginx = sys.argv[1:5]
    # A test stopped on its time limit still stops nginx on the way out.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    failures = []
    # Outside the checkout, which may be closed to other accounts.
    with tempfile.TemporaryDirectory(dir="/tmp") as work:
        served, prefix = os.path.join(work, "served"), os.path.join(work, "nginx")
        os.mkdir(prefix)
        os.mkdir(served)
        for folder in [work, served]:
            os.chmod(folder, 0o755)
        for folder, options, code_page, people, _, _ in CASES:
            fixtures = os.path.join(work, folder + "-data")
            os.mkdir(fixtures)
            users, calls = make_fixtures(generator, fixtures, code_page, people)
            web = os.path.join(served, folder)
            os.mkdir(web, 0o755)
            subprocess.run([publish, "--board", "Caf\u00e9 & <Board>"] + RUN_OPTIONS +
                           options + [users, calls, web], check=True)

        with Nginx(nginx, prefix, served) as server:
            for folder, _, _, _, shown, not_shown in CASES:
                for page in PAGES:
                    where = "%s/%s" % (folder, page)
                    status, content_type, body = fetch(server.url(where))
                    with open(os.path.join(served, folder, page), "rb") as published:
                        if status != 200 or body != published.read():
                            failures.append("%s: served %d, not the published page" % (
                                where, status))
                    if content_type != "text/html":
                        failures.append("%s: Content-Type %r" % (where, content_type))
                    cells = cell_texts(chromium, server.url(where))
                    missing = [text for text in shown if text not in cells]
                    if missing:
                        failures.append("%s: no cell shows %r; the cells: %r" % (
                            where, missing, cells))
                    wrongly_shown = [text for text in not_shown if text in cells]
                    if wrongly_shown:
                        failures.append("%s: cells show %r in their own letters, though the "
                                        "page declares no charset" % (where, wrongly_shown))
            for folder, _, _, _, _, _ in CASES:
                check_front_page(chromium, server, folder, failures)
            # The site, from its front page, at a phone's width and a
            # desktop's; the raw listings are the report programs' pages.
            browser = check_site_layout.Browser(chromium)
            try:
                for folder, options, _, _, _, _ in CASES:
                    if "--raw" in options:
                        continue
                    found, pages = check_site_layout.check_site(
                        browser, [server.url(folder + "/index.htm")])
                    failures += found
                    if len(pages) != 3:
                        failures.append("%s/: the navigation leads to %r" % (folder, pages))
            finally:
                browser.close()
            if failures:
                print(server.error_log())

    for failure in failures:
        print(failure)
    print("published pages over HTTP: %s" % ("as meant" if not failures else "NOT AS MEANT"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
