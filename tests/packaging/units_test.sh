#!/bin/sh
# The services as installed: systemd-analyze verify finds nothing to say about
# the units (their programs and manual pages must exist), each runs as the
# kiv user with the hardening, and reads its options from its file in
# etc/kiv, options its program takes. Exit status 77 (skipped) where systemd
# is absent.
#
#   units_test.sh CMAKE BUILD
set -eu
cmake=$1
build=$(cd "$2" && pwd)
if ! command -v systemd-analyze > /dev/null 2>&1; then
  echo "units test: skipped: systemd-analyze is not installed (Debian package systemd)"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "units test: $*" >&2
  exit 1
}

prefix="$tmp/usr"
"$cmake" --install "$build" --prefix "$prefix" --component kiv > "$tmp/install.log" ||
  fail "cmake --install failed: $(cat "$tmp/install.log")"
units="$prefix/lib/systemd/system"
for unit in grail-server.service kivweb.service kivstats.service kivstats.timer; do
  [ -f "$units/$unit" ] || fail "$unit is not installed"
done

# Documentation= runs man on each page named, so the pages are looked for in
# the installation.
if ! MANPATH="$prefix/share/man" systemd-analyze verify "$units"/*.service "$units"/*.timer \
    > "$tmp/verify" 2>&1; then
  fail "systemd-analyze verify failed: $(cat "$tmp/verify")"
fi
[ ! -s "$tmp/verify" ] || fail "systemd-analyze verify: $(cat "$tmp/verify")"

for service in grail-server kivweb kivstats; do
  file="$units/$service.service"
  for setting in User=kiv Group=kiv StateDirectory=kiv ProtectSystem=strict PrivateTmp=yes \
      NoNewPrivileges=yes "EnvironmentFile=$prefix/etc/kiv/$service.conf" \
      "ExecStart=$prefix/bin/$service \$OPTIONS"; do
    grep -qxF "$setting" "$file" || fail "$service.service lacks $setting"
  done
  [ -f "$prefix/etc/kiv/$service.conf" ] || fail "etc/kiv/$service.conf is not installed"
  grep -q '^OPTIONS=' "$prefix/etc/kiv/$service.conf" || fail "$service.conf sets no OPTIONS"
done
grep -qx 'OnUnitActiveSec=2min' "$units/kivstats.timer" ||
  fail "kivstats.timer does not run at the default PollRate of 2 minutes"

# The programs take the options as given (--help after them: each is parsed,
# then the help printed). grail-server's are read as it starts.
for service in kivweb kivstats; do
  OPTIONS=
  . "$prefix/etc/kiv/$service.conf"
  # shellcheck disable=SC2086 # split into words as systemd splits $OPTIONS
  "$prefix/bin/$service" $OPTIONS --help > "$tmp/help" 2>&1 ||
    fail "$service does not take the options of $service.conf: $(cat "$tmp/help")"
done
echo "units test: the units verify, are hardened and read their options from etc/kiv"
