#!/usr/bin/env bash
# Sets everything up, builds, and runs every test through ctest:
#   1. the libFuzzer targets (clang, preset "fuzz"), run briefly by the ci tree;
#   2. everything with warnings as errors (preset "ci"), all tests, the style
#      gate and the short fuzz runs included;
#   3. the core, demo-server and location-tree tests under AddressSanitizer and
#      UndefinedBehaviorSanitizer (preset "asan").
# HVT_SKIP_FUZZ=1 / HVT_SKIP_ASAN=1 leave a step out; extra arguments go to the
# ci tree's ctest (e.g. -R Tree).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

bash scripts/setup.sh

export CCACHE_DIR=${CCACHE_DIR:-$ROOT/build/.ccache}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
START=$(date +%s)
# Each stamp gives the wall time and the CPU time (user+sys) of every step
# finished so far: on a shared machine the CPU time is the figure that
# compares between runs.
stamp() {
  local cpu
  times >"$ROOT/build/.times"
  cpu=$(awk 'END { n = split($0, t, /[ ms]+/); print int(t[1] * 60 + t[2] + t[3] * 60 + t[4]) }' "$ROOT/build/.times")
  echo "test.sh: $1 after $(($(date +%s) - START)) s, CPU ${cpu} s (load $(cut -d' ' -f1-3 /proc/loadavg))"
}
mkdir -p build
stamp "set up"

FUZZ_ARGS=()
if [ "${HVT_SKIP_FUZZ:-0}" != 1 ] && command -v clang++-14 >/dev/null; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz
  FUZZ_ARGS=(-DHVT_FUZZ_BIN_DIR="$ROOT/build/fuzz/bin")
  stamp "fuzz targets built"
fi

cmake --preset ci "${FUZZ_ARGS[@]}" >/dev/null
cmake --build --preset ci
stamp "ci tree built"
ctest --preset ci "$@"
stamp "ci tests passed"

if [ "${HVT_SKIP_ASAN:-0}" != 1 ]; then
  cmake --preset asan >/dev/null
  cmake --build --preset asan
  stamp "sanitizer tree built"
  ctest --preset asan
  stamp "sanitizer tests passed"
fi
