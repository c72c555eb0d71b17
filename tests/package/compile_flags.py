"""Checks that every object of a build is compiled with the hardening flags that
hardening-check cannot read from the program.

    compile_flags.py COMPILE_COMMANDS_JSON

Prints the objects without them and exits 1 when there are any (or none at all)."""

import json
import shlex
import sys

WANTED = ["-fstack-clash-protection", "-fcf-protection", "-D_GLIBCXX_ASSERTIONS"]


def main():
    with open(sys.argv[1]) as source:
        commands = json.load(source)
    lacking = []
    for entry in commands:
        words = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
        missing = [flag for flag in WANTED if flag not in words]
        if missing:
            lacking.append("%s: %s" % (entry["file"], " ".join(missing)))
    for line in lacking:
        print("without " + line)
    print("%d objects, %d without the flags" % (len(commands), len(lacking)))
    sys.exit(1 if lacking or not commands else 0)


if __name__ == "__main__":
    main()
