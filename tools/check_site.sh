#!/usr/bin/env bash
# The published site as a visitor's browser sees it: quorix-publish's pages
# of a 2,000-user, 50,000-call board (the last 1,000 calls shown), served by a
# throwaway nginx, checked by html-validate (recommended preset: no errors)
# and by Lighthouse 12.2.3 in its default mobile setting, several runs a
# page: accessibility, best practices and SEO must be 100 on every page;
# performance is reported (target 95).
#
# Usage: tools/check_site.sh [--runs N] QUORIX_PUBLISH MAKE_SAMPLE_DATA
#        tools/check_site.sh [--runs N] --pages FOLDER   (a folder of pages made already)
#
# Needs Node 20 and npm, Chromium (CHROMIUM, default /usr/bin/chromium),
# nginx (NGINX, default nginx on PATH or /usr/sbin/nginx) and Python 3. The
# tools come from tools/site_check/package-lock.json: the script runs
# `npm ci` there when what is installed does not match it. Works as root
# (Chromium then runs with --no-sandbox) and as any user; nothing is
# fetched but npm's packages.
set -euo pipefail

# All in one function, read whole before it runs: an edit to this file
# during a run does not change the run.
main() {
  here="$(cd "$(dirname "$0")" && pwd)"
  tools="$here/site_check"
  runs=5
  pages=""
  usage() {
    echo "usage: $0 [--runs N] QUORIX_PUBLISH MAKE_SAMPLE_DATA | [--runs N] --pages FOLDER" >&2
    exit 2
  }
  while [ $# -gt 0 ]; do
    case "$1" in
      --runs) [ $# -ge 2 ] || usage; runs="$2"; shift 2 ;;
      --pages) [ $# -ge 2 ] || usage; pages="$2"; shift 2 ;;
      -*) usage ;;
      *) break ;;
    esac
  done
  case "$runs" in '' | *[!0-9]* | 0) usage ;; esac
  if [ -z "$pages" ]; then
    [ $# -eq 2 ] || usage
    publish="$(realpath "$1")"
    generator="$(realpath "$2")"
  else
    [ $# -eq 0 ] || usage
    pages="$(realpath "$pages")"
  fi
  chromium="${CHROMIUM:-/usr/bin/chromium}"
  nginx="${NGINX:-$(command -v nginx || echo /usr/sbin/nginx)}"

  # The pinned tools, installed only when what is there differs from the lock.
  if ! (cd "$tools" && npm ls --depth=0 >/dev/null 2>&1); then
    echo "=== npm ci in tools/site_check"
    (cd "$tools" && npm ci --no-audit --no-fund)
  fi

  # Outside the checkout, which may be closed to nginx's workers.
  work="$(mktemp -d /tmp/check_site.XXXXXX)"
  server=""
  cleanup() {
    if [ -n "$server" ]; then
      kill "$server" 2>/dev/null || true
      wait "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
  }
  trap cleanup EXIT
  chmod 755 "$work"

  if [ -z "$pages" ]; then
    echo "=== the test board: 2,000 users, 50,000 calls, the last 1,000 shown"
    "$generator" users "$work/user.bbs" 2000
    "$generator" listed-callers "$work/callers.bbs" 50000 2000
    pages="$work/web"
    mkdir -m 755 "$pages"
    "$publish" --settle-time=0 --calls 1000 --board 'Some Board' \
      "$work/user.bbs" "$work/callers.bbs" "$pages"
  fi
  page_names=()
  for page in index.htm user.htm callers.htm; do
    [ -f "$pages/$page" ] && page_names+=("$page")
  done
  if [ ${#page_names[@]} -eq 0 ]; then
    echo "no index.htm, user.htm or callers.htm in $pages" >&2
    exit 1
  fi

  failed=0
  echo "=== html-validate (recommended preset) on ${page_names[*]}"
  if (cd "$pages" && "$tools/node_modules/.bin/html-validate" \
    --config "$tools/htmlvalidate.json" "${page_names[@]}") >"$work/html-validate.txt" 2>&1; then
    echo "html-validate: no errors"
  else
    # A page of the old look has thousands: the first, and the count.
    head -n 40 "$work/html-validate.txt"
    echo "..."
    tail -n 2 "$work/html-validate.txt"
    echo "html-validate: ERRORS"
    failed=1
  fi

  mkdir "$work/nginx" "$work/reports"
  python3 "$tools/serve_pages.py" "$nginx" "$pages" "$work/nginx" >"$work/url" &
  server=$!
  for _ in $(seq 300); do
    [ -s "$work/url" ] && break
    kill -0 "$server" 2>/dev/null || { echo "nginx did not start" >&2; exit 1; }
    sleep 0.1
  done
  base="$(head -n 1 "$work/url")"
  [ -n "$base" ] || { echo "nginx did not start" >&2; exit 1; }

  chrome_flags="--headless=new --disable-gpu --no-first-run --disable-background-networking"
  if [ "$(id -u)" -eq 0 ]; then
    chrome_flags="$chrome_flags --no-sandbox"
  fi
  echo "=== Lighthouse 12.2.3, mobile, $runs runs a page, at $base"
  for page in "${page_names[@]}"; do
    for run in $(seq "$runs"); do
      # A run that fails leaves no report, or one with a runtime error, which
      # the scores below count as a failure.
      CHROME_PATH="$chromium" "$tools/node_modules/.bin/lighthouse" "$base$page" \
        --quiet --no-enable-error-reporting --output=json \
        --output-path="$work/reports/${page%.htm}.$run.json" \
        --chrome-flags="$chrome_flags" || { echo "Lighthouse failed on $page, run $run"; failed=1; }
    done
  done
  node "$tools/lighthouse_scores.mjs" "$work/reports" || failed=1

  if [ "$failed" -ne 0 ]; then
    echo "check_site: FAILED"
    exit 1
  fi
  echo "check_site: html-validate clean, Lighthouse accessibility, best practices and SEO 100"
}

main "$@"
