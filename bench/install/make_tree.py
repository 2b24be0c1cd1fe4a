#!/usr/bin/env python3
"""Writes one benchmark source tree: make_tree.py DIR CASE.

Cases: small (10,000 files of 4 KiB in 100 directories), medium (100 files of
2 MiB), large (one file of 300 MiB). File contents are base64 text of random
bytes, which deflate compresses to about three quarters, like typical
template text.
"""
import base64
import os
import sys


def text(size):
    return base64.b64encode(os.urandom(size * 3 // 4 + 3))[:size]


def write(path, size):
    with open(path, "wb") as out:
        left = size
        while left > 0:
            chunk = min(left, 1 << 22)
            out.write(text(chunk))
            left -= chunk


def main():
    root, case = sys.argv[1], sys.argv[2]
    os.makedirs(root)
    if case == "small":
        for d in range(100):
            directory = os.path.join(root, "dir%03d" % d)
            os.mkdir(directory)
            for f in range(100):
                write(os.path.join(directory, "file%03d.txt" % f), 4096)
    elif case == "medium":
        for f in range(100):
            write(os.path.join(root, "file%03d.bin" % f), 2 << 20)
    elif case == "large":
        write(os.path.join(root, "large.bin"), 300 << 20)
    else:
        sys.exit("unknown case " + case)


main()
