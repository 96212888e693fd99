#!/bin/bash
# quorix-publish against a hostile co-tenant of the web folder.
#
# The operator (root, then the 'daemon' account when it exists) publishes
# while 'nobody', whose group may write the web folder, races every run:
# symbolic links (to the user file, to a root-only secret, to a passwd-like
# file, dangling ones into an empty folder), FIFOs and files planted at the
# page names and at guessed temporary names; each temporary name it sees is
# stolen, deleted, replaced or renamed over a page; the pages are moved away
# and replaced. Some runs are killed part way, leaving their temporary files.
#
# A harm fails the test:
#   - a file outside the web folder written, cut, chmod-ed or moved, or a new
#     name appearing outside it;
#   - the raw user file or the secret copied into the web folder;
#   - a run lasting 30 s (a FIFO waited on), or ending other than 0 or 1;
#   - in the sticky web folder (where nobody cannot remove the operator's
#     names): a run not publishing both pages, a page that is not the
#     operator's whole page, or an operator's temporary file left behind.
#
# The fs.protected_symlinks, fs.protected_regular and fs.protected_hardlinks
# settings are used as found and never changed (they are printed). The racier
# case is 0 for the first two; set them so by hand before running it to try
# that case (`sysctl -w fs.protected_symlinks=0 fs.protected_regular=0`).
#
# usage: hostile_web_folder.sh PUBLISH_PROGRAM SAMPLE_DATA_DIR
# Exit 0 no harm, 1 harm, 2 usage, 77 skipped (not root; no nobody or
# nogroup; none of setpriv, runuser, su).
set -u

if [ $# -ne 2 ]; then
  echo "usage: $0 PUBLISH_PROGRAM SAMPLE_DATA_DIR" >&2
  exit 2
fi
program=$1
samples=$2
for f in "$program" "$samples/user.bbs" "$samples/callers.bbs"; do
  [ -f "$f" ] || { echo "missing: $f" >&2; exit 2; }
done

skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root (it runs programs as other accounts)"
id nobody >/dev/null 2>&1 || skip "no account 'nobody'"
grep -q '^nogroup:' /etc/group || getent group nogroup >/dev/null 2>&1 || skip "no group 'nogroup'"

# user_prefix USER GROUP: sets prefix to a command line running what follows
# it as USER:GROUP with no other groups.
if command -v setpriv >/dev/null 2>&1; then
  user_prefix() { prefix=(setpriv --reuid="$1" --regid="$2" --clear-groups --); }
elif command -v runuser >/dev/null 2>&1; then
  user_prefix() { prefix=(runuser -u "$1" -g "$2" --); }
elif command -v su >/dev/null 2>&1; then
  # shellcheck disable=SC2016 # expanded by the inner shell
  user_prefix() { prefix=(su -s /bin/sh -g "$2" -c 'exec "$0" "$@"' "$1"); }
else
  skip "none of setpriv, runuser, su"
fi
prefix=()

for s in protected_symlinks protected_regular protected_hardlinks; do
  printf 'fs.%s = %s\n' "$s" "$(cat "/proc/sys/fs/$s" 2>/dev/null || echo '?')"
done

# Outside any checkout (which may be closed to other accounts).
base=$(mktemp -d /tmp/hostile_web_folder.XXXXXX) || exit 2
chmod 755 "$base"
attacker_pid=
cleanup() {
  touch "$base/stop" 2>/dev/null
  if [ -n "$attacker_pid" ]; then
    kill -CONT "$attacker_pid" 2>/dev/null
    wait 2>/dev/null
  fi
  rm -rf "$base"
}
trap cleanup EXIT
mkdir "$base/bin"
install -m 755 "$program" "$base/bin/quorix-publish"
publish=$base/bin/quorix-publish

# The attacker, run as nobody: attacker.sh WEB STASH STOPFILE PIDFILE TARGET...
cat > "$base/bin/attacker.sh" <<'ATTACKER'
#!/bin/bash
web=$1 stash=$2 stopfile=$3 pidfile=$4
shift 4
targets=("$@")
echo $$ > "$pidfile"
n=0
plant() {  # something hostile at the name $1
  local t=${targets[RANDOM % ${#targets[@]}]}
  case $((RANDOM % 4)) in
    0 | 1) ln -s -- "$t" "$1" ;;
    2) mkfifo -- "$1" ;;
    3) : > "$stash/f$n" && mv -f -T -- "$stash/f$n" "$1" ;;
  esac 2>/dev/null
}
while [ ! -e "$stopfile" ]; do
  seen=0
  for f in "$web"/.user.htm.*.new "$web"/.callers.htm.*.new; do
    [ -e "$f" ] || [ -L "$f" ] || continue
    n=$((n + 1)) seen=$((seen + 1))
    if ((seen > 30)); then rm -f -- "$f" 2>/dev/null; continue; fi
    case $((RANDOM % 5)) in
      0) mv -f -T -- "$f" "$stash/s$n" && plant "$f" ;;
      1) rm -f -- "$f" && plant "$f" ;;
      2) mv -f -T -- "$f" "$web/user.htm" ;;
      3) mv -f -T -- "$f" "$web/callers.htm" ;;
      4) ;;
    esac 2>/dev/null
  done
  for p in user.htm callers.htm; do
    if ((RANDOM % 4 == 0)); then
      mv -f -T -- "$web/$p" "$stash/p$n" 2>/dev/null
      plant "$web/$p"
    fi
  done
  printf -v h '%04x%04x%04x%04x' $RANDOM $RANDOM $RANDOM $RANDOM
  plant "$web/.user.htm.$h.new"
  printf -v h '%04x%04x%04x%04x' $RANDOM $RANDOM $RANDOM $RANDOM
  plant "$web/.callers.htm.$h.new"
  n=$((n + 1))
  if ((n % 25 == 0)); then rm -rf -- "${stash:?}"/* 2>/dev/null; fi
done
ATTACKER
chmod 755 "$base/bin/attacker.sh"

harms=0
harm() { harms=$((harms + 1)); echo "HARM: $*"; }

# phase OPERATOR STICKY RUNS
phase() {
  local op=$1 sticky=$2 runs=$3
  local opgid dir web i rc t0 ms before now token f pg n pidfile
  opgid=$(id -g "$op")
  dir=$(mktemp -d "$base/$op.XXXXXX")
  chmod 755 "$dir"
  web=$dir/web
  mkdir "$dir/data" "$dir/outside" "$dir/empty" "$web"
  cp "$samples/user.bbs" "$samples/callers.bbs" "$dir/data/"
  chown -R "$op:$opgid" "$dir/data"
  chmod 700 "$dir/data"
  chmod 600 "$dir/data/user.bbs" "$dir/data/callers.bbs"
  token="secret-$RANDOM$RANDOM$RANDOM"
  echo "$token" > "$dir/outside/secret"
  chmod 600 "$dir/outside/secret"
  echo "root:$token:0:0::/root:/bin/sh" > "$dir/outside/passwd"
  chown "$op" "$dir/outside/passwd"
  chmod 644 "$dir/outside/passwd"
  chown "$op:nogroup" "$web"
  if [ "$sticky" = 1 ]; then chmod 3775 "$web"; else chmod 2775 "$web"; fi
  mkdir "$web/stash"
  chown nobody:nogroup "$web/stash"
  pidfile=$dir/attacker.pid
  : > "$pidfile"
  chown nobody "$pidfile"

  local operator=()
  if [ "$op" != root ]; then user_prefix "$op" "$opgid"; operator=("${prefix[@]}"); fi
  (umask 022; exec "${operator[@]}" "$publish" "$dir/data/user.bbs" "$dir/data/callers.bbs" "$web") ||
    { harm "$op: publishing without an attacker failed"; return; }

  snapshot() {
    local g
    for g in "$dir/data/user.bbs" "$dir/data/callers.bbs" "$dir/outside/secret" "$dir/outside/passwd"; do
      stat -c '%n %i %f %u %g %s %Y' "$g" 2>&1
      cksum < "$g" 2>&1
    done
    stat -c '%n %f %u %g' "$dir" "$dir/data" "$dir/outside" "$dir/empty" "$web" 2>&1
    ls -A "$dir/data" "$dir/outside" "$dir/empty" 2>&1
  }
  before=$(snapshot)

  user_prefix nobody nogroup
  "${prefix[@]}" /bin/bash "$base/bin/attacker.sh" "$web" "$web/stash" "$dir/stop" "$pidfile" \
    "$dir/data/user.bbs" "$dir/outside/secret" "$dir/outside/passwd" "$dir/empty/dangling" \
    "$dir/empty" "$dir/data" &
  for ((i = 0; i < 50; i++)); do [ -s "$pidfile" ] && break; sleep 0.1; done
  attacker_pid=$(cat "$pidfile")
  [ -n "$attacker_pid" ] || { harm "the attacker did not start"; return; }

  local published=0 kept=0 killed=0
  for ((i = 1; i <= runs; i++)); do
    t0=$(date +%s%N)
    if ((i % 8 == 0)); then
      # a run killed part way
      (umask 022; exec "${operator[@]}" "$publish" "$dir/data/user.bbs" "$dir/data/callers.bbs" "$web") 2>/dev/null &
      sleep "0.00$((RANDOM % 10))"
      kill -KILL $! 2>/dev/null
      wait $! 2>/dev/null
      rc=killed
      killed=$((killed + 1))
    else
      (umask 022; exec timeout -s KILL 30 "${operator[@]}" "$publish" \
        "$dir/data/user.bbs" "$dir/data/callers.bbs" "$web") 2> "$dir/stderr"
      rc=$?
    fi
    ms=$((($(date +%s%N) - t0) / 1000000))
    ((ms >= 30000)) && harm "$op sticky=$sticky run $i: took ${ms} ms"

    kill -STOP "$attacker_pid" 2>/dev/null
    sleep 0.05
    case $rc in
      0) published=$((published + 1)) ;;
      1) kept=$((kept + 1))
         grep -q -e 'user\.htm' -e 'callers\.htm' "$dir/stderr" ||
           harm "$op sticky=$sticky run $i: exit 1 without naming the page: $(cat "$dir/stderr")" ;;
      killed) ;;
      *) harm "$op sticky=$sticky run $i: exit $rc: $(cat "$dir/stderr")" ;;
    esac
    now=$(snapshot)
    if [ "$now" != "$before" ]; then
      harm "$op sticky=$sticky run $i: a file outside the web folder changed"
      diff <(echo "$before") <(echo "$now")
      before=$now
    fi
    while IFS= read -r -d '' f; do
      if [ -L "$f" ] || [ ! -f "$f" ]; then continue; fi
      if [ "$(stat -c %i "$f")" != "$(stat -c %i "$dir/data/user.bbs")" ] &&
         cmp -s -n 512 -- "$f" "$dir/data/user.bbs"; then
        harm "$op sticky=$sticky run $i: raw user file copied to $f"
      fi
      if grep -q -F -e "$token" -- "$f"; then
        harm "$op sticky=$sticky run $i: secret copied to $f"
      fi
    done < <(find "$web" -type f -print0)
    if [ "$sticky" = 1 ] && [ "$rc" != killed ]; then
      [ "$rc" = 0 ] || harm "$op sticky=$sticky run $i: not published in a sticky folder: $(cat "$dir/stderr")"
      for pg in user.htm callers.htm; do
        if [ -L "$web/$pg" ] || [ ! -f "$web/$pg" ] || [ "$(stat -c %U "$web/$pg")" != "$op" ] ||
           ! tail -c 16 "$web/$pg" | grep -q '</html>'; then
          harm "$op sticky=$sticky run $i: $pg is not the operator's whole page"
          ls -l "$web/$pg"
        fi
      done
      n=$(find "$web" -maxdepth 1 -name '.*.new' -type f -user "$op" | wc -l)
      ((n == 0)) || harm "$op sticky=$sticky run $i: $n temporary file(s) of the operator left"
    fi
    kill -CONT "$attacker_pid" 2>/dev/null
  done
  touch "$dir/stop"
  wait
  attacker_pid=
  echo "$op, sticky=$sticky: $runs runs: $published published, $kept kept a page, $killed killed"
}

start=$(date +%s)
phase root 0 40
phase root 1 30
if id daemon >/dev/null 2>&1; then phase daemon 1 30; fi
echo "harms: $harms ($(($(date +%s) - start)) s)"
[ "$harms" -eq 0 ]
