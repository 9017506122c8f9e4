#!/usr/bin/env bash
# Builds the Debian package from a built tree, unpacks it into a scratch root
# and runs the command-line client and the demo server from the unpacked
# paths: the client's help, then the demo server on a free loopback port,
# asked once by the unpacked client and stopped again.
#   test_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "test_package: $*" >&2; exit 1; }

start=$(date +%s%N)
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack failed"; }
echo "test_package: cpack took $((($(date +%s%N) - start) / 1000000)) ms"
debs=("$scratch"/out/*.deb)
[ -f "${debs[0]}" ] || fail "no .deb in $scratch/out"
deb=${debs[0]}
echo "test_package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"

info=$(dpkg-deb -f "$deb" Package Depends)
echo "$info"
grep -q '^Depends: .*libqt6widgets6' <<<"$info" || fail "Depends lacks the Qt libraries"
grep -q '^Depends: .*libcurl' <<<"$info" || fail "Depends lacks libcurl"

dpkg-deb -x "$deb" "$scratch/root"
root=$scratch/root
for f in usr/bin/halvetra-console usr/bin/halvetra-cli usr/bin/halvetra-demo-server \
  usr/share/applications/halvetra-console.desktop \
  usr/share/icons/hicolor/scalable/apps/halvetra-console.svg; do
  [ -f "$root/$f" ] || fail "$f is not in the package"
done
# The modules loaded on first use, with every library they need.
for m in halvetra-console-ui libhalvetra-console-core halvetra-webengine halvetra-keyring halvetra-charts halvetra-code-editor; do
  so=$(find "$root/usr/lib" -name "$m.so" 2>/dev/null | head -1)
  [ -n "$so" ] || fail "the module $m is not in the package"
  if ldd "$so" | grep -q 'not found'; then
    ldd "$so" | grep 'not found'
    fail "$m misses libraries"
  fi
done
grep -q '^MimeType=.*x-scheme-handler/halvetra;.*x-scheme-handler/halvetras;' \
  "$root/usr/share/applications/halvetra-console.desktop" || fail "the desktop file handles no halvetra links"
# Every library the programs need comes from the system, none from the build tree.
for p in halvetra-console halvetra-cli halvetra-demo-server; do
  if ldd "$root/usr/bin/$p" | grep -q 'not found'; then
    ldd "$root/usr/bin/$p" | grep 'not found'
    fail "$p misses libraries"
  fi
  # Only a search path relative to the program (its own library folder).
  if readelf -d "$root/usr/bin/$p" | grep -E 'RPATH|RUNPATH' | grep -qv '\[\$ORIGIN'; then
    fail "$p keeps a build-tree search path"
  fi
done

"$root/usr/bin/halvetra-cli" --help | grep -q '^usage: halvetra-cli' || fail "halvetra-cli --help"

"$root/usr/bin/halvetra-demo-server" --listen 127.0.0.1 --port 0 --demo >"$scratch/server.log" 2>&1 &
server=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$scratch/server.log" | head -1)
  [ -n "$port" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$scratch/server.log"; fail "the demo server ended"; }
  sleep 0.1
done
[ -n "$port" ] || { cat "$scratch/server.log"; fail "the demo server reported no port"; }
"$root/usr/bin/halvetra-cli" --host 127.0.0.1 --port "$port" stats >"$scratch/stats.txt" ||
  { cat "$scratch/stats.txt"; fail "halvetra-cli stats against the unpacked demo server"; }
head -3 "$scratch/stats.txt"
echo "test_package: passed"
