#!/bin/sh
# The Debian packages, in two steps:
#   make     cpack makes kiv and kiv-windows in DIR, lintian finds no error in
#            them, kiv needs no Qt Widgets and kiv-windows does;
#   install  both install on this machine with apt-get, answer --help from
#            /usr/bin and are purged again. Needs root (or sudo without a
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
tmp=$(mktemp -d)
installed=""
cleanup() {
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

$as_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=120 \
  kiv-windows kiv > "$tmp/purge.log" 2>&1 || fail "apt-get purge failed: $(cat "$tmp/purge.log")"
installed=""
[ ! -e /usr/bin/kivhost ] || fail "/usr/bin/kivhost is left after the package was removed"
[ ! -e /etc/kiv/kivweb.conf ] || fail "/etc/kiv/kivweb.conf is left after the package was purged"
echo "package test: kiv and kiv-windows installed, ran from /usr/bin and purged"
