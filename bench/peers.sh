#!/usr/bin/env bash
# Installs the peers it can, builds their drivers, and measures Kelda beside them.
# Usage: bench/peers.sh BUILD_DIR [ROUNDS] [SCALE] [SCALES] [ONLY]
# With SCALES (for example 0.25,0.5,1) it then measures how Kelda's read grows with the
# workloads (bench/SCALING.md). ONLY=xml measures instead the XML Spreadsheet 2003 export
# beside LibreOffice's (bench/XML_EXPORT.md; one LibreOffice run takes many minutes); give
# SCALES as "" to reach it. ONLY=cat measures `kelda cat --formatted` of W1 beside
# `kelda cat` (bench/CAT_FORMATTED.md).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
rounds=${2:-5}
scale=${3:-1.0}
scales=${4:-}
only=${5:-}
pkgs=(libfreexl-dev libapache-poi-java python3-xlrd python3-xlwt default-jdk-headless
  libreoffice-calc-nogui libxslt1-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing peers. Run as root: apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
out="$build/peers"
mkdir -p "$out/classes"
cp=$(printf '%s:' /usr/share/java/{poi,commons-collections4,commons-math3,commons-codec}.jar)
javac -d "$out/classes" -cp "$cp" "$here/peers/PoiPeer.java"
gcc -O2 -o "$out/read_freexl" "$here/peers/read_freexl.c" -lfreexl
gcc -O2 -shared -fPIC -o "$out/xslt_limits.so" "$here/peers/xslt_limits.c" -lxslt
if [ "$only" = xml ]; then
  exec /usr/bin/python3 "$here/peers/run.py" --kelda "$build/bench/kelda_peer" \
    --classes "$out/classes" --out "$out" --rounds "$rounds" --scale "$scale" --only xml \
    --xslt-limits "$out/xslt_limits.so" --markdown "$here/XML_EXPORT.md"
fi
if [ "$only" = cat ]; then
  exec /usr/bin/python3 "$here/peers/run.py" --kelda "$build/bench/kelda_peer" \
    --classes "$out/classes" --out "$out" --rounds "$rounds" --scale "$scale" --only cat \
    --tool "$build/tools/kelda" --markdown "$here/CAT_FORMATTED.md"
fi
/usr/bin/python3 "$here/peers/run.py" --kelda "$build/bench/kelda_peer" --freexl "$out/read_freexl" \
  --classes "$out/classes" --out "$out" --rounds "$rounds" --scale "$scale" \
  --markdown "$here/RESULTS.md"
if [ -n "$scales" ]; then
  /usr/bin/python3 "$here/peers/run.py" --kelda "$build/bench/kelda_peer" --classes "$out/classes" \
    --out "$out" --rounds "$rounds" --scales "$scales" --markdown "$here/SCALING.md"
fi
