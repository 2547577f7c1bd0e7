#!/bin/sh
# The Debian packages, in two steps:
#   make     cpack makes kiv and kiv-windows in DIR, lintian finds no error in
#            them, kiv needs no Qt Widgets and kiv-windows does;
#   install  both install on this machine with apt-get, answer --help from
#            /usr/bin, run a board as the README's "Run a board" makes it (as
#            the services do: user kiv, the units' environment, the options
#            of /etc/kiv) and are purged again. Needs root (or sudo without a
#            password).
# Where a step cannot run (no root, a sanitizer build, a kiv package that
# is installed already) it says so and is skipped (exit status 77).
#
#   package_test.sh make|install DIR CPACK BUILD SANITIZED
set -eu
step=$1
packages=$2
cpack=$3
build=$(cd "$4" && pwd)
sanitized=$5
skip() {
  echo "package test: skipped: $*"
  exit 77
}
fail() {
  echo "package test: $*" >&2
  exit 1
}
case "$sanitized" in
  ON | on | 1 | TRUE | true) skip "the packages are made from the normal build, not a sanitizer build" ;;
esac
if [ "$step" = make ]; then
  for tool in dpkg-shlibdeps lintian; do
    command -v "$tool" > /dev/null 2>&1 || fail "$tool is missing; scripts/deps installs it"
  done
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  rm -rf "$packages"
  "$cpack" -G DEB -B "$packages" --config "$build/CPackConfig.cmake" > "$tmp/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -n 20 "$tmp/cpack.log")"
  rm -rf "$packages/_CPack_Packages"
  kiv=$(ls "$packages"/kiv_*.deb)
  windows=$(ls "$packages"/kiv-windows_*.deb)

  # What each package holds and needs.
  dpkg-deb -c "$kiv" | grep -q ' ./usr/bin/kivhost$' || fail "kiv lacks /usr/bin/kivhost"
  dpkg-deb -c "$kiv" | grep -q ' ./usr/lib/kiv/kivpro.so$' || fail "kiv lacks /usr/lib/kiv/kivpro.so"
  dpkg-deb -c "$windows" | grep -q ' ./usr/bin/kivcoll$' || fail "kiv-windows lacks /usr/bin/kivcoll"
  kiv_depends=$(dpkg-deb -f "$kiv" Depends)
  windows_depends=$(dpkg-deb -f "$windows" Depends)
  case "$kiv_depends" in
    *libqt6widgets*) fail "kiv depends on Qt Widgets: $kiv_depends" ;;
    *libqt6core6*) ;;
    *) fail "kiv's dependencies are not read from its libraries: $kiv_depends" ;;
  esac
  case "$windows_depends" in
    *"kiv (= "*libqt6widgets6*) ;;
    *) fail "kiv-windows does not depend on kiv and Qt Widgets: $windows_depends" ;;
  esac

  lintian --tag-display-limit 0 "$kiv" "$windows" > "$tmp/lintian.log" 2>&1 || true
  if grep '^E:' "$tmp/lintian.log" > "$tmp/errors"; then
    fail "lintian reports errors: $(cat "$tmp/errors")"
  fi
  grep '^W:' "$tmp/lintian.log" | sed 's/^/package test: lintian /' || true
  echo "package test: kiv and kiv-windows made in $packages, no lintian error"
  exit 0
fi

kiv=$(ls "$packages"/kiv_*.deb 2> /dev/null) || fail "no packages in $packages: the make step failed"
windows=$(ls "$packages"/kiv-windows_*.deb)
as_root=""
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2> /dev/null || skip "installing a package needs root or sudo without a password"
  as_root="sudo -n"
fi
command -v apt-get > /dev/null 2>&1 || skip "apt-get is missing: this is no Debian system"
if dpkg-query -W -f='${Status}' kiv 2> /dev/null | grep -q "install ok installed"; then
  skip "a kiv package is installed on this machine already, and is left as it is"
fi
if [ -e /var/lib/kiv ]; then
  skip "/var/lib/kiv exists on this machine already, and is left as it is"
fi
tmp=$(mktemp -d)
chmod 755 "$tmp"
installed=""
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2> /dev/null || true
    wait "$server" 2> /dev/null || true
  fi
  $as_root rm -rf /var/lib/kiv
  if [ -n "$installed" ]; then
    $as_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=120 \
      kiv-windows kiv > "$tmp/purge.log" 2>&1 || cat "$tmp/purge.log" >&2
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

installed=yes
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  -o DPkg::Lock::Timeout=120 "$kiv" "$windows" > "$tmp/install.log" 2>&1 ||
  fail "apt-get install failed: $(tail -n 20 "$tmp/install.log")"
for program in kivhost kivweb kivcoll; do
  env -i PATH=/usr/bin:/bin "/usr/bin/$program" --help > "$tmp/help" 2>&1 ||
    fail "/usr/bin/$program --help failed: $(cat "$tmp/help")"
  grep -q "usage: $program" "$tmp/help" || fail "/usr/bin/$program --help: $(cat "$tmp/help")"
done
getent passwd kiv > /dev/null || fail "the package made no account kiv for its services"
[ -f /etc/kiv/kivweb.conf ] || fail "the package installed no /etc/kiv/kivweb.conf"

# The board, as "Run a board" in the README makes it.
as_kiv() {
  $as_root runuser -u kiv -- env -i PATH=/usr/bin:/bin KIV_WINDIR=/var/lib/kiv/windows \
    KIV_NOW="1996-05-07 16:50" QT_QPA_PLATFORM=offscreen "$@"
}
as_kiv sh -c '
  mkdir -p /var/lib/kiv/board /var/lib/kiv/windows
  cp /usr/share/kiv/board/* /var/lib/kiv/board/
  cp /usr/share/kiv/board-windows/* /var/lib/kiv/windows/
  printf "[PATHS]\nCamelot=/var/lib/kiv/board\n" >> /var/lib/kiv/windows/kiv.ini
  kivdb seed --db /var/lib/kiv/board/board.db /var/lib/kiv/board/seed.sql' > "$tmp/board.log" 2>&1 ||
  fail "the board could not be made as the README says: $(cat "$tmp/board.log")"
printf 'a password\n' | as_kiv kivweb passwd sysop --db /var/lib/kiv/board/board.db \
  > "$tmp/passwd.log" 2>&1 || fail "kivweb passwd failed: $(cat "$tmp/passwd.log")"
# Each service's program as its unit starts it: in /var/lib/kiv, with the
# options of its file in /etc/kiv.
service() {  # NAME [EXTRA OPTIONS]
  name=$1
  shift
  as_kiv sh -c 'cd /var/lib/kiv && . "/etc/kiv/$0.conf" && exec "/usr/bin/$0" $OPTIONS "$@"' \
    "$name" "$@"
}
service kivstats > "$tmp/kivstats.log" 2>&1 || fail "kivstats failed: $(cat "$tmp/kivstats.log")"
[ -s /var/lib/kiv/board/KIVPROIO.KVB ] || fail "kivstats wrote no KIVPROIO.KVB"
as_kiv sh -c 'cd /var/lib/kiv/board && kivhost screen WELCOME.SCR --caller caller.ini' \
  > "$tmp/screen.log" 2>&1 || fail "kivhost screen failed on the board: $(cat "$tmp/screen.log")"
grep -q '^show: kiv00001.scr' "$tmp/screen.log" || fail "kivhost screen: $(cat "$tmp/screen.log")"
# kivweb on a port of its own choosing, for the moment of one page.
service kivweb --listen 127.0.0.1:0 > "$tmp/kivweb.log" 2>&1 &
server=$!
for _ in $(seq 1 100); do
  grep -q 'serving the board' "$tmp/kivweb.log" && break
  kill -0 "$server" 2> /dev/null || break
  sleep 0.1
done
address=$(sed -n 's|.*serving the board .* on \(http://[^ ]*\) .*|\1|p' "$tmp/kivweb.log")
[ -n "$address" ] || fail "kivweb did not start: $(cat "$tmp/kivweb.log")"
curl -fsSL "$address" > "$tmp/page.html" || fail "kivweb did not answer at $address"
grep -qi '<form' "$tmp/page.html" || fail "kivweb's first page has no login form: $(head -c 300 "$tmp/page.html")"
kill "$server"
wait "$server" || true
server=""

$as_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=120 \
  kiv-windows kiv > "$tmp/purge.log" 2>&1 || fail "apt-get purge failed: $(cat "$tmp/purge.log")"
installed=""
[ ! -e /usr/bin/kivhost ] || fail "/usr/bin/kivhost is left after the package was removed"
[ ! -e /etc/kiv/kivweb.conf ] || fail "/etc/kiv/kivweb.conf is left after the package was purged"
echo "package test: kiv and kiv-windows installed, ran from /usr/bin and purged"
