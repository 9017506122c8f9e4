#!/usr/bin/env bash
# The real halvetra-console, offscreen, against the demo server: where its
# launcher begins the connection before the window part is loaded (the
# "head-start" step before the application object), and where the window
# part does; either way the server gets the version test and the snapshot
# once, and the console reaches its first paint.
# Usage: console_launch.sh CONSOLE DEMO_SERVER
set -u
CONSOLE=$1
SERVER=$2

# One copy of the core: the window part takes it from the launcher's shared
# core library, not from the static libraries its components link.
UI=$(find "$(dirname "$CONSOLE")/../lib" -name halvetra-console-ui.so | head -1)
[ -n "$UI" ] || { echo "FAIL: no halvetra-console-ui.so in the program's library folder"; exit 1; }
if nm -DC --defined-only "$UI" | grep -q 'THVTSOAPProxy::'; then
  echo "FAIL: $UI has a copy of the core"
  exit 1
fi
readelf -d "$UI" | grep -q 'NEEDED.*libhalvetra-console-core.so' ||
  { echo "FAIL: $UI does not use the launcher's core library"; exit 1; }

WORK=$(mktemp -d)
SERVER_PID=""
cleanup() {
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

"$SERVER" --demo --port 0 --record "$WORK/calls.jsonl" >"$WORK/server.log" 2>&1 &
SERVER_PID=$!
ADDR=""
for _ in $(seq 1 100); do
  ADDR=$(sed -n 's/^listening on //p' "$WORK/server.log" | head -n1)
  [ -n "$ADDR" ] && break
  sleep 0.1
done
[ -n "$ADDR" ] || { echo "FAIL: the demo server did not start"; cat "$WORK/server.log"; exit 1; }

failures=0
# case NAME EXPECTED(early|late) SETUP... -- CONSOLE-ARGUMENTS...
# SETUP words are "VAR=value" for the console's environment or
# "stored-login" (a stored entry for the server with a user name).
run_case() {
  local name=$1 expected=$2
  shift 2
  local env_args=() console_args=()
  local config="$WORK/$name/config"
  mkdir -p "$config" "$WORK/$name/data" "$WORK/$name/run"
  chmod 700 "$WORK/$name/run"
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    if [ "$1" = stored-login ]; then
      local port=${ADDR##*:}
      printf '[General]\nServers="[{\\"name\\":\\"Demo\\",\\"host\\":\\"127.0.0.1\\",\\"port\\":%s,\\"username\\":\\"admin\\"}]"\n' \
        "$port" >"$config/Halvetra.conf"
    else
      env_args+=("$1")
    fi
    shift
  done
  [ "${1:-}" = "--" ] && shift
  console_args=("$@")
  : >"$WORK/calls.jsonl"
  env -u DBUS_SESSION_BUS_ADDRESS -u LANGUAGE -u http_proxy -u https_proxy -u HTTP_PROXY -u HTTPS_PROXY \
    LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen HVT_STARTUP_REPORT=1 HVT_STARTUP_EXIT=1 \
    XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$WORK/$name/data" XDG_RUNTIME_DIR="$WORK/$name/run" \
    "${env_args[@]}" timeout 60 "$CONSOLE" "/$ADDR" /noversioncheck "${console_args[@]}" \
    >"$WORK/$name/out" 2>&1
  local rc=$?
  local head app paint versions snapshots got
  head=$(grep -n '^startup: head-start ' "$WORK/$name/out" | cut -d: -f1 | head -1)
  app=$(grep -n '^startup: application ' "$WORK/$name/out" | cut -d: -f1 | head -1)
  paint=$(grep -c '^startup: first-paint ' "$WORK/$name/out")
  versions=$(grep -c '"HVT_GetKernelVersion"' "$WORK/calls.jsonl")
  snapshots=$(grep -c '"HVT_GetSnapshot"' "$WORK/calls.jsonl")
  got=late
  if [ -n "$head" ] && [ -n "$app" ] && [ "$head" -lt "$app" ]; then got=early; fi
  if [ "$rc" -ne 0 ] || [ "$paint" -ne 1 ] || [ "$got" != "$expected" ] || [ "$versions" -ne 1 ] ||
    [ "$snapshots" -ne 1 ]; then
    echo "FAIL: $name: exit $rc, first paints $paint, head start $got (expected $expected)," \
      "version tests $versions, snapshots $snapshots"
    cat "$WORK/$name/out"
    failures=$((failures + 1))
  else
    echo "PASS: $name: head start $got"
  fi
}

run_case plain early --
run_case stored-entry-without-keyring early stored-login --
run_case stored-entry-with-keyring late stored-login DBUS_SESSION_BUS_ADDRESS=unix:path=$WORK/no-bus --
run_case translated late LANGUAGE=de LC_ALL=de_DE.UTF-8 --
run_case toolkit-option late -- -platform offscreen

[ "$failures" -eq 0 ] || exit 1
echo "PASS: console_launch"
