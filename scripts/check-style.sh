#!/usr/bin/env bash
# Style gate run by ctest: every C++ source is clang-formatted, and project
# headers are included by their path from the source root ("core/json_rpc.h"),
# so that a file reads the same wherever it moves.
set -uo pipefail
cd "$(dirname "$0")/.."

FORMAT=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$FORMAT" ]; then
  echo "check-style: clang-format not found" >&2
  exit 1
fi

mapfile -t files < <(find core cli connect shell monitor tree viewkit dialogs config script settings \
  demoserver resources bench fuzz tests -type f \( -name '*.cpp' -o -name '*.h' \) \
  -not -path 'tests/data/*' 2>/dev/null | sort)

status=0
if ! "$FORMAT" --dry-run --Werror "${files[@]}"; then
  echo "check-style: run clang-format -i on the files above" >&2
  status=1
fi

# A quoted include without a folder is a path relative to the including file.
if grep -nE '^\s*#\s*include\s+"[^/"]+"' "${files[@]}"; then
  echo "check-style: include project headers by their path from the source root" >&2
  status=1
fi
exit $status
