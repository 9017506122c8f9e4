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
. bench/common.sh

CONFIGURE_ARGS=(-DCMAKE_BUILD_TYPE=Release -DHVT_BUILD_GUI=OFF -DHVT_COMPONENTS="core;cli;bench")
bench_build "$BUILD_DIR" halvetra-cli hvt-bench-server hvt-bench-floor hvt-bench-mirror
BIN=$BUILD_DIR/bin

start_server "$BIN/hvt-bench-server" --objects "$OBJECTS"

CLI=("$BIN/halvetra-cli" --port "$PORT" stats)
FLOOR=("$BIN/hvt-bench-floor" --port "$PORT")

# One warm-up each (page cache, server's first answer), then alternate so
# both see the same machine state.
OUT=/dev/null
run_timed "${CLI[@]}"
run_timed "${FLOOR[@]}"
: >"$TMP/cli.ms"
: >"$TMP/floor.ms"
for _ in $(seq 1 "$RUNS"); do
  OUT=$TMP/cli.ms run_timed "${CLI[@]}"
  cp "$TMP/last.out" "$TMP/cli.out"
  OUT=$TMP/floor.ms run_timed "${FLOOR[@]}"
  cp "$TMP/last.out" "$TMP/floor.out"
done

CLI_MED=$(median "$TMP/cli.ms" 1)
FLOOR_MED=$(median "$TMP/floor.ms" 1)
CLI_MIN=$(minimum "$TMP/cli.ms" 1)
FLOOR_MIN=$(minimum "$TMP/floor.ms" 1)
CLI_CPU=$(median "$TMP/cli.ms" 3)
FLOOR_CPU=$(median "$TMP/floor.ms" 3)

echo
echo "Fresh processes, $RUNS runs each, snapshot of $(field "$TMP/cli.out" objects) objects," \
  "$(field "$TMP/cli.out" 'snapshot bytes') bytes"
printf '%-20s %11s %8s %8s %15s %13s\n' program "median ms" "min ms" "max ms" "median CPU ms" "load ms (last)"
printf '%-20s %11s %8s %8s %15s %13s\n' "halvetra-cli stats" "$CLI_MED" "$CLI_MIN" "$(maximum "$TMP/cli.ms" 1)" \
  "$CLI_CPU" "$(field "$TMP/cli.out" 'load ms')"
printf '%-20s %11s %8s %8s %15s %13s\n' "floor" "$FLOOR_MED" "$FLOOR_MIN" "$(maximum "$TMP/floor.ms" 1)" \
  "$FLOOR_CPU" "$(field "$TMP/floor.out" 'load ms')"
RATIO=$(ratio "$CLI_MED" "$FLOOR_MED")
VERDICT=$(awk -v r="$RATIO" 'BEGIN { print (r <= 1.5) ? "within the 1.5x goal" : "MISSES the 1.5x goal" }')
echo "ratio cli/floor: wall (median) $RATIO ($VERDICT), wall (min) $(ratio "$CLI_MIN" "$FLOOR_MIN")," \
  "CPU (median) $(ratio "$CLI_CPU" "$FLOOR_CPU")"
echo "(on a busy machine the CPU and min figures are the steadier ones)"

stop_server

echo
echo "In-process benchmarks:"
"$BIN/hvt-bench-mirror" --objects "$OBJECTS"
