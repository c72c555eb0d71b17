"""Checks the libraries the program names ahead of WebKitGTK, which it names
there only so that the loader finds their symbols sooner.

    search_order.py PROGRAM

Moving a library forward in the loader's search changes which copy of a symbol
wins wherever two libraries define it, so every library named ahead of WebKit
must define no symbol that another library the program loads defines. Where
WebKit links flite's "time" voice, the program must name it first: that voice
alone answers some 31,000 of the loader's lookups. The program names the same
files in LD_PRELOAD for WebKit's own processes; engine_preload_faults checks a
running one of them the same way (tests/package/run_window.py).

Prints what it found and exits 1 on a fault."""

import functools
import os
import re
import subprocess
import sys

WEBKIT = "libwebkit2gtk-4.1.so.0"
FLITE_TIME_VOICE = "libflite_cmu_time_awb.so.1"


def needed(path):
    """The file's DT_NEEDED entries, in their order."""
    dynamic = subprocess.run(["readelf", "-d", path], capture_output=True, text=True, check=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)


def loaded_libraries(program):
    """Every library the loader maps for the program: soname -> path."""
    listing = subprocess.run(["ldd", program], capture_output=True, text=True, check=True).stdout
    return dict(re.findall(r"^\s*(\S+) => (/\S+)", listing, re.MULTILINE))


@functools.lru_cache(maxsize=None)
def defined_symbols(path):
    """The names the library exports, without their versions; the version
    nodes themselves (type A) name no symbol."""
    table = subprocess.run(["nm", "-D", "--defined-only", path], capture_output=True, text=True, check=True).stdout
    rows = [line.split() for line in table.splitlines()]
    return {row[-1].split("@")[0] for row in rows if len(row) >= 2 and row[-2] != "A"}


def clashes(name, definitions):
    """`name` against every other library in `definitions` (name -> its
    symbols): one line for each that defines a symbol `name` defines too."""
    problems = []
    for other, symbols in definitions.items():
        shared = definitions[name] & symbols if other != name else set()
        if shared:
            problems.append("%s and %s both define %s" % (name, other, ", ".join(sorted(shared)[:5])))
    return problems


def faults(program):
    names = needed(program)
    if WEBKIT not in names:
        return ["the program does not link %s" % WEBKIT], []
    ahead = names[:names.index(WEBKIT)]
    libraries = loaded_libraries(program)
    problems = []
    if FLITE_TIME_VOICE in needed(libraries[WEBKIT]) and names[0] != FLITE_TIME_VOICE:
        problems.append("WebKit links %s but the program names %s first" % (FLITE_TIME_VOICE, names[0]))
    definitions = {soname: defined_symbols(path) for soname, path in libraries.items()}
    for soname in ahead:
        if soname not in definitions:
            problems.append("%s is named ahead of WebKit but not loaded" % soname)
            continue
        problems += clashes(soname, definitions)
    return problems, ahead


def mapped_libraries(pid):
    """The real paths of the shared libraries mapped in a running process."""
    with open("/proc/%d/maps" % pid) as maps:
        paths = {line.split(None, 5)[5].strip() for line in maps if len(line.split(None, 5)) == 6}
    return {os.path.realpath(p) for p in paths if ".so" in os.path.basename(p) and os.path.isfile(p)}


def engine_preload_faults(program, pid, preload):
    """Faults in what one of WebKit's running processes was given in LD_PRELOAD
    (`preload`, None when unset):
    it must name the files of the libraries the program names ahead of WebKit,
    in that order, and none of them may define a symbol that another library
    mapped in that process defines (it loads more than the program: Mesa,
    LLVM, its own programs' libraries)."""
    names = needed(program)
    if WEBKIT not in names:
        return ["the program does not link %s" % WEBKIT]
    libraries = loaded_libraries(program)
    expected = [os.path.realpath(libraries[soname]) for soname in names[:names.index(WEBKIT)] if soname in libraries]
    if preload is None:
        return ["process %d has no LD_PRELOAD" % pid]
    given = [os.path.realpath(f) for f in preload.split(":")]
    if given != expected:
        return ["process %d was given LD_PRELOAD=%s, not the program's first libraries %s" % (pid, preload, expected)]
    problems = []
    mapped = mapped_libraries(pid)
    definitions = {path: defined_symbols(path) for path in mapped}
    for path in given:
        if path not in definitions:
            problems.append("%s is preloaded but not mapped in process %d" % (path, pid))
            continue
        problems += clashes(path, definitions)
    return problems


def main():
    problems, ahead = faults(sys.argv[1])
    print("named ahead of WebKit: %s" % (", ".join(ahead) or "none"))
    for problem in problems:
        print(problem)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
