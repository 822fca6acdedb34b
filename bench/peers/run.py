"""Measures Kelda and its peers on the shared workloads, side by side.

Every job runs once per round; rounds alternate the order of the jobs; the first
round is discarded as a warm-up. Each job's output must be the workload's checksum
line. Reported: median wall seconds, user+sys CPU seconds and peak RSS (from GNU
time, whose own child starts small: a child forked from this script would inherit
its peak), and the ratio of Kelda's wall time to each peer's, computed round by
round (same-round ratios cancel most of the machine's noise). Writers also report
the time of the write alone ("in-process" on stderr), and the ratio of those.

    run.py --kelda BUILD/bench/kelda_peer --out DIR [--rounds N] [--scale S] [--markdown FILE]
    run.py --kelda ... --out DIR --scales 0.25,0.5,1    Kelda's read of W1 and W2 at each scale
    run.py --kelda ... --out DIR --only xml             the XML Spreadsheet 2003 export alone
    run.py --kelda ... --out DIR --only cat --tool BUILD/tools/kelda
                                                        kelda cat of W1 with and without
                                                        --formatted
"""
import argparse
import datetime
import math
import os
import platform
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import workloads  # noqa: E402

PY = "/usr/bin/python3"
JARS = ["/usr/share/java/poi.jar", "/usr/share/java/commons-collections4.jar",
        "/usr/share/java/commons-math3.jar", "/usr/share/java/commons-codec.jar"]


def measure(cmd):
    """(wall s, cpu s, peak RSS MB, stdout, in-process s or None) of one run."""
    with tempfile.NamedTemporaryFile("r") as usage:
        start = time.perf_counter()
        proc = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", usage.name] + cmd,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        wall = time.perf_counter() - start
        if proc.returncode != 0:
            raise RuntimeError(f"{' '.join(cmd)} exited with {proc.returncode}")
        user, system, rss_kb = usage.read().split()[-3:]
    inner = re.search(r"in-process ([0-9.]+) s", proc.stderr.decode())
    return (wall, float(user) + float(system), int(rss_kb) / 1024.0, proc.stdout.decode().strip(),
            float(inner.group(1)) if inner else None)


def poi_files(java, out, scale, names=("w1", "w2", "w3")):
    """The POI-written inputs at a scale, generated once."""
    files = {}
    for w in names:
        files[w] = os.path.join(out, f"{w}.xls")
        if not os.path.exists(files[w]):
            subprocess.run(java + ["write", w, files[w], str(scale)], check=True,
                           stderr=subprocess.DEVNULL)
    return files


LO_XML_FILTER = "MS Excel 2003 XML"  # LibreOffice's name of its XML Spreadsheet 2003 export


def soffice_xml(args, profile, outdir, src):
    """LibreOffice's XML Spreadsheet 2003 export of src into outdir, in a private profile.
    The filter is an XSLT sheet over LibreOffice's own XML whose templates recurse once per
    repeated column (a sheet has 16,384): libxslt's limit of 3,000 nested calls is raised by
    the library preloaded from --xslt-limits, and the stack by prlimit, or the export fails."""
    preload = "LD_PRELOAD=" + os.path.abspath(args.xslt_limits)
    return ["prlimit", f"--stack={1 << 30}", "env", preload, "soffice",
            "-env:UserInstallation=file://" + os.path.abspath(profile), "--headless",
            "--convert-to", "xml:" + LO_XML_FILTER, "--outdir", outdir, src]


def xml_counts(path):
    """(Row elements, Cell elements, rows holding data, numeric Data elements, their sum) of
    an XML Spreadsheet 2003 file."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    rows = re.split(r"<Row[ >/]", text)[1:]
    values = re.findall(r'<Data ss:Type="Number">([^<]*)</Data>', text)
    return (len(rows), len(re.findall(r"<Cell[ >/]", text)), sum("<Data" in r for r in rows),
            len(values), math.fsum(float(v) for v in values))


def xml_export(args, java, header):
    """Kelda's XML Spreadsheet 2003 export of the POI-written W1 (its ROW records are read
    into row formats, and Kelda writes a sheet's cells in the Row elements of its row formats)
    beside LibreOffice's export of the same file. Both programs read the file and write the
    XML; Kelda also reports the export alone. Every output must hold W1's rows and values
    (Kelda's: one Row per row format and nothing else); LibreOffice adds empty rows and cells.
    Each program first converts a small W1 once (LibreOffice builds its profile), then the
    rounds alternate as in main()."""
    if not args.xslt_limits:
        raise SystemExit("run.py: the xml export needs --xslt-limits")
    src = poi_files(java, args.out, args.scale, ("w1",))["w1"]
    os.makedirs(os.path.join(args.out, "xml-warm-up"), exist_ok=True)
    warm = poi_files(java, os.path.join(args.out, "xml-warm-up"), 0.01, ("w1",))["w1"]
    rows = int(65536 * args.scale)
    total = float(re.search(r"num=(\S+)", workloads.expected("w1", args.scale)).group(1))
    profile = os.path.join(args.out, "libreoffice-profile")
    lo_out = os.path.join(args.out, "xml-libreoffice")
    kelda_out = os.path.join(args.out, "xml-kelda.xml")
    jobs = {"Kelda": (lambda f: [args.kelda, "xml", f, kelda_out], kelda_out),
            "LibreOffice": (lambda f: soffice_xml(args, profile, lo_out, f),
                            os.path.join(lo_out, "w1.xml"))}
    for cmd, _ in jobs.values():
        measure(cmd(warm))
    results = {}
    for rnd in range(args.rounds):
        for name in (list(jobs) if rnd % 2 == 0 else list(reversed(jobs))):
            cmd, output = jobs[name]
            if os.path.exists(output):
                os.remove(output)
            wall, cpu, rss, _, inner = measure(cmd(src))
            counts = xml_counts(output)
            holds = counts[2:4] == (rows, rows * 20) and abs(counts[4] - total) < 1e-3
            if not holds or (name == "Kelda" and counts[:2] != (rows, rows * 20)):
                raise RuntimeError(f"{name}'s export of W1 holds {counts}")
            results.setdefault(name, []).append((wall, cpu, rss, inner, counts))

    mine = results["Kelda"]
    lines = header + ["### xml export", "",
                      "W1 (.xls written by POI) to XML Spreadsheet 2003. Ratio = Kelda's time / "
                      "LibreOffice's, same round; export alone = Kelda's in-process export "
                      "against LibreOffice's whole process.", "",
                      "| program | wall s | cpu s | peak RSS MB | export alone s | Row / Cell "
                      "elements | Kelda ÷ peer, wall | Kelda export alone ÷ peer |",
                      "|---|---|---|---|---|---|---|---|"]
    for name, runs in results.items():
        ratio = inner_ratio = export = ""
        if name == "Kelda":
            export = "%.3f" % statistics.median(r[3] for r in runs)
        else:
            ratio = "%.4f" % statistics.median(a[0] / b[0] for a, b in zip(mine, runs))
            inner_ratio = "%.4f" % statistics.median(a[3] / b[0] for a, b in zip(mine, runs))
        lines.append("| %s | %.3f | %.3f | %.0f | %s | %d / %d | %s | %s |" % (
            name, statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs),
            max(r[2] for r in runs), export, runs[0][4][0], runs[0][4][1], ratio, inner_ratio))
    peer = results["LibreOffice"]
    lines += ["", "LibreOffice takes %.0f× Kelda's whole process and %.0f× Kelda's export alone "
              "(same-round medians; the target is at least 10×)." % (
                  statistics.median(b[0] / a[0] for a, b in zip(mine, peer)),
                  statistics.median(b[0] / a[3] for a, b in zip(mine, peer))), ""]
    return lines


def cat_formatted(args, java, header):
    """`kelda cat` of the POI-written W1 beside `kelda cat --formatted` (every number through
    its number format, General for W1's cells, instead of the shortest round-trip form), each
    writing its CSV to a file. Both outputs must hold W1's rows of 20 fields; the rounds
    alternate the order as in main()."""
    if not args.tool:
        raise SystemExit("run.py: --only cat needs --tool (the kelda command)")
    src = poi_files(java, args.out, args.scale, ("w1",))["w1"]
    rows = int(65536 * args.scale)
    out = os.path.join(args.out, "cat.csv")
    jobs = {"kelda cat": [], "kelda cat --formatted": ["--formatted"]}

    def run(extra):
        shell = "exec %s cat %s %s > %s" % (args.tool, " ".join(extra), src, out)
        return measure(["/bin/sh", "-c", shell])

    for extra in jobs.values():
        run(extra)  # warm-up
    results = {}
    for rnd in range(args.rounds):
        for name in (list(jobs) if rnd % 2 == 0 else list(reversed(jobs))):
            wall, cpu, rss, _, _ = run(jobs[name])
            with open(out, newline="") as f:
                lines = f.read().split("\r\n")[:-1]
            if len(lines) != rows or any(line.count(",") != 19 for line in lines):
                raise RuntimeError(f"{name} of W1 gave {len(lines)} rows")
            results.setdefault(name, []).append((wall, cpu, rss, os.path.getsize(out)))
    plain = results["kelda cat"]
    lines = header + ["### kelda cat --formatted", "",
                      "W1 (.xls written by POI, 65,536 rows of 20 numbers in General) as CSV "
                      "to a file. Ratio = the run's time / plain cat's, same round.", "",
                      "| command | wall s | cpu s | peak RSS MB | CSV MB | ÷ kelda cat, wall |",
                      "|---|---|---|---|---|---|"]
    for name, runs in results.items():
        ratio = "%.3f" % statistics.median(a[0] / b[0] for a, b in zip(runs, plain))
        lines.append("| %s | %.3f | %.3f | %.0f | %.1f | %s |" % (
            name, statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs),
            max(r[2] for r in runs), runs[0][3] / 1e6, ratio))
    return lines + [""]


def scales(args, java, header):
    """Kelda's read of W1 (cells) and W2 (cells and distinct strings) at several scales:
    medians, and the growth between scales (linear growth gives time and memory ratios equal
    to the scale ratios)."""
    points = [float(x) for x in args.scales.split(",")]
    lines = header + ["### read scaling", "",
                      "| workload | scale | cells | wall s | cpu s | peak RSS MB | ns CPU per cell | "
                      "B RSS per cell |", "|---|---|---|---|---|---|---|---|"]
    growth = []
    for w in ("w1", "w2"):
        rows = []
        for sc in points:
            folder = os.path.join(args.out, f"scale-{sc:g}")
            os.makedirs(folder, exist_ok=True)
            f = poi_files(java, folder, sc)[w]
            want = workloads.expected(w, sc)
            runs = []
            for _ in range(args.rounds):
                wall, cpu, rss, out, _ = measure([args.kelda, "read", f])
                if out != want:
                    raise RuntimeError(f"Kelda on {f} printed {out!r}, expected {want!r}")
                runs.append((wall, cpu, rss))
            cells = int(re.search(r"cells=(\d+)", want).group(1))
            rows.append((sc, cells, statistics.median(r[0] for r in runs),
                         statistics.median(r[1] for r in runs), max(r[2] for r in runs)))
        for sc, cells, wall, cpu, rss in rows:
            lines.append("| %s | %g | %d | %.3f | %.3f | %.0f | %.0f | %.0f |" % (
                w, sc, cells, wall, cpu, rss, cpu / cells * 1e9, rss / cells * 2**20))
        # GNU time counts CPU in 10 ms steps, too coarse for the small scales: the growth is
        # given in wall time, which the machine's noise affects less at these sizes.
        (s0, c0, wall0, _, rss0), (s1, c1, wall1, _, rss1) = rows[0], rows[-1]
        growth.append(f"- {w}: from scale {s0:g} to {s1:g} the cells grow {c1 / c0:.2f}×, wall time "
                      f"{wall1 / wall0:.2f}×, peak RSS {rss1 / rss0:.2f}×; slopes "
                      f"{(wall1 - wall0) / (c1 - c0) * 1e9:.0f} ns and "
                      f"{(rss1 - rss0) / (c1 - c0) * 2**20:.0f} B RSS per added cell.")
    lines += [""] + growth + [""]
    return lines


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kelda", required=True)
    ap.add_argument("--freexl")
    ap.add_argument("--classes", required=True, help="folder of the compiled PoiPeer")
    ap.add_argument("--out", required=True)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--scale", type=float, default=1.0)
    ap.add_argument("--markdown")
    ap.add_argument("--scales", help="comma-separated scales: measure only Kelda's read scaling")
    ap.add_argument("--only", choices=["xml", "cat"],
                    help="xml: measure only the XML export; cat: kelda cat --formatted")
    ap.add_argument("--tool", help="the kelda command, for --only cat")
    ap.add_argument("--xslt-limits",
                    help="xslt_limits.so, preloaded into LibreOffice for the xml export")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    cp = ":".join([args.classes] + JARS)
    java = ["java", "-cp", cp, "PoiPeer"]

    header = [f"Measured {datetime.date.today()} on {platform.node()} ({os.cpu_count()} cores, "
              f"{platform.processor() or platform.machine()}, {platform.platform()}), "
              f"{args.rounds} rounds after a warm-up; medians.", ""]
    if args.scales:
        emit(scales(args, java, header), args.markdown)
        return
    if args.only == "xml":
        emit(xml_export(args, java, header), args.markdown)
        return
    if args.only == "cat":
        emit(cat_formatted(args, java, header), args.markdown)
        return

    # Inputs: POI writes NUMBER records, xlwt RK/MULRK, Kelda its own choice.
    files = poi_files(java, args.out, args.scale)
    files["w1rk"] = os.path.join(args.out, "w1rk.xls")
    if not os.path.exists(files["w1rk"]):
        workloads.write_xlwt(files["w1rk"], args.scale)
    expected = {w: workloads.expected(w, args.scale) for w in ("w1", "w2", "w3")}
    expected["w1rk"] = expected["w1"]

    readers = {
        "Kelda": lambda f, w: [args.kelda, "read", f],
        "Kelda walk (floor)": lambda f, w: [args.kelda, "walk", f],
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
    for w in ("w1", "w2"):
        jobs.append(("write", w, "xlwt", [PY, os.path.join(HERE, "workloads.py"), "xlwt",
                                          os.path.join(args.out, f"written-xlwt-{w}.xls"),
                                          str(args.scale), w], None))

    results = {}
    for rnd in range(args.rounds + 1):
        order = jobs if rnd % 2 == 0 else list(reversed(jobs))
        for kind, w, name, cmd, want in order:
            wall, cpu, rss, out, inner = measure(cmd)
            if want is not None and not name.endswith("(floor)") and out != want:
                raise RuntimeError(f"{name} on {w} printed {out!r}, expected {want!r}")
            if rnd > 0:
                results.setdefault((kind, w, name), []).append((wall, cpu, rss, inner))

    lines = header + ["Ratio = Kelda's time / the peer's, same round (below 1: Kelda is faster). "
                      "Write: the in-process time is the write of a model already in memory.", ""]
    for kind in ("read", "write"):
        extra = " in-process write s | Kelda ÷ peer, write alone |" if kind == "write" else ""
        lines += [f"### {kind}", "",
                  "| workload | program | wall s | cpu s | peak RSS MB | Kelda ÷ peer, wall |" + extra,
                  "|---|---|---|---|---|---|" + ("---|---|" if extra else "")]
        for w in ("w1", "w1rk", "w2", "w3"):
            for (k, ww, name), runs in results.items():
                if k != kind or ww != w:
                    continue
                mine = results.get((kind, w, "Kelda"))
                ratio = inner_ratio = ""
                if mine and name != "Kelda":
                    ratio = "%.3f" % statistics.median(a[0] / b[0] for a, b in zip(mine, runs))
                    if kind == "write":
                        inner_ratio = "%.3f" % statistics.median(
                            a[3] / b[3] for a, b in zip(mine, runs))
                line = "| %s | %s | %.3f | %.3f | %.0f | %s |" % (
                    w, name, statistics.median(r[0] for r in runs),
                    statistics.median(r[1] for r in runs), max(r[2] for r in runs), ratio)
                if kind == "write":
                    line += " %.3f | %s |" % (statistics.median(r[3] for r in runs), inner_ratio)
                lines.append(line)
        lines.append("")
    emit(lines, args.markdown)


def emit(lines, markdown):
    text = "\n".join(lines)
    print(text)
    if markdown:
        with open(markdown, "w") as f:
            f.write("# Benchmark results\n\n" + text + "\n")


if __name__ == "__main__":
    main()
