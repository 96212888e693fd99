#!/usr/bin/env bash
# Builds the Debian packages the way the README tells an operator to, and
# checks them:
# - the source package and the amd64 package, with the test suite;
#   lintian (pedantic, experimental and informational tags too) says
#   nothing on either;
# - reprotest's two builds, one of them varied (path, time, file order,
#   locale, umask and more), and the first build give the same .debs byte
#   for byte;
# - autopkgtest (null runner) passes against the built package installed,
#   the manual page's examples run /usr/bin/quorix-publish, and
#   `apt remove` leaves nothing behind;
# - the arm64 and armhf packages, cross-built: lintian says nothing, the
#   control fields name their architecture and libraries, their programs
#   under qemu's user mode make the amd64 programs' pages from the bundled
#   samples, and each installs, and `apt purge` leaves nothing behind.
# Usage, as root (it installs into the system and removes again):
#   tools/check_debian_package.sh
# Needs the build dependencies, lintian, reprotest (with faketime and
# disorderfs), autopkgtest, qemu-user-static and crossbuild-essential-arm64
# and -armhf, with arm64 and armhf added to dpkg's architectures (.ci/run
# installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive
if [ "$(id -u)" -ne 0 ]; then
  echo "check_debian_package.sh installs into the system: run it as root" >&2
  exit 1
fi

version=$(dpkg-parsechangelog -S Version)
project_version=$(sed -n 's/^project(quorix VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
if [ "$version" != "$project_version" ]; then
  echo "debian/changelog says $version, CMakeLists.txt's project() $project_version" >&2
  exit 1
fi

scratch=$(mktemp -d)
installed=""
cleanup() {
  if [ -n "$installed" ]; then apt-get purge -y -q "$installed" >/dev/null 2>&1 || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# copy_source FOLDER: the project's files as a fresh clone has them.
copy_source() {
  mkdir -p "$1"
  git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$1"
}

# The source package of the first build, from which the others build.
dsc=$scratch/first/quorix_$version.dsc

# build NAME UMASK [VARIABLE=VALUE...] dpkg-buildpackage ARGUMENTS...: runs
# the command given, under that umask and with those variables, in
# $scratch/NAME: the first build in a copy of the project's files, the
# others in the first build's source package unpacked. Quiet unless it fails.
build() {
  local name=$1 mask=$2
  shift 2
  if [ -e "$dsc" ]; then
    mkdir -p "$scratch/$name"
    dpkg-source -x "$dsc" "$scratch/$name/quorix-$version" >/dev/null 2>&1
  else
    copy_source "$scratch/$name/quorix-$version"
  fi
  if ! (cd "$scratch/$name/quorix-$version" && umask "$mask" && env "$@") \
    >"$scratch/$name.log" 2>&1; then
    tail -n 100 "$scratch/$name.log" >&2
    echo "$* failed" >&2
    exit 1
  fi
}

# Fails unless lintian says nothing at all on the .changes given.
lint() {
  local said
  said=$(lintian --fail-on error,warning,info,pedantic,experimental -EvIL +pedantic "$1" 2>&1 |
    grep -v '^running with root privileges is not recommended!$' || true)
  if [ -n "$said" ]; then
    echo "lintian on $(basename "$1"):" >&2
    echo "$said" >&2
    exit 1
  fi
  echo "lintian: nothing to say on $(basename "$1")"
}

# The paths of a .deb that exist now.
present_paths() {
  local path
  dpkg-deb -c "$1" | awk '{ print $6 }' | sed 's|^\.||; s|/$||' | grep . |
    while read -r path; do
      if [ -e "$path" ]; then echo "$path"; fi
    done
}

# nothing_left DEB BEFORE PACKAGE: fails, showing what differs, unless the
# paths of the .deb that exist now are those of before (the listing given)
# and dpkg no longer knows the package.
nothing_left() {
  local now
  now=$(present_paths "$1")
  if [ "$now" != "$2" ]; then
    echo "after purging $(basename "$1"), not as before:" >&2
    diff <(echo "$2") <(echo "$now") >&2
    exit 1
  fi
  if dpkg-query -W "$3" >/dev/null 2>&1; then
    echo "dpkg still knows $3 after the purge" >&2
    exit 1
  fi
}

# manual_page_names PAGE: fails unless the manual page PAGE, as man shows
# it, runs /usr/bin/quorix-publish, where the package puts it, in its
# examples' crontab line and BBS loop, and holds no @VARIABLE@ left from
# the build.
manual_page_names() {
  local shown program=/usr/bin/quorix-publish
  shown=$(MANWIDTH=200 man -l "$1" 2>/dev/null)
  if ! grep -qF "15 3 * * * $program --utf8 --calls 1000 " <<<"$shown" ||
    ! grep -qF "20) $program --utf8 --calls 1000 " <<<"$shown" || grep -E '@[A-Z_]+@' <<<"$shown"; then
    echo "$1 does not run $program in its examples:" >&2
    grep -F 'quorix-publish --utf8' <<<"$shown" >&2
    exit 1
  fi
}

# pages RUNNER PROGRAMS OUT: the bundled samples' pages and console output
# of the programs in the folder PROGRAMS, run by RUNNER (none: natively),
# into the folder OUT, the heading's stamp masked.
pages() {
  local runner=("$1") programs=$2 out=$3
  if [ -z "$1" ]; then runner=(); fi
  mkdir -p "$out/raw" "$out/web" "$out/web-unix"
  "${runner[@]}" "$programs/ROSTRIX" sample_data/user.bbs "$out/raw/user.htm" >"$out/ROSTRIX.out"
  "${runner[@]}" "$programs/ROSTRIX" sample_data/unix-user.bbs "$out/raw/unix-user.htm" \
    >"$out/ROSTRIX-unix.out"
  "${runner[@]}" "$programs/CALTRIX" sample_data/callers.bbs "$out/raw/callers.htm" \
    >"$out/CALTRIX.out"
  # The front page counts the calls before the run's moment: one moment for
  # every host's run, so that their pages can be compared.
  "${runner[@]}" "$programs/quorix-publish" --now "1998-06-16 12:00:00" --utf8 --calls 30 \
    sample_data/user.bbs sample_data/callers.bbs "$out/web"
  "${runner[@]}" "$programs/quorix-publish" --now "1998-06-16 12:00:00" --calls 30 \
    sample_data/unix-user.bbs sample_data/callers.bbs "$out/web-unix"
  local page
  for page in "$out"/raw/*.htm "$out"/web/*.htm "$out"/web-unix/*.htm; do
    sed -i 's|Status Report - [0-9/]* [0-9:]*|Status Report - STAMP|' "$page"
  done
}

echo "== build dependencies, as the README says"
apt-get build-dep -y -q ./ >/dev/null

echo "== the source package and the amd64 package, with the tests"
build first 022 LC_ALL=C.UTF-8 TZ=UTC dpkg-buildpackage -us -uc -j2
changes=$scratch/first/quorix_${version}_amd64.changes
grep -q '100% tests passed' "$scratch/first.log"
lint "$changes"
debs=(quorix_"$version"_amd64.deb quorix-dbgsym_"$version"_amd64.deb)

echo "== reprotest: two more builds, the second one varied"
# reprotest varies the build path, time (faketime), file order (disorderfs),
# kernel, CPUs, locale, time zone, umask, home, PATH, host and domain names
# and more; not the user, which would need a second account and sudo. Its
# locales are made first, as a fresh Debian 12 has none but C.
localedef -i et_EE -f UTF-8 et_EE.UTF-8
localedef -i fr_CH -f UTF-8 fr_CH.UTF-8
mkdir "$scratch/reprotest"
dpkg-source -x "$dsc" "$scratch/reprotest/quorix-$version" >/dev/null 2>&1
if ! (cd "$scratch/reprotest/quorix-$version" &&
  reprotest --min-cpus=2 --vary=-user_group --store-dir="$scratch/reprotest/out" -s . \
    "DEB_BUILD_OPTIONS='nocheck parallel=2' dpkg-buildpackage --no-sign -b -Pnocheck" \
    '../*.deb' -- null) >"$scratch/reprotest.log" 2>&1; then
  tail -n 100 "$scratch/reprotest.log" >&2
  exit 1
fi
grep -E '^(Reproduction successful|No differences in)' "$scratch/reprotest.log"
# And the same bytes as the first build's, made earlier, with the tests.
for deb in "${debs[@]}"; do
  cmp "$scratch/first/$deb" "$scratch/reprotest/out/control/$deb"
done
echo "reproducible: ${debs[*]} byte for byte the same in all three builds"

echo "== autopkgtest against the package installed, then its removal"
deb=$scratch/first/${debs[0]}
before=$(present_paths "$deb")
installed=quorix
autopkgtest "$changes" -- null
dpkg-query -W quorix >/dev/null
for program in ROSTRIX CALTRIX quorix-publish; do
  test "$(command -v "$program")" = "/usr/bin/$program"
  test "$(man -w "$program")" = "/usr/share/man/man1/$program.1.gz"
done
manual_page_names "$(man -w quorix-publish)"
# With no configuration files to keep, remove is purge: dpkg forgets it.
apt-get remove -y -q quorix >/dev/null
installed=""
nothing_left "$deb" "$before" quorix
echo "amd64 package: installs, passes autopkgtest, removes to nothing"

amd64=$scratch/amd64
mkdir "$amd64"
dpkg-deb -x "$deb" "$amd64/root"
pages "" "$amd64/root/usr/bin" "$amd64/pages"

for arch in arm64 armhf; do
  echo "== the $arch package, cross-built"
  # The board's libraries beside this machine's: dpkg-shlibdeps reads the
  # package's dependencies off them, and qemu runs the programs with them.
  apt-get install -y -q "libc6:$arch" "libstdc++6:$arch" >/dev/null
  apt-get build-dep -y -q -a "$arch" -Pcross,nocheck ./ >/dev/null
  build "$arch" 022 DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -j2 -b -a "$arch" \
    -Pcross,nocheck
  lint "$scratch/$arch/quorix_${version}_$arch.changes"
  deb=$scratch/$arch/quorix_${version}_$arch.deb
  dpkg-deb -I "$deb" control | tee "$scratch/$arch.control"
  grep -qx "Architecture: $arch" "$scratch/$arch.control"
  # The README's Raspberry Pi OS release (bookworm) is the first with glibc
  # 2.34; its C++ library is GCC 12's, which any libstdc++6 up to 12 admits.
  stdcxx=$(sed -nE 's/^Depends: libc6 \(>= 2\.34\), libgcc-s1 \(>= [^)]*\), libstdc\+\+6 \(>= ([0-9]+)[^)]*\)$/\1/p' \
    "$scratch/$arch.control")
  if [ -z "$stdcxx" ] || [ "$stdcxx" -gt 12 ]; then
    echo "the $arch package wants more than Raspberry Pi OS bookworm holds" >&2
    exit 1
  fi

  dpkg-deb -x "$deb" "$scratch/$arch/root"
  manual_page_names "$scratch/$arch/root/usr/share/man/man1/quorix-publish.1.gz"
  qemu=qemu-$(dpkg-architecture -a "$arch" -q DEB_HOST_GNU_CPU 2>/dev/null)-static
  file "$scratch/$arch/root/usr/bin/ROSTRIX"
  pages "$qemu" "$scratch/$arch/root/usr/bin" "$scratch/$arch/pages"
  # The run locks hold the number of the process that took them.
  diff -r -x .quorix-publish.lock "$amd64/pages" "$scratch/$arch/pages"
  echo "$arch programs under $qemu: the amd64 pages and console output"

  before=$(present_paths "$deb")
  installed=quorix:$arch
  apt-get install -y -q "$deb" >/dev/null
  test "$(dpkg-query -W -f '${Architecture}' quorix)" = "$arch"
  apt-get purge -y -q "quorix:$arch" >/dev/null
  installed=""
  nothing_left "$deb" "$before" quorix
  echo "$arch package: installs and purges to nothing"
done
