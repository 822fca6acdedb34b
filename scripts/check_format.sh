#!/usr/bin/env bash
# Fails when a C or C++ source of the project differs from what .clang-format makes of it,
# naming the files. Usage: scripts/check_format.sh [CLANG_FORMAT]
set -euo pipefail
cd "$(dirname "$0")/.."
format=${1:-clang-format}
mapfile -t files < <(find kelda tools tests bench fuzz examples \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) | sort)
# One run over every file; each difference is reported as "FILE:LINE:COL: error: ...".
mapfile -t bad < <("$format" --dry-run --Werror "${files[@]}" 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)
if [ ${#bad[@]} -gt 0 ]; then
  printf 'not formatted (run clang-format -i): %s\n' "${bad[@]}"
  exit 1
fi
echo "${#files[@]} files formatted"
