#!/usr/bin/env bash
# Sets everything up, builds, starts the bundled demo server on a free
# loopback port and opens the console on it. Closing the console stops the
# demo server.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

bash scripts/setup.sh
export CCACHE_DIR=${CCACHE_DIR:-$ROOT/build/.ccache}
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target halvetra-demo-server halvetra-console halvetra-cli
BIN=build/release/bin

DATA=${HALVETRA_DEMO_DATA:-$ROOT/build/demo-data}
mkdir -p "$DATA"
LOG=$(mktemp)
"$BIN/halvetra-demo-server" --demo --simulate --port 0 --data "$DATA" >"$LOG" 2>&1 &
SERVER=$!
trap 'kill $SERVER 2>/dev/null || true; rm -f "$LOG"' EXIT
for _ in $(seq 1 100); do
  ADDR=$(sed -n 's/^listening on //p' "$LOG" | head -n1)
  [ -n "$ADDR" ] && break
  sleep 0.1
done
if [ -z "${ADDR:-}" ]; then
  echo "The demo server did not start:" >&2
  cat "$LOG" >&2
  exit 1
fi
echo "Demo server on $ADDR"

if [ -x "$BIN/halvetra-console" ]; then
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: start this from a desktop session (or set DISPLAY)." >&2
    exit 1
  fi
  "$BIN/halvetra-console" "/$ADDR"
else
  # Until the desktop console is built, show the server through the command-line client.
  "$BIN/halvetra-cli" --host "${ADDR%:*}" --port "${ADDR##*:}" stats
  "$BIN/halvetra-cli" --host "${ADDR%:*}" --port "${ADDR##*:}" watch --count 20
fi
