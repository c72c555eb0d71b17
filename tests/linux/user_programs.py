"""A program of the user's own for a kind of file or address: a stand-in
desktop entry in the user's private data folder, made the default for that
type, whose script writes each argument it is given and its LD_PRELOAD
("unset" without one) on a line of a file."""

import os


def install_recorder(case, mime_type):
    """The recorder as the user's program for `mime_type`; the path of its record."""
    record = os.path.join(case.folder, "recorded.txt")
    script = os.path.join(case.folder, "record-argument")
    with open(script, "w") as out:
        out.write('#!/bin/sh\nprintf "%%s %%s\\n" "$1" "${LD_PRELOAD-unset}" >> "%s"\n' % record)
    os.chmod(script, 0o755)
    applications = os.path.join(case.data, "applications")
    os.makedirs(applications)
    with open(os.path.join(applications, "recorder.desktop"), "w") as entry:
        entry.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%u\nMimeType=%s;\n"
                    % (script, mime_type))
    with open(os.path.join(case.config, "mimeapps.list"), "w") as defaults:
        defaults.write("[Default Applications]\n%s=recorder.desktop\n" % mime_type)
    return record


def recorded(path):
    if not os.path.exists(path):
        return []
    with open(path) as source:
        return source.read().splitlines()


def without_system_programs(case):
    """XDG_DATA_DIRS naming a copy of /usr/share made of links, without its
    applications folder: the user's own are then the only programs."""
    system = os.path.join(case.folder, "system-data")
    os.makedirs(system)
    for name in os.listdir("/usr/share"):
        if name != "applications":
            os.symlink(os.path.join("/usr/share", name), os.path.join(system, name))
    return {"XDG_DATA_DIRS": system}
