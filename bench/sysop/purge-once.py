#!/usr/bin/env python3
"""purge-once.py ECHO AREAS: the purge a sysop writes instead, as a one-shot
script, by the purge's rule: a base (a message-base file's name less its
extension, in either case) is live while the path field (the third word) of
any line of AREAS holds it, letter case aside; every file of a dead base goes.
The areas file is read once, at the start; every substring of each path field
as long as some base is looked up among the bases."""
import os
import sys

EXTENSIONS = {b"sqd", b"sqi", b"sql", b"sqp", b"_qd", b"_qi"}


def main():
    echo = os.fsencode(sys.argv[1])
    with open(sys.argv[2], "rb") as f:
        paths = [words[2].upper() for words in (line.split() for line in f) if len(words) >= 3]
    files = {}
    with os.scandir(echo) as entries:
        for entry in entries:
            stem, dot, ext = entry.name.rpartition(b".")
            if dot and ext.lower() in EXTENSIONS and entry.is_file(follow_symlinks=False):
                files.setdefault(stem.upper(), []).append(entry.name)
    lengths = {len(base) for base in files}
    live = set()
    for path in paths:
        for size in lengths:
            for i in range(len(path) - size + 1):
                part = path[i:i + size]
                if part in files:
                    live.add(part)
    folder = os.open(echo, os.O_RDONLY | os.O_DIRECTORY)
    for base, names in files.items():
        if base not in live:
            for name in names:
                os.unlink(name, dir_fd=folder)
    os.close(folder)


main()
