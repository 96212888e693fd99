#!/usr/bin/env python3
"""Serves a folder of pages with a throwaway nginx on 127.0.0.1, as the
browser tests do, until it is sent SIGTERM. Prints the base URL once nginx
answers.

Usage: serve_pages.py NGINX FOLDER WORK_FOLDER
"""
import os
import signal
import sys

sys.dont_write_bytecode = True  # no __pycache__ left in the checkout
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "browser"))
from check_published_pages import Nginx  # noqa: E402


def main():
    nginx, folder, work = sys.argv[1:4]
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    with Nginx(nginx, work, os.path.abspath(folder)) as server:
        print(server.url(""), flush=True)
        while True:
            signal.pause()


if __name__ == "__main__":
    main()
