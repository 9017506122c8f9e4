# shellcheck shell=bash
# Helpers of the benchmark scripts (sourced, not run): the build of the
# programs, a temporary folder removed on exit together with the server
# started in it, timed fresh processes and the medians of their figures.
# The caller is in the source root with ROOT set.

# bench_build DIR TARGET... builds the targets in DIR (configured with the
# words of CONFIGURE_ARGS) after the packages are set up; JOBS (default 2).
bench_build() {
  local dir=$1
  shift
  export CCACHE_DIR=${CCACHE_DIR:-$ROOT/build/.ccache}
  bash scripts/setup.sh
  cmake -S . -B "$dir" -G Ninja "${CONFIGURE_ARGS[@]}" >/dev/null
  cmake --build "$dir" -j "${JOBS:-2}" --target "$@"
}

TMP=$(mktemp -d)
SERVER_PID=
stop_server() {
  if [ -n "$SERVER_PID" ]; then kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true; fi
  SERVER_PID=
}
bench_cleanup() {
  stop_server
  rm -rf "$TMP"
}
trap bench_cleanup EXIT

# start_server PROGRAM ARG... starts a server that prints "listening on
# 127.0.0.1:PORT" once it listens and sets SERVER_PID, ADDRESS and PORT.
start_server() {
  "$@" >"$TMP/server.out" 2>&1 &
  SERVER_PID=$!
  ADDRESS=
  for _ in $(seq 1 1200); do
    ADDRESS=$(sed -n 's/^listening on \(127\.0\.0\.1:[0-9]*\)$/\1/p' "$TMP/server.out")
    [ -n "$ADDRESS" ] && break
    kill -0 "$SERVER_PID" 2>/dev/null || { cat "$TMP/server.out"; exit 1; }
    sleep 0.05
  done
  [ -n "$ADDRESS" ] || { echo "server did not start"; exit 1; }
  PORT=${ADDRESS##*:}
}

# run_timed PROGRAM ARG... runs the program once with its output in
# $TMP/last.out and appends "wall_ms peak_kb cpu_ms" to the file named by
# $OUT (cpu: user + system time, the steadier figure when other work shares
# the machine). The wall time is taken here, to the microsecond (the one
# /usr/bin/time gives is in hundredths of a second).
run_timed() {
  local start end
  start=$EPOCHREALTIME
  if ! /usr/bin/time -f '%e %M %U %S' -o "$TMP/time.out" "$@" >"$TMP/last.out" 2>&1; then
    echo "failed: $*" >&2
    cat "$TMP/last.out" >&2
    exit 1
  fi
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" '{ printf "%.1f %d %.1f\n", (e - s) * 1000, $2, ($3 + $4) * 1000 }' "$TMP/time.out" >>"$OUT"
}

# Figures of a column of such a file, and the tab-separated "key value"
# lines the programs print.
median() { # file column
  awk -v c="$2" '{ print $c }' "$1" | sort -n | awk '{ v[NR] = $1 } END {
    printf "%s", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
minimum() { awk -v c="$2" '{ print $c }' "$1" | sort -n | head -n 1; }
maximum() { awk -v c="$2" '{ print $c }' "$1" | sort -n | tail -n 1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g) ? "meets" : "MISSES" }'; }
field() { awk -F'\t' -v k="$2" '$1 == k { print $2 }' "$1"; }
