#!/usr/bin/env bash
# After `make install PREFIX=...`: says whether Debian's Python finds the installed package, and
# prints the one line to add when it does not. Usage: scripts/python-path-hint.sh PREFIX
set -euo pipefail
prefix=$(cd "${1:?usage: python-path-hint.sh PREFIX}" && pwd)
folder=$prefix/lib/python3/dist-packages
python=/usr/bin/python3
[ -x "$python" ] || exit 0
if "$python" -c 'import sys; sys.exit(0 if sys.argv[1] in [p.rstrip("/") for p in sys.path] else 1)' \
    "$folder"; then
  echo "The Python package is in $folder, where $python finds it."
else
  echo "The Python package is in $folder; for $python to find it, add:"
  echo "  export PYTHONPATH=$folder\${PYTHONPATH:+:\$PYTHONPATH}"
fi
