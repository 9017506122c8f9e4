#!/usr/bin/env bash
# Builds Release, serves a 65,535-object synthetic snapshot on loopback and
# times `halvetra-cli stats` against the floor program, each as a fresh
# process, then runs the in-process benchmarks (LoadAll vs floor warm,
# MessageSink apply rate, mirror memory).
#
# Environment: RUNS (fresh-process runs per program, default 15), OBJECTS
# (default 65535), BUILD_DIR (default build/bench-release), JOBS (default 2).
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
ROOT=$(pwd)
RUNS=${RUNS:-15}
OBJECTS=${OBJECTS:-65535}
BUILD_DIR=${BUILD_DIR:-$ROOT/build/bench-release}
export CCACHE_DIR=${CCACHE_DIR:-$ROOT/build/.ccache}

bash scripts/setup.sh
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHVT_BUILD_GUI=OFF \
  -DHVT_COMPONENTS="core;cli;bench" >/dev/null
cmake --build "$BUILD_DIR" -j "${JOBS:-2}" --target halvetra-cli hvt-bench-server hvt-bench-floor hvt-bench-mirror
BIN=$BUILD_DIR/bin

TMP=$(mktemp -d)
SERVER_PID=
cleanup() {
  if [ -n "$SERVER_PID" ]; then kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true; fi
  rm -rf "$TMP"
}
trap cleanup EXIT

"$BIN/hvt-bench-server" --objects "$OBJECTS" >"$TMP/server.out" 2>&1 &
SERVER_PID=$!
PORT=
for _ in $(seq 1 200); do
  PORT=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$TMP/server.out")
  [ -n "$PORT" ] && break
  kill -0 "$SERVER_PID" 2>/dev/null || { cat "$TMP/server.out"; exit 1; }
  sleep 0.05
done
[ -n "$PORT" ] || { echo "server did not start"; exit 1; }

# Runs "$@" once with its output in $TMP/last.out; prints "wall_ms cpu_ms"
# (cpu = user + system of the process). CPU time is the steadier figure when
# other work shares the machine.
TIMEFORMAT='%3R %3U %3S'
time_once() {
  local real user sys
  if ! { time "$@" >"$TMP/last.out" 2>&1; } 2>"$TMP/time.out"; then
    echo "failed: $*" >&2
    cat "$TMP/last.out" >&2
    exit 1
  fi
  read -r real user sys <"$TMP/time.out"
  awk -v r="$real" -v u="$user" -v s="$sys" 'BEGIN { printf "%.1f %.1f\n", r * 1000, (u + s) * 1000 }'
}
CLI=("$BIN/halvetra-cli" --port "$PORT" stats)
FLOOR=("$BIN/hvt-bench-floor" --port "$PORT")

# One warm-up each (page cache, server's first answer), then alternate so
# both see the same machine state.
time_once "${CLI[@]}" >/dev/null
time_once "${FLOOR[@]}" >/dev/null
: >"$TMP/cli.ms"
: >"$TMP/floor.ms"
for _ in $(seq 1 "$RUNS"); do
  time_once "${CLI[@]}" >>"$TMP/cli.ms"
  cp "$TMP/last.out" "$TMP/cli.out"
  time_once "${FLOOR[@]}" >>"$TMP/floor.ms"
  cp "$TMP/last.out" "$TMP/floor.out"
done

stat_line() { # file column -> "median min max"
  awk -v c="$2" '{ print $c }' "$1" | sort -n | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.1f %.1f %.1f", m, v[1], v[NR] }'
}
read -r CLI_MED CLI_MIN CLI_MAX <<<"$(stat_line "$TMP/cli.ms" 1)"
read -r FLOOR_MED FLOOR_MIN FLOOR_MAX <<<"$(stat_line "$TMP/floor.ms" 1)"
read -r CLI_CPU _ _ <<<"$(stat_line "$TMP/cli.ms" 2)"
read -r FLOOR_CPU _ _ <<<"$(stat_line "$TMP/floor.ms" 2)"
field() { awk -F'\t' -v k="$2" '$1 == k { print $2 }' "$1"; }

echo
echo "Fresh processes, $RUNS runs each, snapshot of $(field "$TMP/cli.out" objects) objects," \
  "$(field "$TMP/cli.out" 'snapshot bytes') bytes"
printf '%-20s %11s %8s %8s %15s %13s\n' program "median ms" "min ms" "max ms" "median CPU ms" "load ms (last)"
printf '%-20s %11s %8s %8s %15s %13s\n' "halvetra-cli stats" "$CLI_MED" "$CLI_MIN" "$CLI_MAX" "$CLI_CPU" \
  "$(field "$TMP/cli.out" 'load ms')"
printf '%-20s %11s %8s %8s %15s %13s\n' "floor" "$FLOOR_MED" "$FLOOR_MIN" "$FLOOR_MAX" "$FLOOR_CPU" \
  "$(field "$TMP/floor.out" 'load ms')"
RATIO=$(awk -v a="$CLI_MED" -v b="$FLOOR_MED" 'BEGIN { printf "%.2f", a / b }')
CPU_RATIO=$(awk -v a="$CLI_CPU" -v b="$FLOOR_CPU" 'BEGIN { printf "%.2f", a / b }')
VERDICT=$(awk -v r="$RATIO" 'BEGIN { print (r <= 1.5) ? "within the 1.5x goal" : "MISSES the 1.5x goal" }')
MIN_RATIO=$(awk -v a="$CLI_MIN" -v b="$FLOOR_MIN" 'BEGIN { printf "%.2f", a / b }')
echo "ratio cli/floor: wall (median) $RATIO ($VERDICT), wall (min) $MIN_RATIO, CPU (median) $CPU_RATIO"
echo "(on a busy machine the CPU and min figures are the steadier ones)"

kill "$SERVER_PID" 2>/dev/null || true
wait "$SERVER_PID" 2>/dev/null || true
SERVER_PID=

echo
echo "In-process benchmarks:"
"$BIN/hvt-bench-mirror" --objects "$OBJECTS"
