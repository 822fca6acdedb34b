"""Measures Kelda and its peers on the shared workloads, side by side.

Every job runs once per round; rounds alternate the order of the jobs; the first
round is discarded as a warm-up. Each job's output must be the workload's checksum
line. Reported: median wall seconds, user+sys CPU seconds and peak RSS (from the
child's own resource usage), and the ratio of Kelda's wall time to each peer's,
computed round by round (same-round ratios cancel most of the machine's noise).

    run.py --kelda BUILD/bench/kelda_peer --out DIR [--rounds N] [--scale S] [--markdown FILE]
"""
import argparse
import datetime
import os
import platform
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import workloads  # noqa: E402

PY = "/usr/bin/python3"
JARS = ["/usr/share/java/poi.jar", "/usr/share/java/commons-collections4.jar",
        "/usr/share/java/commons-math3.jar", "/usr/share/java/commons-codec.jar"]


def measure(cmd):
    """(wall s, cpu s, peak RSS MB, stdout) of one run."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    out = proc.stdout.read().decode()
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        raise RuntimeError(f"{' '.join(cmd)} exited with {status}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0, out.strip()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kelda", required=True)
    ap.add_argument("--freexl")
    ap.add_argument("--classes", required=True, help="folder of the compiled PoiPeer")
    ap.add_argument("--out", required=True)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--scale", type=float, default=1.0)
    ap.add_argument("--markdown")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    cp = ":".join([args.classes] + JARS)
    java = ["java", "-cp", cp, "PoiPeer"]

    # Inputs: POI writes NUMBER records, xlwt RK/MULRK, Kelda its own choice.
    files = {}
    for w in ("w1", "w2", "w3"):
        files[w] = os.path.join(args.out, f"{w}.xls")
        if not os.path.exists(files[w]):
            subprocess.run(java + ["write", w, files[w], str(args.scale)], check=True,
                           stderr=subprocess.DEVNULL)
    files["w1rk"] = os.path.join(args.out, "w1rk.xls")
    if not os.path.exists(files["w1rk"]):
        workloads.write_xlwt(files["w1rk"], args.scale)
    expected = {w: workloads.expected(w, args.scale) for w in ("w1", "w2", "w3")}
    expected["w1rk"] = expected["w1"]

    readers = {
        "Kelda": lambda f, w: [args.kelda, "read", f],
        "POI HSSFWorkbook": lambda f, w: java + ["read", f],
        "xlrd": lambda f, w: [PY, os.path.join(HERE, "read_xlrd.py"), f],
    }
    if args.freexl:
        readers["FreeXL"] = lambda f, w: [args.freexl, f] + (["w3"] if w == "w3" else [])
    writers = {
        "Kelda": lambda w, o: [args.kelda, "write", w, o, str(args.scale)],
        "POI HSSF": lambda w, o: java + ["write", w, o, str(args.scale)],
    }
    jobs = []
    for w in ("w1", "w1rk", "w2", "w3"):
        for name, cmd in readers.items():
            jobs.append(("read", w, name, cmd(files[w], w), expected[w]))
    for w in ("w1", "w2"):
        for name, cmd in writers.items():
            out = os.path.join(args.out, f"written-{name.split()[0]}-{w}.xls")
            jobs.append(("write", w, name, cmd(w, out), None))
    jobs.append(("write", "w1", "xlwt", [PY, os.path.join(HERE, "workloads.py"), "xlwt",
                                          os.path.join(args.out, "written-xlwt-w1.xls"),
                                          str(args.scale)], None))

    results = {}
    for rnd in range(args.rounds + 1):
        order = jobs if rnd % 2 == 0 else list(reversed(jobs))
        for kind, w, name, cmd, want in order:
            wall, cpu, rss, out = measure(cmd)
            if want is not None and out != want:
                raise RuntimeError(f"{name} on {w} printed {out!r}, expected {want!r}")
            if rnd > 0:
                results.setdefault((kind, w, name), []).append((wall, cpu, rss))

    lines = [f"Measured {datetime.date.today()} on {platform.node()} ({os.cpu_count()} cores, "
             f"{platform.platform()}), scale {args.scale}, {args.rounds} rounds after a warm-up; "
             "medians; ratio = Kelda's wall time / the peer's, same round.", ""]
    for kind in ("read", "write"):
        lines += [f"### {kind}", "", "| workload | program | wall s | cpu s | peak RSS MB | Kelda ÷ peer |",
                  "|---|---|---|---|---|---|"]
        for (k, w, name), runs in results.items():
            if k != kind:
                continue
            mine = results.get((kind, w, "Kelda"))
            ratio = ""
            if mine and name != "Kelda":
                ratio = "%.3f" % statistics.median(a[0] / b[0] for a, b in zip(mine, runs))
            lines.append("| %s | %s | %.3f | %.3f | %.0f | %s |" % (
                w, name, statistics.median(r[0] for r in runs),
                statistics.median(r[1] for r in runs), max(r[2] for r in runs), ratio))
        lines.append("")
    text = "\n".join(lines)
    print(text)
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write("# Benchmark results\n\n" + text + "\n")


if __name__ == "__main__":
    main()
