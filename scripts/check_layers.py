#!/usr/bin/env python3
"""Checks the library's #include lines against its layers and its installed headers.

- Every file below kelda/ belongs to a layer of cmake/layers.txt, and includes only headers of
  its own layer and of the layers it depends on (transitively).
- cmake/public_headers.txt lists the installed headers: each one exists, and every header it
  includes is listed too, so that the installed tree compiles on its own.
Prints each fault on a line of its own and exits 1 when there is any.
Usage: scripts/check_layers.py [SOURCE_DIR]
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
INCLUDE = re.compile(r'^\s*#\s*include\s+"(kelda/[^"]+)"', re.M)


def read_layers():
    layers = {}  # name -> (place, [dependencies])
    for line in (root / "cmake/layers.txt").read_text().splitlines():
        if not line or line[0] == "#" or line[0].isspace():
            continue
        name, place, *deps = line.split()
        layers[name] = (place, deps)
    return layers


def closure(layers, name):
    seen, todo = set(), [name]
    while todo:
        n = todo.pop()
        if n not in seen:
            seen.add(n)
            todo.extend(layers[n][1])
    return seen


def layer_of(layers, relative):
    """The layer holding kelda/RELATIVE: the one whose place is its longest prefix."""
    best = None
    for name, (place, _) in layers.items():
        # A header's place holds its source file too.
        stem = place[:-2] if place.endswith(".h") else None
        if (relative == place or relative.startswith(place + "/")
                or (stem and relative == stem + ".cpp")):
            if best is None or len(place) > len(layers[best][0]):
                best = name
    return best


def main():
    layers = read_layers()
    faults = []
    for path in sorted((root / "kelda").rglob("*")):
        if path.suffix not in (".h", ".cpp", ".c"):
            continue
        relative = path.relative_to(root / "kelda").as_posix()
        own = layer_of(layers, relative)
        if own is None:
            faults.append(f"kelda/{relative}: in no layer of cmake/layers.txt")
            continue
        allowed = closure(layers, own)
        for included in INCLUDE.findall(path.read_text(errors="replace")):
            target = layer_of(layers, included[len("kelda/"):])
            if target is None:
                faults.append(f"kelda/{relative}: includes {included}, which is in no layer")
            elif target not in allowed:
                faults.append(f"kelda/{relative} ({own}) includes {included} ({target}), "
                              f"which layer {own} does not depend on")

    listed = [l for l in (root / "cmake/public_headers.txt").read_text().splitlines()
              if l and not l.startswith("#")]
    public = set(listed)
    for header in listed:
        path = root / header
        if not path.is_file():
            faults.append(f"cmake/public_headers.txt: {header} does not exist")
            continue
        for included in INCLUDE.findall(path.read_text(errors="replace")):
            if included not in public:
                faults.append(f"{header} is installed but includes {included}, which is not")

    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
