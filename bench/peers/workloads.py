"""The shared workloads (W1 numbers, W2 strings, W3 mixed) as values, the checksum
line every reader prints, and an xlwt writer for the RK-encoded W1."""
import sys

FILL = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"


def lcg():
    x = 12345
    while True:
        x = (x * 1103515245 + 12345) % (1 << 31)
        yield x


def w1(rows=65536, cols=20):
    """(row, col, value) of W1 in row-major order."""
    g = lcg()
    for r in range(rows):
        for c in range(cols):
            x = next(g)
            if c % 3 == 0:
                v = float((x % 2000001) - 1000000)
            elif c % 3 == 1:
                v = ((x % 2000001) - 1000000) / 100.0
            else:
                v = x / 2147483648.0 * 1000.0 - 500.0
            yield r, c, v


def w2_text(i):
    if i % 2 == 0:
        s = "u%d_%s" % (i, FILL[i % 17: i % 17 + (i * 31) % 40])
        return s + "\u20ac" if i % 40 == 0 else s
    k = ((i // 2) * 7919) % 1000
    return "rep%d_%s" % (k, FILL[0: k % 30])


def w2(rows=65536, cols=10):
    for r in range(rows):
        for c in range(cols):
            yield r, c, w2_text(r * 10 + c)


def w3_value(s, r, c):
    t = ((r * 10 + c) + s) % 5
    if t == 0:
        return float((r * 37 + c * 101 + s) % 100000)
    if t == 1:
        return ((r * 13 + c * 7 + s) % 100000) / 100.0
    if t == 2:
        return "item%d" % ((r * 7 + c * 13 + s) % 2000)
    if t == 3:
        return "S%dR%dC%d" % (s, r, c)
    return ((r + c + s) % 3) == 0


def w3(rows=10000, cols=10, sheets=10):
    for s in range(sheets):
        for r in range(rows):
            for c in range(cols):
                yield s, r, c, w3_value(s, r, c)


def checksum(values):
    """The checksum line of an iterable of cell values (float, str or bool)."""
    cells = num = strchars = bools = 0
    total = 0.0
    for v in values:
        cells += 1
        if isinstance(v, bool):
            bools += v
        elif isinstance(v, str):
            strchars += len(v)
        else:
            total += v
    return "cells=%d num=%.4f strchars=%d bools=%d" % (cells, total, strchars, bools)


def expected(name, scale=1.0):
    rows = int(65536 * scale)
    if name == "w1":
        return checksum(v for _, _, v in w1(rows))
    if name == "w2":
        return checksum(v for _, _, v in w2(rows))
    if name == "w3":
        return checksum(v for *_, v in w3(int(10000 * scale)))
    raise ValueError(name)


def write_xlwt(path, scale=1.0, name="w1"):
    """W1 (RK and MULRK records where the value allows) or W2 written by xlwt; prints the time
    of the save alone on stderr."""
    import time
    import xlwt
    book = xlwt.Workbook()
    sheet = book.add_sheet(name.upper())
    for r, c, v in (w1 if name == "w1" else w2)(int(65536 * scale)):
        sheet.write(r, c, v)
    start = time.perf_counter()
    book.save(path)
    print("in-process %.3f s" % (time.perf_counter() - start), file=sys.stderr)


if __name__ == "__main__":
    # workloads.py expected NAME [SCALE] | workloads.py xlwt PATH [SCALE [w1|w2]]
    cmd = sys.argv[1]
    if cmd == "expected":
        print(expected(sys.argv[2], float(sys.argv[3]) if len(sys.argv) > 3 else 1.0))
    elif cmd == "xlwt":
        write_xlwt(sys.argv[2], float(sys.argv[3]) if len(sys.argv) > 3 else 1.0,
                   sys.argv[4] if len(sys.argv) > 4 else "w1")
