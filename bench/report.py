"""Runs every benchmark, prints each figure with its baseline, ratio and goal,
and writes the table to bench/RESULTS.md.

    python3 bench/report.py NATIVE_BUILD EXE_BUILD BENCH_WIN64_BUILD [RUNS]

The ./bench script builds the three folders and calls this.
"""

import datetime
import json
import os
import platform
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
MB = 1 << 20
SIZE_GOAL = int(1.5 * MB)


class Figure:
    def __init__(self, name, value, unit, baseline_name, baseline, goal_text, met, ratio=None):
        self.name, self.value, self.unit = name, value, unit
        self.baseline_name, self.baseline = baseline_name, baseline
        self.ratio = ratio if ratio is not None else (value / baseline if baseline else float("nan"))
        self.goal_text, self.met = goal_text, met

    def cells(self):
        verdict = {True: "met", False: "MISSED", None: "no goal"}[self.met]
        return [self.name, fmt(self.value, self.unit), "%s: %s" % (self.baseline_name, fmt(self.baseline, self.unit)),
                "%.2fx" % self.ratio, self.goal_text, verdict]


def fmt(value, unit):
    if unit == "ns":
        if value >= 1e6:
            return "%.3f ms" % (value / 1e6)
        if value >= 1e3:
            return "%.2f us" % (value / 1e3)
        return "%.0f ns" % value
    if unit == "ms":
        return "%.1f ms" % value
    if unit == "bytes":
        return "{:,} bytes".format(int(value))
    return "%s %s" % (value, unit)


def core_benchmarks(native):
    """Median real time per call in ns, by benchmark name, over 9 repetitions.

    Pinned to one core and with the repetitions of all benchmarks interleaved,
    so a figure and its baseline meet the same machine: on a shared machine an
    unpinned run moved ratios near 1 from one side of the goal to the other.
    """
    core = max(os.sched_getaffinity(0))
    done = subprocess.run([os.path.join(native, "bench", "core_bench"), "--benchmark_format=json",
                           "--benchmark_repetitions=9", "--benchmark_report_aggregates_only=true",
                           "--benchmark_enable_random_interleaving=true", "--benchmark_min_time=0.2"],
                          stdout=subprocess.PIPE, check=True, preexec_fn=lambda: os.sched_setaffinity(0, {core}))
    data = json.loads(done.stdout)
    times = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median":
            if b.get("error_occurred"):
                raise RuntimeError("%s: %s" % (b["run_name"], b.get("error_message")))
            scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
            times[b["run_name"]] = b["real_time"] * scale
    return times


def in_process_figures(times):
    figures = []
    intro, copy = times["introPage"], times["introPageCopyBaseline"]
    figures.append(Figure("introHTML(logoPNG)", intro, "ns", "memcpy of the page's size", copy,
                          "at most 3x the copy", intro <= 3 * copy))
    for arg, label in ((0, "small"), (1, "1 MB of params"), (2, "nested to the limit")):
        ours = times["decodeCall/message:%d" % arg]
        theirs = times["rapidjsonBaseline/message:%d" % arg]
        figures.append(Figure("decodeCallMessage, %s" % label, ours, "ns", "RapidJSON validating SAX pass", theirs,
                              "no slower than the baseline", ours <= theirs))
    utf, bytes_copy = times["pageToUtf8"], times["pageCopyBaseline"]
    figures.append(Figure("utf16ToUtf8 of the intro page", utf, "ns", "copy of its UTF-16 bytes", bytes_copy,
                          "none set", None))
    return figures


def memory_figures(native):
    """Decoding 32 MiB messages: memory held beyond the text, and time against
    eight times a 4 MiB message of the same shape (linear time gives 1x)."""
    core = max(os.sched_getaffinity(0))
    done = subprocess.run([os.path.join(native, "bench", "memory_bench"), "--benchmark_format=json",
                           "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                          stdout=subprocess.PIPE, check=True, preexec_fn=lambda: os.sched_setaffinity(0, {core}))
    medians = {}
    for b in json.loads(done.stdout)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            if b.get("error_occurred"):
                raise RuntimeError("%s: %s" % (b["run_name"], b.get("error_message")))
            scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
            medians[b["run_name"]] = (b["real_time"] * scale, b["extra_bytes"], b["message_bytes"])
    figures = []
    for shape, label in ((0, "32 MiB of params [1,1,...]"), (1, "a 32 MiB method")):
        _, extra, size = medians["decodeLarge/shape:%d/MiB:32" % shape]
        figures.append(Figure("decodeCallMessage, %s: memory beyond the text" % label, extra, "bytes",
                              "the message's size", size, "at most 2x the message", extra <= 2 * size))
    large, small = medians["decodeLarge/shape:0/MiB:32"][0], medians["decodeLarge/shape:0/MiB:4"][0]
    figures.append(Figure("decodeCallMessage, 32 MiB of params [1,1,...]: time", large, "ns",
                          "8x the same shape at 4 MiB", 8 * small, "at most 1.5x (linear)", large <= 1.5 * 8 * small))
    return figures


def startup_figures(exe_build, bench_win64, runs):
    done = subprocess.run([sys.executable, os.path.join(HERE, "startup.py"), exe_build, bench_win64, str(runs)],
                          stdout=subprocess.PIPE, check=True)
    data = json.loads(done.stdout)
    hello = statistics.median(data["helloShown"])
    shown = statistics.median(r["shown"] for r in data["client"])
    request = statistics.median(r["request"] for r in data["client"])
    navigate = statistics.median(r["toNavigate"] for r in data["client"])
    n = data["runs"]
    return [
        Figure("start -> window shown (median of %d)" % n, shown, "ms", "trivial GUI program", hello,
               "host's share (%.1f ms) below 30 ms" % (shown - hello), shown - hello < 30),
        Figure("start -> environment request (median of %d)" % n, request, "ms", "trivial GUI program shown", hello,
               "host's share (%.1f ms) below 30 ms" % (request - hello), request - hello < 30),
        Figure("controller completion -> NavigateToString (median of %d)" % n, navigate, "ms", "goal", 5.0,
               "under 5 ms", navigate < 5),
    ], data


def size_figures(exe_build, native):
    exe = os.path.getsize(os.path.join(exe_build, "KorvaneClient.exe"))
    resources = os.path.join(ROOT, "client", "resources")
    inside = ["logo.png", "voice.wav"] + ["icon-%d.png" % n for n in (16, 32, 48, 64, 128, 256)]
    assets = sum(os.path.getsize(os.path.join(resources, name)) for name in inside)
    assets += os.path.getsize(os.path.join(exe_build, "client", "generated", "app.manifest"))
    assets += os.path.getsize(os.path.join(native, "client", "generated", "intro.html"))
    return [
        Figure("KorvaneClient.exe size", exe, "bytes", "assets inside it (logo, voice, page, icons, manifest)", assets,
               "at most 1.5 MB (%s)" % fmt(SIZE_GOAL, "bytes"), exe <= SIZE_GOAL),
    ]


def cpu_name():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.machine()


def table(figures):
    head = ["figure", "value", "baseline", "ratio", "goal", "verdict"]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for f in figures:
        lines.append("| " + " | ".join(f.cells()) + " |")
    return "\n".join(lines)


def main():
    native, exe_build, bench_win64 = sys.argv[1:4]
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 15
    figures = in_process_figures(core_benchmarks(native)) + memory_figures(native)
    startup, raw = startup_figures(exe_build, bench_win64, runs)
    figures += startup + size_figures(exe_build, native)

    print()
    for f in figures:
        cells = f.cells()
        print("%-58s %14s   vs %s   ratio %s   goal: %s   [%s]" % tuple(cells))
    print("start-up runs (ms): hello shown %s" % ", ".join("%.1f" % v for v in raw["helloShown"]))
    for key in ("shown", "request", "toNavigate"):
        print("  client %-10s %s" % (key, ", ".join("%.1f" % r[key] for r in raw["client"])))

    stamp = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    cores = len(os.sched_getaffinity(0))
    load = os.getloadavg()[0]
    missed = [f.name for f in figures if f.met is False]
    # The Linux section (bench/run linux writes it) stays as it is.
    linux_section = ""
    try:
        with open(os.path.join(HERE, "RESULTS.md")) as f:
            previous = f.read()
        cut = previous.find("\n## Linux\n")
        if cut >= 0:
            linux_section = previous[cut:]
    except OSError:
        pass
    with open(os.path.join(HERE, "RESULTS.md"), "w") as out:
        out.write("# Benchmark results\n\n")
        out.write("Written by `bench/run` on %s, on a machine with %d cores (`nproc`), %s, "
                  "load average %.1f when the run ended.\n\n" % (stamp, cores, cpu_name(), load))
        out.write("In-process figures: Google Benchmark, median of 9 repetitions pinned to one core and interleaved, built with -O2, "
                  "glibc's heap keeping freed blocks (bench/bench_main.cpp). "
                  "Start-up: the real `KorvaneClient.exe` under Wine with the stand-in runtime, %d runs "
                  "each, interleaved with the baseline program, times since process creation.\n\n" % runs)
        out.write(table(figures) + "\n\n")
        out.write("Goals missed: %s.\n" % (", ".join(missed) if missed else "none"))
        out.write(linux_section)
    print("\nwrote bench/RESULTS.md; goals missed: %s" % (", ".join(missed) if missed else "none"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
