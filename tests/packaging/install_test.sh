#!/bin/sh
# An installation runs on its own: `cmake --install` into a temporary DESTDIR,
# then the demo's main job and one `kivhost screen` from there, with a PATH
# and environment that know nothing of the build tree. Every file the dynamic
# loader opens on the way is logged (LD_DEBUG), and none may come from the
# build tree; the plug-ins must come from the installation's lib/kiv.
#
#   install_test.sh CMAKE BUILD SOURCE
set -eu
cmake=$1
build=$(cd "$2" && pwd)
source=$(cd "$3" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "install test: $*" >&2
  exit 1
}

DESTDIR="$tmp/stage" "$cmake" --install "$build" --prefix /usr > "$tmp/install.log" ||
  fail "cmake --install failed: $(cat "$tmp/install.log")"
prefix="$tmp/stage/usr"

# The layout.
for program in grail-server kivcoll kivdb kivhost kivpreview kivscr kivstats kivver kivweb kvconfig; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
  [ -f "$prefix/share/man/man1/$program.1.gz" ] || fail "no manual page for $program"
done
for library in kivpro.so kivprost.so kivprotp.so libalchemw.so; do
  [ -f "$prefix/lib/kiv/$library" ] || fail "lib/kiv/$library is not installed"
done
for file in board/WELCOME.SCR board/seed.sql board/caller.ini board-windows/kiv.ini \
    board-windows-nordic/win.ini grail/seed.sql; do
  [ -f "$prefix/share/kiv/$file" ] || fail "share/kiv/$file is not installed"
done
if find "$prefix" -name '*_tests' -o -name 'kivversiongen' | grep -q .; then
  fail "build tools or tests are installed: $(find "$prefix" -name '*_tests' -o -name kivversiongen)"
fi
# No installed binary names a directory of the build tree to search.
for file in "$prefix"/bin/* "$prefix"/lib/kiv/*; do
  if readelf -d "$file" | grep -E 'R(UN)?PATH' | grep -v '\[\$ORIGIN' > "$tmp/rpath"; then
    fail "$file searches $(cat "$tmp/rpath")"
  fi
done

# Run from the installation alone: a clean environment, a PATH without the
# build tree, a working directory outside both trees.
mkdir -p "$tmp/ld" "$tmp/work"
cd "$tmp/work"
run() {
  env -i HOME="$tmp/work" PATH="$prefix/bin:/usr/bin:/bin" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
    KIV_NOW="1996-05-07 16:50" LD_DEBUG=files LD_DEBUG_OUTPUT="$tmp/ld/loader" "$@"
}
run sh "$source/scripts/demo" "$prefix" "$tmp/demo" > "$tmp/demo.log" 2>&1 ||
  fail "the demo failed from the installation: $(tail -n 20 "$tmp/demo.log")"
[ -s "$tmp/demo/us/WELCOME.png" ] || fail "the demo drew no WELCOME.png"
[ -s "$tmp/demo/nordic/BULLETIN.TXT" ] || fail "the demo made no bulletin"

board="$tmp/demo/board-us"
rm -f "$board/kiv00001.scr"
run env KIV_WINDIR="$tmp/demo/windows-us" kivhost screen TOPLISTS.SCR --board "$board" \
  --caller "$board/caller.ini" > "$tmp/screen.log" 2> "$tmp/screen.err" ||
  fail "kivhost screen failed: $(cat "$tmp/screen.err")"
grep -q '^show: kiv00001.scr' "$tmp/screen.log" || fail "kivhost screen showed nothing: $(cat "$tmp/screen.log")"
[ -s "$board/kiv00001.scr" ] || fail "kivhost screen generated no screen"
"$prefix/bin/kivscr" dump "$board/kiv00001.scr" | grep -q . || fail "the generated screen is empty"

# What the loader opened.
cat "$tmp"/ld/loader.* > "$tmp/loaded"
if grep -F "$build" "$tmp/loaded" > "$tmp/from-build"; then
  fail "loaded from the build tree: $(sort -u "$tmp/from-build" | head -n 5)"
fi
for plugin in kivpro.so kivprost.so kivprotp.so; do
  grep -q "file=$prefix/lib/kiv/$plugin .*dynamically loaded" "$tmp/loaded" ||
    fail "$plugin was not loaded from $prefix/lib/kiv"
done
echo "install test: installed, ran the demo and kivhost screen from $prefix alone"
