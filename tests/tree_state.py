#!/usr/bin/python3
"""Describes a directory tree for the fault sweep, and compares descriptions.

  tree_state.py snap DIR OUT [PATH...]
                                  into OUT, one line per entry below DIR,
                                  sorted: path, type, mode, size, mtime (ns)
                                  and the sha256 of a file or the target of
                                  a link; without the time of each PATH
                                  (relative to DIR), a file every run
                                  rewrites
  tree_state.py diff A B          the first difference of two descriptions;
                                  status 1 when they differ
  tree_state.py outside A B       like diff, the backup directories aside
  tree_state.py mix ACTUAL A B    whether every path of ACTUAL is as in A or
                                  as in B (present or absent alike), paths in
                                  the engine's backup directories aside;
                                  status 1 and the first path that is
                                  neither
  tree_state.py leftovers FILE    the names in a description that only the
                                  engine makes (backup directories,
                                  temporaries)
  tree_state.py serve             the same commands read from standard
                                  input, for a caller that runs many

A directory's time is left out: removing what a rolled-back run created in
an existing directory changes that directory's time, and a new directory
gets the time of the run that made it.
"""
import hashlib
import os
import re
import stat
import sys

RESERVED = (".k7stp", ".stp-")


def describe(root, untimed):
    lines = []
    for top, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(dirs + files):
            path = os.path.join(top, name)
            rel = os.path.relpath(path, root)
            st = os.lstat(path)
            mode = "%04o" % stat.S_IMODE(st.st_mode)
            if stat.S_ISLNK(st.st_mode):
                lines.append("%s\tlink\t%s\t-\t%d\t%s" %
                             (rel, mode, st.st_mtime_ns, os.readlink(path)))
            elif stat.S_ISDIR(st.st_mode):
                lines.append("%s\tdir\t%s\t-\t-\t-" % (rel, mode))
            elif stat.S_ISREG(st.st_mode):
                digest = hashlib.sha256()
                with open(path, "rb") as f:
                    for block in iter(lambda: f.read(1 << 16), b""):
                        digest.update(block)
                lines.append("%s\tfile\t%s\t%d\t%s\t%s" %
                             (rel, mode, st.st_size,
                              "-" if rel in untimed else st.st_mtime_ns,
                              digest.hexdigest()))
            else:
                lines.append("%s\tother\t%s\t-\t-\t-" % (rel, mode))
    lines.sort()
    return lines


def load(path):
    entries = {}
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        for line in f:
            line = line.rstrip("\n")
            entries[line.split("\t", 1)[0]] = line
    return entries


def in_backup(rel):
    """Whether `rel` is the engine's backup directory or inside it."""
    return any(re.fullmatch(r"\.k7stp[0-9]+", part)
               for part in rel.split(os.sep))


def first_difference(a, b, skip=lambda rel: False):
    for rel in sorted(set(a) | set(b)):
        if skip(rel):
            continue
        if a.get(rel) != b.get(rel):
            return "%s: [%s] instead of [%s]" % (
                rel, b.get(rel, "absent"), a.get(rel, "absent"))
    return None


def run(args):
    """One command; returns its status and what it prints."""
    if len(args) >= 3 and args[0] == "snap":
        lines = describe(args[1], set(args[3:]))
        with open(args[2], "wb") as out:
            out.write("".join(line + "\n" for line in lines).encode(
                "utf-8", "surrogateescape"))
        return 0, ""
    if len(args) == 3 and args[0] in ("diff", "outside"):
        skip = in_backup if args[0] == "outside" else (lambda rel: False)
        difference = first_difference(load(args[1]), load(args[2]), skip)
        return (1, difference) if difference else (0, "")
    if len(args) == 4 and args[0] == "mix":
        actual, a, b = load(args[1]), load(args[2]), load(args[3])
        for rel in sorted(set(actual) | set(a) | set(b)):
            if in_backup(rel):
                continue
            got = actual.get(rel)
            if got != a.get(rel) and got != b.get(rel):
                return 1, "%s: [%s], neither [%s] nor [%s]" % (
                    rel, got or "absent", a.get(rel, "absent"),
                    b.get(rel, "absent"))
        return 0, ""
    if len(args) == 2 and args[0] == "leftovers":
        names = [rel for rel in load(args[1])
                 if any(part.startswith(RESERVED)
                        for part in rel.split(os.sep))]
        # A backup directory stands for everything inside it.
        names = [rel for rel in names
                 if not in_backup(os.path.dirname(rel))]
        return 0, " ".join(sorted(names))
    return 2, __doc__


def main(argv):
    if argv[1:] == ["serve"]:
        # Commands on standard input, one a line, arguments separated by
        # tabs; for each, one line: the status, a tab, the text (tabs and
        # newlines in it as spaces).
        for line in sys.stdin:
            status, text = run(line.rstrip("\n").split("\t"))
            text = text.replace("\t", " ").replace("\n", " ")
            sys.stdout.write("%d\t%s\n" % (status, text))
            sys.stdout.flush()
        return 0
    status, text = run(argv[1:])
    if text:
        print(text.replace("\t", " "))
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
