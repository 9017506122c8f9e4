#!/usr/bin/env bash
# Start-up of fresh processes, side by side in one run against one demo
# server holding OBJECTS objects:
#   - halvetra-cli stats against the floor program (goal: at most 0.4x);
#   - the console, from process start to the first paint after the mirror
#     loaded, against halvetra-cli stats (goal: at most 1.3x);
#   - the peak resident memory of the cli and the console against the
#     figures measured before their memory moved to huge pages (goal: at
#     most 110%).
# The three programs run in turn, in an order that turns each round, so
# that all see the same machine state. Each program's time runs from just before
# /usr/bin/time is started: to its exit for the cli and the floor, to the wall
# clock its "startup: first-paint" line reports for the console. Peaks and
# CPU times come from /usr/bin/time.
#
# Environment: RUNS (per program, default 7), OBJECTS (default 65535),
# SETTLE_MS (a pause between two programs, default none),
# BUILD_DIR (default build/bench-startup), BIN (a folder with prebuilt
# halvetra-cli, hvt-bench-floor, halvetra-console and halvetra-demo-server:
# skips the build), JOBS (default 2), BASE_CLI_KB and BASE_CONSOLE_KB (the
# peaks to compare with).
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
ROOT=$(pwd)
RUNS=${RUNS:-7}
OBJECTS=${OBJECTS:-65535}
# Peak resident memory before the programs moved to huge pages (the C
# library's allocator; commit 145968a, 65,535 objects, median of 5 runs of
# this script on the development machine). 0 leaves the comparison out.
BASE_CLI_KB=${BASE_CLI_KB:-147292}
BASE_CONSOLE_KB=${BASE_CONSOLE_KB:-170960}

. bench/common.sh
if [ -z "${BIN:-}" ]; then
  BUILD_DIR=${BUILD_DIR:-$ROOT/build/bench-startup}
  CONFIGURE_ARGS=(-DCMAKE_BUILD_TYPE=Release)
  bench_build "$BUILD_DIR" halvetra-cli hvt-bench-floor halvetra-console halvetra-demo-server
  BIN=$BUILD_DIR/bin
fi

start_server "$BIN/halvetra-demo-server" --objects "$OBJECTS" --port 0

# Starts the console (never without a server on its command line) and
# appends "first_paint_ms peak_kb cpu_ms" to $OUT: the time from its start to
# its first paint, its peak and its CPU time once it has exited by itself (it
# does right after the first paint).
# Each "startup: STEP N ms at S.U" line carries the wall clock at that step;
# the lines are read after the console has exited, so that nothing in this
# script competes with it for the processors while it starts (reading and
# timing each line as it arrived cost a process per line). The time of each
# step from the start goes to $TMP/steps (one "STEP ms" line per step and run).
run_console() {
  local start
  start=$EPOCHREALTIME
  env -u DBUS_SESSION_BUS_ADDRESS HVT_STARTUP_REPORT=1 HVT_STARTUP_EXIT=1 QT_QPA_PLATFORM=offscreen \
    XDG_CONFIG_HOME="$TMP/home/config" XDG_DATA_HOME="$TMP/home/data" /usr/bin/time -f '%e %M %U %S' -o "$TMP/console-time.out" \
    "$BIN/halvetra-console" "/$ADDRESS" /noversioncheck >"$TMP/console.out" 2>&1 || true
  awk -v s="$start" '$1 == "startup:" && $4 == "ms" && $5 == "at" { printf "%s %.1f\n", $2, ($6 - s) * 1000 }' \
    "$TMP/console.out" >"$TMP/console.steps"
  cat "$TMP/console.steps" >>"$TMP/steps"
  local paint
  paint=$(awk '$1 == "first-paint" { print $2; exit }' "$TMP/console.steps")
  [ -n "$paint" ] || { echo "the console reported no first paint" >&2; cat "$TMP/console.out" >&2; exit 1; }
  awk -v p="$paint" '{ printf "%.1f %d %.1f\n", p, $2, ($3 + $4) * 1000 }' "$TMP/console-time.out" >>"$OUT"
}

CLI=("$BIN/halvetra-cli" --port "$PORT" stats)
FLOOR=("$BIN/hvt-bench-floor" --port "$PORT")

# One warm-up each, then in turn. The order turns each round (cli, floor,
# console; floor, console, cli; console, cli, floor), so that each program
# follows each of the others equally often: the floor's half-second load of
# well over 100 MB leaves the machine busier (memory being freed and pages
# compacted) than the others do, and a fixed order would hand that to one
# program every time. SETTLE_MS (default 0) may pass between two programs;
# note that on this kind of virtual machine a pause makes the next program
# slower, not faster (its processors wake from idle).
run_cli() { OUT=$TMP/cli.ms run_timed "${CLI[@]}"; cp "$TMP/last.out" "$TMP/cli.out"; }
run_floor() { OUT=$TMP/floor.ms run_timed "${FLOOR[@]}"; }
run_console_timed() { OUT=$TMP/console.ms run_console; }
settle() { [ "${SETTLE_MS:-0}" -gt 0 ] && sleep "$(awk -v ms="$SETTLE_MS" 'BEGIN { print ms / 1000 }')" || true; }
OUT=/dev/null
run_timed "${CLI[@]}"
run_timed "${FLOOR[@]}"
OUT=$TMP/warm.ms run_console
: >"$TMP/cli.ms"
: >"$TMP/floor.ms"
: >"$TMP/console.ms"
: >"$TMP/steps"
ORDER=(run_cli run_floor run_console_timed)
for round in $(seq 0 $((RUNS - 1))); do
  for k in 0 1 2; do
    settle
    "${ORDER[$(((round + k) % 3))]}"
  done
done

CLI_MS=$(median "$TMP/cli.ms" 1)
FLOOR_MS=$(median "$TMP/floor.ms" 1)
CONSOLE_MS=$(median "$TMP/console.ms" 1)
CLI_CPU=$(median "$TMP/cli.ms" 3)
FLOOR_CPU=$(median "$TMP/floor.ms" 3)
CONSOLE_CPU=$(median "$TMP/console.ms" 3)
CLI_KB=$(median "$TMP/cli.ms" 2)
FLOOR_KB=$(median "$TMP/floor.ms" 2)
CONSOLE_KB=$(median "$TMP/console.ms" 2)

echo
echo "Fresh processes, $RUNS runs each in turn, $(field "$TMP/cli.out" objects) objects" \
  "($(field "$TMP/cli.out" 'snapshot bytes') snapshot bytes), transparent huge pages:" \
  "$(cat /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null || echo unknown)"
printf '%-32s %10s %8s %15s %15s\n' program "median ms" "min ms" "median CPU ms" "median peak kB"
row() { printf '%-32s %10s %8s %15s %15s\n' "$1" "$(median "$2" 1)" "$(minimum "$2" 1)" "$(median "$2" 3)" \
  "$(median "$2" 2)"; }
row "halvetra-cli stats" "$TMP/cli.ms"
row "floor (libcurl + simdjson)" "$TMP/floor.ms"
row "console, start to first paint" "$TMP/console.ms"
echo "console steps, median ms from the start (entry = the program's own code begins):"
for step in entry application head-start shown version-tested snapshot-loaded mirror-loaded first-paint; do
  awk -v k="$step" '$1 == k { print $2 }' "$TMP/steps" >"$TMP/step.ms"
  if [ -s "$TMP/step.ms" ]; then printf '  %-18s %8s\n' "$step" "$(median "$TMP/step.ms" 1)"; fi
done
echo
R=$(ratio "$CLI_MS" "$FLOOR_MS")
echo "cli / floor:    wall $R (goal <= 0.40: $(verdict "$R" 0.40)), CPU $(ratio "$CLI_CPU" "$FLOOR_CPU")"
R=$(ratio "$CONSOLE_MS" "$CLI_MS")
echo "console / cli:  wall $R (goal <= 1.30: $(verdict "$R" 1.30)), CPU $(ratio "$CONSOLE_CPU" "$CLI_CPU")"
if [ "$BASE_CLI_KB" -gt 0 ]; then
  R=$(ratio "$CLI_KB" "$BASE_CLI_KB")
  echo "cli peak memory / before:     $R (goal <= 1.10: $(verdict "$R" 1.10); before $BASE_CLI_KB kB)"
fi
if [ "$BASE_CONSOLE_KB" -gt 0 ]; then
  R=$(ratio "$CONSOLE_KB" "$BASE_CONSOLE_KB")
  echo "console peak memory / before: $R (goal <= 1.10: $(verdict "$R" 1.10); before $BASE_CONSOLE_KB kB)"
fi
