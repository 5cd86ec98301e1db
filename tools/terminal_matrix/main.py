"""Runs adq in real terminal emulators, as a user would, and checks it.

For each terminal that is installed: its own Xvfb display, the terminal at
80x25, adq started through a small wrapper (wrapper.py) that records the
exit status, the cursor position after the end (ESC[6n) and `stty -g`
before and after. Keys are typed through XTEST with xdotool (the
window focused first: xterm ignores events sent to a window), screenshots
taken with `import -window` and checked by sampling pixel colours at known
cells against the PC palette, and by following the frame's double lines
across every edge where two of its cells meet.

    tools/terminal-matrix [--install] [--light] [--only NAME,...] [--out DIR]

--install  installs the terminals (and the tools) from Debian's packages
--light    the quick subset CI runs: the terminals in the packages that
           tools/packages.list names for it (xterm, rxvt-unicode, st,
           Sakura, tmux and GNU screen), which CI installs with the rest
--out DIR  where terminals.md, the montage and the screenshots go (default
           docs/, screenshots under build/terminal-matrix/)

Exit status 0 when every check of every terminal run passed.
"""

import argparse
import os
import shutil
import subprocess
import time

from .checks import CHECKS, run_terminal
from .report import version_of, write_montage, write_report
from .terminals import TERMINALS

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))



def listed(who):
    """The Debian packages tools/packages.list names for WHO."""
    return subprocess.run([os.path.join(ROOT, "tools", "install-missing"), "--print", "--for", who], check=True,
                          stdout=subprocess.PIPE, text=True).stdout.split()


def main(argv=None):
    args = parse_arguments(argv)
    chosen = chosen_terminals(args.light, args.only)
    if args.install:
        install(chosen)
    adq = os.path.abspath(args.adq or build_adq())
    shots = os.path.join(ROOT, "build", "terminal-matrix")
    os.makedirs(shots, exist_ok=True)
    os.makedirs(args.out, exist_ok=True)
    rows, criterion_shots, failed = [], [], False
    for terminal in chosen:
        version = version_of(terminal.package)
        if not version or not shutil.which(terminal.binary):
            print("%s: not installed, skipped" % terminal.name, flush=True)
            continue
        for freed in ([False, True] if terminal.freed else [False]):
            started = time.monotonic()
            results, shot = run_terminal(terminal, adq, shots, freed)
            failed = report_terminal(terminal, freed, results, time.monotonic() - started) or failed
            rows.append((terminal.label(freed), version, results))
            if shot and not freed:
                criterion_shots.append((terminal.name, shot))
    write_report(args.out, rows, write_montage(args.out, criterion_shots))
    return 1 if failed else 0


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--install", action="store_true")
    parser.add_argument("--light", action="store_true")
    parser.add_argument("--only")
    parser.add_argument("--out", default=os.path.join(ROOT, "docs"))
    parser.add_argument("--adq", help="the adq to run (default: a fresh build in build/matrix)")
    return parser.parse_args(argv)


def chosen_terminals(light, only):
    light_packages = listed("tools/terminal-matrix --light") if light else []
    chosen = [t for t in TERMINALS if not light or t.package in light_packages]
    if only:
        names = [n.strip().lower() for n in only.split(",")]
        chosen = [t for t in chosen if t.name.lower() in names or t.package in names]
    return chosen


def build_adq():
    build = os.path.join(ROOT, "build", "matrix")
    subprocess.run(["cmake", "-S", ROOT, "-B", build, "-DADQ_BUILD_TESTS=OFF"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "-j", str(os.cpu_count() or 2), "--target", "adq"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build, "adq")


def report_terminal(terminal, freed, results, seconds):
    """Prints one terminal's outcome; whether it failed."""
    bad = [c for c in CHECKS if not results.get(c, (False,))[0]]
    # As shipped, a menu-key terminal keeps F10 (and maybe Shift+F10) by
    # design; only those count as expected there.
    expected = {c for c in bad if results[c][1].startswith("kept")} if terminal.freed and not freed else set()
    print("%s: %s (%.0f s)" % (terminal.label(freed), "passed" if not bad else "failed: " + ", ".join(
        "%s (%s)" % (c, results[c][1]) for c in bad), seconds), flush=True)
    return bool(set(bad) - expected)


def install(terminals):
    packages = listed("tools/terminal-matrix") + [t.package for t in terminals]
    extra = {"gnome-terminal": ["dbus-user-session", "dconf-cli"], "xfce4-terminal": ["xfconf"]}
    for t in terminals:
        packages += extra.get(t.package, [])
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run([os.path.join(ROOT, "tools", "install-missing")] + sorted(set(packages)), check=True, env=env)
