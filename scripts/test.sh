#!/usr/bin/env bash
# Sets everything up, builds, and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

bash scripts/setup.sh

JOBS=$(nproc)
export CCACHE_DIR=${CCACHE_DIR:-$ROOT/build/.ccache}

# libFuzzer targets need clang; they are built in a tree of their own and run
# by ctest from the main tree.
if [ "${HVT_SKIP_FUZZ:-0}" != 1 ] && command -v clang++-14 >/dev/null; then
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DHVT_BUILD_FUZZERS=ON -DHVT_BUILD_GUI=OFF -DHVT_COMPONENTS="core;fuzz" >/dev/null
  cmake --build build/fuzz -j "$JOBS" --target fuzzers
  FUZZ_ARGS=(-DHVT_FUZZ_BIN_DIR="$ROOT/build/fuzz/bin")
else
  FUZZ_ARGS=()
fi

cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHVT_WERROR=ON "${FUZZ_ARGS[@]}" >/dev/null
cmake --build build/ci -j "$JOBS"
cd build/ci
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS" "$@"
