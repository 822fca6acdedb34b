#!/usr/bin/env bash
# Installs what a build (and, with "test", the test oracles) needs on a Debian machine.
# As root it runs apt-get; otherwise it prints the exact command and fails.
set -euo pipefail
# The library and the command; "test" adds the test frameworks and the oracles, "bench" the
# benchmark framework.
want=(cmake g++ make pkg-config python3 libxml2-dev libssl-dev zlib1g-dev)
# The Python package's data path (numpy for the column buffers, pandas for frames, Dask for
# many files) is tested and measured; xlwt is the writer it is measured against.
python_data=(python3-numpy python3-pandas python3-dask python3-distributed)
if [ "${1:-}" = bench ]; then
  want+=(libbenchmark-dev "${python_data[@]}" python3-xlrd python3-xlwt)
fi
if [ "${1:-}" = test ]; then
  want+=(libgtest-dev libgmock-dev libbenchmark-dev "${python_data[@]}")
  # Independent readers that check what we read and write.
  want+=(python3-olefile python3-xlrd python3-msoffcrypto-tool libapache-poi-java default-jdk-headless libreoffice-calc-nogui python3-uno gnumeric)
  # SheetJS, the formula oracle of BIFF2-BIFF7 files, comes from npm below when the machine
  # has node and npm (Debian's nodejs package conflicts with the npm the machine may carry).
  # The shells and the formatter the completion scripts and the man page are checked with, and
  # script(1) for a terminal.
  want+=(bash zsh groff-base bsdutils)
  # libFuzzer and its sanitizer runtimes for the fuzz run.
  want+=(clang libclang-rt-dev)
fi
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  cmd="apt-get install -y --no-install-recommends ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run as root: apt-get update && $cmd" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  $cmd
fi
# SheetJS into build/sheetjs, where the formula oracle test looks for it.
if [ "${1:-}" = test ] && command -v npm >/dev/null && [ ! -d build/sheetjs/node_modules/xlsx ]; then
  npm install --silent --no-audit --no-fund --prefix build/sheetjs xlsx@0.18.5 ||
    echo "SheetJS was not installed: its oracle test skips" >&2
fi

