#!/usr/bin/env python3
"""Whole-process installation benchmark (run.sh --process).

  process_bench.py BUILD_DIR [RUNS] [WORK_DIR] [CASES]

Times the real installer as a user waits for it - a silent run without a
display (`env -u DISPLAY setup usecwd -S`, a private HOME, TMPDIR on the same
disk as that home, the kit made by `setup-kit pack`) - less the fixed cost of
a run whose kit holds one small entry, against, in the same invocation and on
the same tree: `tar -xzf`, `tar -xzf` followed by `sync`, and `dpkg -i` of a
gzip .deb holding the tree, installed into a throw-away root (its own admin
directory) that is removed afterwards. Every timed command starts after a
`sync`; the commands of one repetition run in a rotating order. Medians of
RUNS (default 5) repetitions.

Cases (CASES, comma-separated, default all): fresh1k, fresh10k, fresh100k
(1,000 / 10,000 / 100,000 files of 4 KiB of varied text, 100 per directory,
into an empty directory), upgrade10k (the 10,000 files over the same names
one day older, synced to disk first; the baselines write over the same old
tree: tar unlinks and recreates each file, dpkg upgrades the package that
installed the old tree), medium (100 files of 2 MiB of word-like text) and
large (one file of 300 MiB of word-like text), and limit: a kit at the
format's entry limit (1,048,576 empty entries, 100 per directory, names of 14
units; made by `kit_bench entries`), installed once, for its peak resident set
against the 100 MB that kit/FORMAT.md states (no baselines).

Besides times: the installer's disk bytes (write_bytes less
cancelled_write_bytes of its process, i.e. what it left to be written to
storage) against the bytes installed, and its peak resident set. BUILD_DIR
must hold bin/setup, bin/setup-kit and bin/run_measured (and bin/kit_bench
for the limit case).
"""
import base64
import fcntl
import os
import random
import shutil
import statistics
import string
import subprocess
import sys

FILE_CASES = {"fresh1k": 1000, "fresh10k": 10000, "fresh100k": 100000}
ALL_CASES = ["fresh1k", "fresh10k", "fresh100k", "upgrade10k", "medium",
             "large", "limit"]
LIMIT_ENTRIES = 1 << 20
TOOLS = ["tar", "tar+sync", "dpkg", "setup"]
OLD_TIME = 946684800  # 2000-01-01; the upgrade's old tree
NEW_TIME = OLD_TIME + 86400
TEMPLATE_DIR = ".qrn5/Ozr/qrn5/tmplts"
# Each case's target for its ratio to tar -xzf.
TARGETS = {"fresh10k": 1.1, "fresh1k": 1.2, "fresh100k": 1.2,
           "upgrade10k": 0.4, "medium": 0.35, "large": 0.35}
# Peak resident set targets, MB.
RSS_TARGETS = {"fresh10k": 24, "limit": 100}


def run(args, **kwargs):
    subprocess.run(args, check=True, **kwargs)


def varied_text(rng, size):
    # Base64 of random bytes: deflate keeps about three quarters, like varied
    # template text, and no file repeats another.
    return base64.b64encode(rng.randbytes(size * 3 // 4 + 3))[:size]


class WordPool:
    """Slices of one pool of random words, so big files compress like text."""

    def __init__(self, rng):
        words = ["".join(rng.choice(string.ascii_lowercase)
                         for _ in range(rng.randint(2, 10)))
                 for _ in range(4000)]
        chosen = rng.choices(words, k=1 << 21)
        lines = [" ".join(chosen[i:i + 12]) for i in range(0, len(chosen), 12)]
        self.pool = "\n".join(lines).encode()
        self.rng = rng

    def write(self, path, size):
        with open(path, "wb") as out:
            left = size
            while left > 0:
                chunk = min(left, 1 << 20)
                start = self.rng.randrange(len(self.pool) - chunk)
                out.write(self.pool[start:start + chunk])
                left -= chunk


def make_tree(root, case, rng):
    os.makedirs(root)
    if case in FILE_CASES or case == "upgrade10k":
        count = FILE_CASES.get(case, 10000)
        for d in range((count + 99) // 100):
            directory = os.path.join(root, "dir%04d" % d)
            os.mkdir(directory)
            for f in range(min(100, count - d * 100)):
                with open(os.path.join(directory, "file%03d.txt" % f),
                          "wb") as out:
                    out.write(varied_text(rng, 4096))
    elif case in ("medium", "large", "one"):
        pool = WordPool(rng)
        if case == "medium":
            for f in range(100):
                pool.write(os.path.join(root, "file%03d.txt" % f), 2 << 20)
        elif case == "large":
            pool.write(os.path.join(root, "large.txt"), 300 << 20)
        else:
            pool.write(os.path.join(root, "one.txt"), 100)
    else:
        sys.exit("unknown case " + case)
    set_times(root, NEW_TIME)


def set_times(root, when):
    for directory, _, files in os.walk(root):
        for name in files:
            os.utime(os.path.join(directory, name), (when, when))


def tree_bytes(root):
    return sum(os.path.getsize(os.path.join(d, f))
               for d, _, files in os.walk(root) for f in files)


def make_deb(src, deb, version):
    pkg = deb + ".d"
    shutil.rmtree(pkg, ignore_errors=True)
    os.makedirs(os.path.join(pkg, "DEBIAN"))
    with open(os.path.join(pkg, "DEBIAN", "control"), "w") as control:
        control.write("Package: benchtree\nVersion: %d\nArchitecture: all\n"
                      "Maintainer: bench <bench@localhost>\n"
                      "Description: benchmark tree\n" % version)
    shutil.copytree(src, os.path.join(pkg, "tmplts"), symlinks=True)
    run(["dpkg-deb", "-Zgzip", "--root-owner-group", "--build", pkg, deb],
        stdout=subprocess.DEVNULL)
    shutil.rmtree(pkg)


class Bench:
    def __init__(self, build, runs, work):
        self.build = build
        self.runs = runs
        self.work = work
        self.home = os.path.join(work, "home")
        self.tmp = os.path.join(work, "tmp")
        self.out = os.path.join(work, "out")
        self.root = os.path.join(work, "dpkg-root")
        os.makedirs(self.tmp, exist_ok=True)
        self.measure = os.path.join(build, "bin", "run_measured")
        self.setup = os.path.join(build, "bin", "setup")
        self.kittool = os.path.join(build, "bin", "setup-kit")
        for tool in (self.measure, self.setup, self.kittool):
            if not os.access(tool, os.X_OK):
                sys.exit("missing " + tool)
        self.env = dict(os.environ, HOME=self.home, TMPDIR=self.tmp,
                        LANG="C.UTF-8")
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "LC_ALL"):
            self.env.pop(name, None)

    def measured(self, args, cwd=None, env=None):
        """Runs `args` under run_measured; returns its figures as a dict."""
        figures_file = os.path.join(self.work, "figures")
        result = subprocess.run([self.measure, figures_file] + args, cwd=cwd,
                                env=env, check=True, capture_output=True,
                                text=True)
        with open(figures_file) as lines:
            words = lines.read().split()
        figures = {words[i]: float(words[i + 1])
                   for i in range(0, len(words) - 1, 2)}
        if figures["status"] != 0:
            sys.exit("%s failed (%d): %s%s" % (args[0], figures["status"],
                                               result.stdout, result.stderr))
        return figures

    # Inputs of one case: kit, tarballs, packages.
    def prepare(self, case, with_dpkg):
        rng = random.Random(case)
        base = os.path.join(self.work, case)
        shutil.rmtree(base, ignore_errors=True)
        os.makedirs(base)
        src = os.path.join(base, "src")
        make_tree(src, case, rng)
        inputs = {"bytes": tree_bytes(src), "kitdir": os.path.join(base, "kit"),
                  "tar": os.path.join(base, "new.tar.gz")}
        os.makedirs(inputs["kitdir"])
        run([self.kittool, "pack", src, "-o",
             os.path.join(inputs["kitdir"], "qrn5.pkz"), "--product", "Bench",
             "--vendor", "Bench"], stdout=subprocess.DEVNULL)
        run(["tar", "-czf", inputs["tar"], "-C", src, "."])
        if with_dpkg:
            inputs["deb"] = os.path.join(base, "new.deb")
            make_deb(src, inputs["deb"], 2)
        if case.startswith("upgrade"):
            set_times(src, OLD_TIME)
            inputs["old_tar"] = os.path.join(base, "old.tar.gz")
            run(["tar", "-czf", inputs["old_tar"], "-C", src, "."])
            if with_dpkg:
                inputs["old_deb"] = os.path.join(base, "old.deb")
                make_deb(src, inputs["old_deb"], 1)
        shutil.rmtree(src)
        return inputs

    def fresh_dir(self, path, old_tar=None):
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        if old_tar:
            run(["tar", "-xzf", old_tar, "-C", path])
        run(["sync"])

    def fresh_dpkg_root(self, old_deb=None):
        shutil.rmtree(self.root, ignore_errors=True)
        admin = os.path.join(self.root, "var", "lib", "dpkg")
        for sub in ("info", "updates"):
            os.makedirs(os.path.join(admin, sub))
        open(os.path.join(admin, "status"), "w").close()
        if old_deb:
            self.dpkg(old_deb)
        run(["sync"])

    def dpkg_args(self, deb):
        return ["dpkg", "--root=" + self.root, "--force-not-root",
                "--log=/dev/null", "-i", deb]

    def dpkg(self, deb):
        run(self.dpkg_args(deb), stdout=subprocess.DEVNULL)

    def wait_for_template_lock(self):
        # A run may leave work to a process that holds the template
        # directory's lock; the next step must not race it.
        target = os.path.join(self.home, TEMPLATE_DIR)
        if not os.path.isdir(target):
            return
        fd = os.open(target, os.O_RDONLY | os.O_DIRECTORY)
        try:
            fcntl.flock(fd, fcntl.LOCK_EX)
        finally:
            os.close(fd)

    def time_tool(self, tool, inputs):
        old_tar = inputs.get("old_tar")
        if tool in ("tar", "tar+sync"):
            self.fresh_dir(self.out, old_tar)
            args = ["tar", "-xzf", inputs["tar"], "-C", self.out]
            if tool == "tar+sync":
                args = ["sh", "-c", 'tar -xzf "$0" -C "$1" && sync',
                        inputs["tar"], self.out]
            return self.measured(args)
        if tool == "dpkg":
            self.fresh_dpkg_root(inputs.get("old_deb"))
            figures = self.measured(self.dpkg_args(inputs["deb"]))
            shutil.rmtree(self.root)
            return figures
        self.wait_for_template_lock()
        shutil.rmtree(self.home, ignore_errors=True)
        self.fresh_dir(os.path.join(self.home, TEMPLATE_DIR), old_tar)
        figures = self.measured([self.setup, "usecwd", "-S"],
                                cwd=inputs["kitdir"], env=self.env)
        self.wait_for_template_lock()
        return figures

    def check_installed(self, inputs):
        got = tree_bytes(os.path.join(self.home, TEMPLATE_DIR))
        if got != inputs["bytes"]:
            sys.exit("the installer left %d bytes, the tree has %d" %
                     (got, inputs["bytes"]))

    def fixed_costs(self, with_dpkg):
        inputs = self.prepare("one", with_dpkg)
        costs = {"setup": [], "dpkg": []}
        for _ in range(self.runs):
            costs["setup"].append(self.time_tool("setup", inputs)["wall_ms"])
            if with_dpkg:
                costs["dpkg"].append(self.time_tool("dpkg", inputs)["wall_ms"])
        shutil.rmtree(os.path.join(self.work, "one"))
        return {tool: statistics.median(v) if v else 0.0
                for tool, v in costs.items()}

    def limit(self):
        """One installation of a kit at the entry limit: time and peak RSS."""
        base = os.path.join(self.work, "limit")
        shutil.rmtree(base, ignore_errors=True)
        kitdir = os.path.join(base, "kit")
        os.makedirs(kitdir)
        run([os.path.join(self.build, "bin", "kit_bench"), "entries",
             str(LIMIT_ENTRIES), os.path.join(kitdir, "qrn5.pkz")],
            stdout=subprocess.DEVNULL)
        figures = self.time_tool("setup", {"kitdir": kitdir})
        shutil.rmtree(self.home, ignore_errors=True)
        shutil.rmtree(base)
        return figures

    def case(self, case, with_dpkg, fixed):
        inputs = self.prepare(case, with_dpkg)
        tools = [t for t in TOOLS if with_dpkg or t != "dpkg"]
        samples = {tool: [] for tool in tools}
        for r in range(self.runs):
            for k in range(len(tools)):
                tool = tools[(r + k) % len(tools)]
                samples[tool].append(self.time_tool(tool, inputs))
                if tool == "setup" and r == 0:
                    self.check_installed(inputs)
        shutil.rmtree(os.path.join(self.work, case))
        median = {tool: statistics.median(s["wall_ms"] for s in runs)
                  for tool, runs in samples.items()}
        setup = samples["setup"]
        written = statistics.median(s["write_bytes"] - s["cancelled_bytes"]
                                    for s in setup)
        return {"median": median, "net": median["setup"] - fixed["setup"],
                "written": written, "bytes": inputs["bytes"],
                "rss_kb": max(s["maxrss_kb"] for s in setup)}


def ratio(a, b):
    return "%.2fx" % (a / b) if b > 0 else "-"


def rss_verdict(case, rss_kb):
    target = RSS_TARGETS.get(case)
    if target is None:
        return ""
    return "; RSS <%d MB %s" % (target, "met" if rss_kb / 1024 < target
                                else "MISSED")


def report(rows, with_dpkg, fixed, runs, limit):
    head = "%-11s %8s %9s %9s %9s %8s %7s %9s %7s %9s %9s %6s %8s %s"
    print(head % ("case", "tar ms", "tar+sync", "dpkg ms", "setup ms",
                  "net ms", "/tar", "/tar+sync", "/dpkg", "written", "installed",
                  "ratio", "peak RSS", "target"))
    for case, row in rows:
        m = row["median"]
        vs_tar = row["net"] / m["tar"]
        target = TARGETS[case]
        verdict = "met" if vs_tar <= target else "MISSED"
        if with_dpkg and row["net"] / m["dpkg"] > 0.5:
            verdict = "MISSED"
        print(head % (case, "%.0f" % m["tar"], "%.0f" % m["tar+sync"],
                      "%.0f" % m["dpkg"] if with_dpkg else "-",
                      "%.0f" % m["setup"], "%.0f" % row["net"],
                      ratio(row["net"], m["tar"]),
                      ratio(row["net"], m["tar+sync"]),
                      ratio(row["net"], m["dpkg"]) if with_dpkg else "-",
                      "%.1f MB" % (row["written"] / 1e6),
                      "%.1f MB" % (row["bytes"] / 1e6),
                      "%.2f" % (row["written"] / row["bytes"]),
                      "%.1f MB" % (row["rss_kb"] / 1024),
                      "<=%.2f %s%s" % (target, verdict,
                                       rss_verdict(case, row["rss_kb"]))))
    if limit is not None:
        print("limit: %d entries installed in %.0f ms, peak RSS %.1f MB%s"
              " (one run)" % (LIMIT_ENTRIES, limit["wall_ms"],
                              limit["maxrss_kb"] / 1024,
                              rss_verdict("limit", limit["maxrss_kb"])))
    print("(%d runs each, medians; net = setup less its one-entry run, %.0f ms;"
          " dpkg's one-file install takes %.0f ms and is not subtracted;"
          " written = the installer's write_bytes less cancelled_write_bytes;"
          " ratios of net; target: /tar, and /dpkg <= 0.50)"
          % (runs, fixed["setup"], fixed["dpkg"]))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    keep = len(sys.argv) > 3 and sys.argv[3] != ""
    work = (os.path.abspath(sys.argv[3]) if keep else
            subprocess.run(["mktemp", "-d", "/tmp/process-bench.XXXXXX"],
                           check=True, capture_output=True,
                           text=True).stdout.strip())
    cases = sys.argv[4].split(",") if len(sys.argv) > 4 else ALL_CASES
    with_dpkg = shutil.which("dpkg-deb") is not None
    os.makedirs(work, exist_ok=True)
    bench = Bench(build, runs, work)
    try:
        fixed = bench.fixed_costs(with_dpkg)
        rows = []
        limit = None
        for case in cases:
            if case == "limit":
                limit = bench.limit()
            else:
                rows.append((case, bench.case(case, with_dpkg, fixed)))
            print("done %s" % case, file=sys.stderr)
        report(rows, with_dpkg, fixed, runs, limit)
    finally:
        bench.wait_for_template_lock()
        if not keep:
            shutil.rmtree(work, ignore_errors=True)


main()
