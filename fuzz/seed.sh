#!/usr/bin/env bash
# Fills BUILD/fuzz/seeds/<kind>/ from the shared sample files (../shared/corpus beside the
# checkout, or $KELDA_CORPUS). Seeds live only in the build folder, never in the repository.
# Usage: fuzz/seed.sh BUILD
set -euo pipefail
build=${1:?usage: fuzz/seed.sh BUILD}
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${KELDA_CORPUS:-$root/../shared/corpus}
seeds=$build/fuzz/seeds
rm -rf "$seeds"
mkdir -p "$seeds"
if [ -d "$corpus" ]; then
  find "$corpus" -maxdepth 1 \( -iname '*.xls' -o -iname '*.xlw' \) -print0 | xargs -0 "$build/fuzz/fuzz_seeds" "$seeds"
  # Excel's own XML Spreadsheet files seed the XML reader.
  mkdir -p "$seeds/xml"
  find "$corpus/expected" -name '*.xml' -size -200k 2>/dev/null | head -40 |
    while read -r f; do cp "$f" "$seeds/xml/$(echo "$f" | md5sum | cut -c1-16).xml"; done
else
  echo "seed.sh: no sample files at $corpus; the fuzzers start from the fixtures alone" >&2
fi
