#!/usr/bin/env bash
# Installs the build into a temporary prefix, then builds a program outside the tree
# against it twice (find_package(Kelda) and pkg-config), runs both, and runs the
# installed command and Python client.
#   install_test.sh BUILD_DIR SOURCE_DIR
# The install is stripped of debug information, and the hint for Python names the folder.
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" --strip >/dev/null
libdir=$(dirname "$(find "$prefix" -name libkelda.so -print -quit)")
# Installed without debug information, as `make install` does it.
for f in "$libdir/libkelda.so" "$prefix/bin/kelda"; do
  if readelf -S "$f" | grep -q '\.debug_'; then echo "$f holds debug information" >&2; exit 1; fi
done
bash "$source/scripts/python-path-hint.sh" "$prefix" | grep -q 'PYTHONPATH='"$prefix"'/lib/python3/dist-packages'

test -f "$prefix/include/kelda/control/control.h"
test -f "$libdir/libkelda.a"

# find_package(Kelda)
cmake -S "$source/examples/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null
LD_LIBRARY_PATH=$libdir "$work/consumer/consumer" "$work/a.xls" | grep -qx 'A1 = 42.5'

# pkg-config
export PKG_CONFIG_PATH=$libdir/pkgconfig
g++ -std=c++20 "$source/examples/consumer/main.cpp" $(pkg-config --cflags --libs kelda) -o "$work/pc"
LD_LIBRARY_PATH=$libdir "$work/pc" "$work/b.xls" | grep -qx 'A1 = 42.5'

# The plain C interface from C99, through pkg-config.
test -f "$prefix/include/kelda/kelda.h"
gcc -std=c99 "$source/examples/columns.c" $(pkg-config --cflags --libs kelda) -o "$work/columns"
LD_LIBRARY_PATH=$libdir "$work/columns" "$work/c.xls" | grep -q 'five = 25'

# The installed command and the Python client, which finds the library beside itself.
LD_LIBRARY_PATH=$libdir "$prefix/bin/kelda" info "$work/b.xls" | grep -q 'version:        BIFF8'
if [ -x /usr/bin/python3 ]; then
  env -u KELDA_LIBRARY PYTHONPATH="$prefix/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 \
    /usr/bin/python3 -c 'import kelda; c = kelda.Dispatch("Kelda.KeldaCtrl.2"); assert c.Read("'"$work/b.xls"'")'
  if /usr/bin/python3 -c 'import numpy' 2>/dev/null; then
    env -u KELDA_LIBRARY PYTHONPATH="$prefix/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 \
      /usr/bin/python3 -c 'import kelda; assert kelda.open_workbook("'"$work/b.xls"'").nsheets >= 1'
  fi
fi
echo "installed package: find_package, pkg-config, command and Python client work"
