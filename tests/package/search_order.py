"""Checks the libraries the program names ahead of WebKitGTK, which it names
there only so that the loader finds their symbols sooner.

    search_order.py PROGRAM

Moving a library forward in the loader's search changes which copy of a symbol
wins wherever two libraries define it, so every library named ahead of WebKit
must define no symbol that another library the program loads defines. Where
WebKit links flite's "time" voice, the program must name it first: that voice
alone answers some 31,000 of the loader's lookups.

Prints what it found and exits 1 on a fault."""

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


def defined_symbols(path):
    """The names the library exports, without their versions; the version
    nodes themselves (type A) name no symbol."""
    table = subprocess.run(["nm", "-D", "--defined-only", path], capture_output=True, text=True, check=True).stdout
    rows = [line.split() for line in table.splitlines()]
    return {row[-1].split("@")[0] for row in rows if len(row) >= 2 and row[-2] != "A"}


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
        for other, symbols in definitions.items():
            shared = definitions[soname] & symbols if other != soname else set()
            if shared:
                problems.append("%s and %s both define %s" % (soname, other, ", ".join(sorted(shared)[:5])))
    return problems, ahead


def main():
    problems, ahead = faults(sys.argv[1])
    print("named ahead of WebKit: %s" % (", ".join(ahead) or "none"))
    for problem in problems:
        print(problem)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
