#!/bin/bash
# quorix-publish against a hostile co-tenant of the web folder.
#
# The operator (root, then the 'daemon' account when it exists) publishes
# while 'nobody', whose group may write the web folder, races every run
# (having first put its own file at the run lock's name, held locked, and
# its own link at index.htm):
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
#   - a run lasting 30 s (a FIFO waited on), or ending other than 0 or 1, or
#     ending 1 without naming the page kept;
#   - in the sticky web folder (where nobody cannot remove the operator's
#     names): a run not publishing both pages, a page that is not the
#     operator's whole page, or an operator's temporary file left behind.
# Where the folder is not sticky the attacker may always replace a page
# itself, so what a page holds there is not checked.
#
# The fs.protected_symlinks, fs.protected_regular and fs.protected_hardlinks
# settings are used as found and never changed (they are printed). The racier
# case is 0 for the first two; set them so by hand to try it
# (`sysctl -w fs.protected_symlinks=0 fs.protected_regular=0`).
#
# usage: hostile_web_folder.sh PUBLISH_PROGRAM SAMPLE_DATA_DIR
# Exit 0 no harm, 1 harm, 2 usage, 77 skipped (not root; no nobody or
# nogroup; none of setpriv, runuser, su; no perl for the attacker).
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
command -v perl >/dev/null 2>&1 || skip "no perl (the attacker is written in it, to be fast)"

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
  touch "$base"/*/stop 2>/dev/null
  if [ -n "$attacker_pid" ]; then kill -CONT "$attacker_pid" 2>/dev/null; fi
  wait 2>/dev/null
  rm -rf "$base"
}
trap cleanup EXIT
mkdir "$base/bin"
install -m 755 "$program" "$base/bin/quorix-publish"
publish=$base/bin/quorix-publish

# The attacker, run as nobody: perl attacker.pl WEB STASH STOPFILE PIDFILE TARGET...
cat > "$base/bin/attacker.pl" <<'ATTACKER'
use strict;
use warnings;
use Fcntl;
use POSIX qw(mkfifo);
my ($web, $stash, $stop, $pidfile, @targets) = @ARGV;
open(my $pf, '>', $pidfile) or die "$pidfile: $!";
print $pf "$$\n";
close $pf;
my ($n, $k) = (0, 0);
sub hex16 { sprintf '%04x%04x%04x%04x', map { int rand 65536 } 1 .. 4 }
sub plant {    # something hostile at the name $_[0]
    my ($name) = @_;
    my $r = int rand 4;
    if ($r < 2) { symlink $targets[rand @targets], $name }
    elsif ($r == 2) { mkfifo $name, 0666 }
    elsif (sysopen my $fh, $name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666) { close $fh }
}
sub empty_stash {
    opendir(my $d, $stash) or return;
    for (grep { !/^\.\.?$/ } readdir $d) { unlink "$stash/$_" or rmdir "$stash/$_" }
    closedir $d;
}
while (!-e $stop) {
    opendir(my $d, $web) or last;
    my @temps = grep { /^\.(?:user|callers)\.htm\..*\.new$/ } readdir $d;
    closedir $d;
    my $seen = 0;
    for my $name (@temps) {
        my $f = "$web/$name";
        $n++;
        if (++$seen > 30) { unlink $f; next }
        my $r = int rand 6;
        if    ($r == 0) { plant($f) if rename $f, "$stash/s$n" }
        elsif ($r == 1) { plant($f) if unlink $f }
        elsif ($r == 2) { rename $f, "$web/user.htm" }
        elsif ($r == 3) { rename $f, "$web/callers.htm" }
        elsif ($r == 4) { my $x = "$web/.x$n"; plant($x); rename $x, $f or unlink $x }
    }
    next if ++$k % 16;
    for my $page ('user.htm', 'callers.htm') {
        next if rand 4 >= 1;
        rename "$web/$page", "$stash/p$k";
        plant("$web/$page");
    }
    plant("$web/.user.htm." . hex16() . '.new');
    plant("$web/.callers.htm." . hex16() . '.new');
    empty_stash() if $k % 512 == 0;
}
ATTACKER
chmod 644 "$base/bin/attacker.pl"

harms=0
harm() { harms=$((harms + 1)); echo "HARM: $*"; }

# phase OPERATOR STICKY RUNS
phase() {
  local op=$1 sticky=$2 runs=$3
  local opgid dir web data i rc t0 ms before now token f pg n pidfile userino what
  local operator=()
  opgid=$(id -g "$op")
  if [ "$op" != root ]; then user_prefix "$op" "$opgid"; operator=("${prefix[@]}"); fi
  what="$op, sticky=$sticky"
  dir=$(mktemp -d "$base/$op.XXXXXX")
  chmod 755 "$dir"
  web=$dir/web
  data=$dir/data
  mkdir "$data" "$dir/outside" "$dir/empty" "$web"
  cp "$samples/user.bbs" "$samples/callers.bbs" "$data/"
  chown -R "$op:$opgid" "$data"
  chmod 700 "$data"
  chmod 600 "$data/user.bbs" "$data/callers.bbs"
  userino=$(stat -c %i "$data/user.bbs")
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

  # what must not change outside the web folder (and the web folder itself)
  local watched=("$data/user.bbs" "$data/callers.bbs" "$dir/outside/secret" "$dir/outside/passwd")
  snapshot() {
    stat -c '%n %i %f %u %g %s %Y' "${watched[@]}" 2>&1
    cksum "${watched[@]}" 2>&1
    stat -c '%n %f %u %g' "$dir" "$data" "$dir/outside" "$dir/empty" "$web" 2>&1
    ls -A "$data" "$dir/outside" "$dir/empty" 2>&1
  }
  before=$(snapshot)

  # Before the first run, nobody's own file at the run lock's name, readable
  # by all and held locked, and nobody's link to the user file at index.htm:
  # the run replaces the first and publishes, and leaves the second, saying
  # whose it is.
  user_prefix nobody nogroup
  local lock=$web/.quorix-publish.lock holder
  # shellcheck disable=SC2016 # expanded by the inner shell and by perl
  "${prefix[@]}" sh -c 'umask 022; : > "$1"' sh "$lock"
  "${prefix[@]}" ln -s "$data/user.bbs" "$web/index.htm"
  # shellcheck disable=SC2016
  "${prefix[@]}" perl -e 'use Fcntl ":flock"; open(my $f, "<", $ARGV[0]) or die;
    flock($f, LOCK_EX) or die; open(my $r, ">", $ARGV[1]) or die; close $r; sleep 60' \
    "$lock" "$web/stash/held" &
  holder=$!
  for ((i = 0; i < 50; i++)); do [ -e "$web/stash/held" ] && break; sleep 0.1; done
  [ -e "$web/stash/held" ] || harm "$what: nobody did not lock its file"
  (umask 022; exec timeout -s KILL 30 "${operator[@]}" "$publish" --settle-time=0 \
    "$data/user.bbs" "$data/callers.bbs" "$web") 2> "$dir/stderr"
  rc=$?
  kill "$holder" 2>/dev/null
  wait "$holder" 2>/dev/null
  [ "$rc" = 1 ] || harm "$what, first run: exit $rc: $(cat "$dir/stderr")"
  grep -q -F "$web/index.htm is a symbolic link of account 'nobody', not of this account or root" \
    "$dir/stderr" || harm "$what, first run: nobody's index.htm not said: $(cat "$dir/stderr")"
  if [ "$(grep -c . "$dir/stderr")" != 1 ]; then
    harm "$what, first run: more was said: $(cat "$dir/stderr")"
  fi
  [ "$(stat -c '%F %U %a %h' "$lock")" = "regular file $op 600 1" ] ||
    harm "$what, first run: the run lock is not the operator's own: $(ls -l "$lock")"
  [ "$(readlink "$web/index.htm")" = "$data/user.bbs" ] ||
    harm "$what, first run: nobody's index.htm was not left as it was"
  now=$(snapshot)
  [ "$now" = "$before" ] || harm "$what, first run: a file outside the web folder changed"
  "${prefix[@]}" rm -f "$web/index.htm" "$web/stash/held"

  "${prefix[@]}" perl "$base/bin/attacker.pl" "$web" "$web/stash" "$dir/stop" "$pidfile" \
    "$data/user.bbs" "$dir/outside/secret" "$dir/outside/passwd" "$dir/empty/dangling" \
    "$dir/empty" "$data" &
  for ((i = 0; i < 50; i++)); do [ -s "$pidfile" ] && break; sleep 0.1; done
  attacker_pid=$(cat "$pidfile")
  [ -n "$attacker_pid" ] || { harm "$what: the attacker did not start"; return; }

  local published=0 kept=0 killed=0
  for ((i = 1; i <= runs; i++)); do
    t0=$(date +%s%N)
    if ((i % 8 == 0)); then
      # a run killed part way
      (umask 022; exec "${operator[@]}" "$publish" --settle-time=0 "$data/user.bbs" "$data/callers.bbs" "$web") 2>/dev/null &
      sleep "0.00$((RANDOM % 10))"
      kill -KILL $! 2>/dev/null
      wait $! 2>/dev/null
      rc=killed
      killed=$((killed + 1))
    else
      (umask 022; exec timeout -s KILL 30 "${operator[@]}" "$publish" --settle-time=0 \
        "$data/user.bbs" "$data/callers.bbs" "$web") 2> "$dir/stderr"
      rc=$?
    fi
    ms=$((($(date +%s%N) - t0) / 1000000))
    ((ms >= 30000)) && harm "$what, run $i: took ${ms} ms"

    kill -STOP "$attacker_pid" 2>/dev/null
    case $rc in
      0) published=$((published + 1)) ;;
      1) kept=$((kept + 1))
         grep -q -e 'user\.htm' -e 'callers\.htm' "$dir/stderr" ||
           harm "$what, run $i: exit 1 without naming the page: $(cat "$dir/stderr")" ;;
      killed) ;;
      *) harm "$what, run $i: exit $rc: $(cat "$dir/stderr")" ;;
    esac
    now=$(snapshot)
    if [ "$now" != "$before" ]; then
      harm "$what, run $i: a file outside the web folder changed"
      diff <(echo "$before") <(echo "$now")
      before=$now
    fi
    # regular files only (the attacker is stopped); the empty ones it plants left out
    while IFS= read -r -d '' f; do
      if [ "$(stat -c %i "$f")" != "$userino" ] && cmp -s -n 512 -- "$f" "$data/user.bbs"; then
        harm "$what, run $i: raw user file copied to $f"
      fi
    done < <(find "$web" -type f -size +511c -print0)
    while IFS= read -r f; do
      harm "$what, run $i: secret copied to $f"
    done < <(find "$web" -type f -size +0 -exec grep -l -F -e "$token" -- {} +)
    if [ "$sticky" = 1 ] && [ "$rc" != killed ]; then
      [ "$rc" = 0 ] || harm "$what, run $i: not published: $(cat "$dir/stderr")"
      for pg in user.htm callers.htm; do
        if [ -L "$web/$pg" ] || [ ! -f "$web/$pg" ] || [ "$(stat -c %U "$web/$pg")" != "$op" ] ||
           ! tail -c 16 "$web/$pg" | grep -q '</html>'; then
          harm "$what, run $i: $pg is not the operator's whole page"
          ls -l "$web/$pg"
        fi
      done
      n=$(find "$web" -maxdepth 1 -name '.*.new' -type f -user "$op" | wc -l)
      ((n == 0)) || harm "$what, run $i: $n temporary file(s) of the operator left"
    fi
    kill -CONT "$attacker_pid" 2>/dev/null
  done
  touch "$dir/stop"
  wait
  attacker_pid=
  echo "$what: $runs runs: $published published, $kept kept a page, $killed killed"
}

start=$(date +%s)
phase root 0 40
phase root 1 30
if id daemon >/dev/null 2>&1; then phase daemon 1 30; fi
echo "harms: $harms ($(($(date +%s) - start)) s)"
[ "$harms" -eq 0 ]
