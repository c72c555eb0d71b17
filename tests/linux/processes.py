"""A process with everything below it, and the memory each one holds.

The Linux suite and the Linux benchmarks both weigh a program by its whole
process tree: the UI process, WebKit's web and network processes and the
sandbox helpers."""

import os


def process_tree(root):
    """`root` and every process below it, as (pid, name); gone ones are left out."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except (OSError, IndexError):
            continue
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        try:
            with open("/proc/%d/comm" % pid) as comm:
                tree.append((pid, comm.read().strip()))
        except OSError:
            continue
        todo += children.get(pid, [])
    return tree


def environment_variable(pid, name):
    """The value of one variable in the process's environment, or None when unset."""
    with open("/proc/%d/environ" % pid, "rb") as source:
        entries = source.read().split(b"\0")
    prefix = name.encode() + b"="
    return next((e[len(prefix):].decode() for e in entries if e.startswith(prefix)), None)


def pss_kib(pid):
    """The process's proportional set size in kB, or None once it is gone."""
    try:
        with open("/proc/%d/smaps_rollup" % pid) as rollup:
            for line in rollup:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None
