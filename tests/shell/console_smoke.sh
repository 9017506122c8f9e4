#!/usr/bin/env bash
# Starts the real halvetra-console under Xvfb against the demo server and
# checks that it connects: its window title names the server.
# Usage: console_smoke.sh CONSOLE DEMO_SERVER
set -u
CONSOLE=$1
SERVER=$2
# The title checked below is the English one.
unset LANGUAGE
export LC_ALL=C.UTF-8

if ! command -v Xvfb >/dev/null; then
  echo "SKIP: Xvfb is not installed (package xvfb)"
  exit 77
fi
if ! command -v xwininfo >/dev/null; then
  echo "SKIP: xwininfo is not installed (package x11-utils)"
  exit 77
fi

WORK=$(mktemp -d)
SERVER_PID=""
XVFB_PID=""
CONSOLE_PID=""
cleanup() {
  for pid in "$CONSOLE_PID" "$XVFB_PID" "$SERVER_PID"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
  done
  for pid in "$CONSOLE_PID" "$XVFB_PID" "$SERVER_PID"; do
    [ -n "$pid" ] && wait "$pid" 2>/dev/null
  done
  rm -rf "$WORK"
}
trap cleanup EXIT

"$SERVER" --demo --port 0 >"$WORK/server.log" 2>&1 &
SERVER_PID=$!
ADDR=""
for _ in $(seq 1 100); do
  ADDR=$(sed -n 's/^listening on //p' "$WORK/server.log" | head -n1)
  [ -n "$ADDR" ] && break
  sleep 0.1
done
if [ -z "$ADDR" ]; then
  echo "FAIL: the demo server did not start"
  cat "$WORK/server.log"
  exit 1
fi

# -displayfd picks a free display and writes its number.
exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
exec 3>&-
DISPLAY_NUMBER=""
for _ in $(seq 1 100); do
  DISPLAY_NUMBER=$(head -n1 "$WORK/display" 2>/dev/null)
  [ -n "$DISPLAY_NUMBER" ] && break
  sleep 0.1
done
if [ -z "$DISPLAY_NUMBER" ]; then
  echo "SKIP: Xvfb did not start"
  cat "$WORK/xvfb.log"
  exit 77
fi

export DISPLAY=":$DISPLAY_NUMBER"
export XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM http_proxy https_proxy HTTP_PROXY HTTPS_PROXY
"$CONSOLE" "/$ADDR" >"$WORK/console.log" 2>&1 &
CONSOLE_PID=$!

TITLE="Halvetra Management Console [${ADDR%:*}]"
for _ in $(seq 1 300); do
  if xwininfo -root -tree 2>/dev/null | grep -qF "\"$TITLE\""; then
    echo "PASS: window \"$TITLE\" is on display $DISPLAY"
    exit 0
  fi
  if ! kill -0 "$CONSOLE_PID" 2>/dev/null; then
    echo "FAIL: the console ended early"
    break
  fi
  sleep 0.1
done
echo "FAIL: no window titled \"$TITLE\""
echo "--- windows"; xwininfo -root -tree 2>&1 | grep -v 'has no name' | head -40
echo "--- console"; cat "$WORK/console.log"
echo "--- server"; tail -20 "$WORK/server.log"
exit 1
