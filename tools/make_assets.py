#!/usr/bin/env python3
"""Makes every generated asset of the game, in order; `make assets` runs this.

    python3 tools/make_assets.py            make everything into assets/
    python3 tools/make_assets.py --check    make everything from scratch in a temporary copy and
                                            compare it with assets/ (scripts/check-assets)
    python3 tools/make_assets.py --list     print every file the tools make

The steps run in the order of STEPS: pictures and sounds first, then the scenes and templates that
name them. No step reads another's output from disk (the interface writers ask the picture and
sound generators which names they make, tools/assetnames.py), so the result is the same bytes
whether assets/ was full, partly made or empty.

Every file under assets/ is either made by a step here or listed in HAND_MADE; --check fails on
anything else, as well as on a file whose bytes differ from what the tools make.
"""

import argparse
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import time

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(TOOLS)
ASSETS = os.path.join(ROOT, "assets")
sys.path.insert(0, TOOLS)

import catalogue  # noqa: E402

# (step, module): each module has outputs() (paths relative to assets/) and main(argv).
STEPS = [
    ("pictures", "make_sprites"),    # assets/sprites: interface pieces, level pictures, logos
    ("showcase", "make_showcase"),   # the showcase's badge picture and its scene
    ("sounds", "make_sounds"),       # assets/sounds: interface sounds and music loops
    ("models", "make_models"),       # assets/models: the low-poly model kit, its people's templates and contact sheet
    ("levels", "make_levels"),       # assets/scenes/<level>.json, one per catalogue entry
    ("menu", "make_menu"),           # assets/scenes/MainMenu.json
    ("interface", "make_ui"),        # assets/templates/*.json, assets/animations/countdown.json
    ("network", "make_net"),         # assets/templates/NetworkPlayer.json
]

# Folders that only the tools write: a file there that no step makes is stale and is removed.
GENERATED_ONLY = ["sprites", "sounds", "models"]

# Files under assets/ written by hand (relative to assets/).
HAND_MADE = [
    "README",
    "levels/catalogue.json",
    "scenes/Boot.json",
    "animations/door.json",
    "animations/sheriff.json",
    "animations/walk.json",
]


def module(name):
    return __import__(name)


def outputs():
    """Every file the steps make, relative to assets/, sorted."""
    files = []
    for _, name in STEPS:
        files += module(name).outputs()
    if len(set(files)) != len(files):
        dupes = sorted({f for f in files if files.count(f) > 1})
        raise SystemExit("make_assets: more than one step writes %s" % ", ".join(dupes))
    return sorted(files)


def check_catalogue():
    """The catalogue's pictures are drawn by the picture step (its scenes are checked by make_levels)."""
    from assetnames import sprite_names
    missing = [lv.picture for lv in catalogue.load() if lv.picture not in sprite_names()]
    if missing:
        raise SystemExit("make_assets: the catalogue names picture(s) no tool draws: %s" % ", ".join(missing))


def files_under(folder):
    """Every file below `folder`, relative to it, with '/' separators."""
    found = []
    for base, dirs, names in os.walk(folder):
        dirs[:] = [d for d in dirs if d != "__pycache__"]
        for n in names:
            found.append(os.path.relpath(os.path.join(base, n), folder).replace(os.sep, "/"))
    return sorted(found)


def make():
    check_catalogue()
    wanted = set(outputs())
    for step, name in STEPS:
        start = time.monotonic()
        module(name).main([])
        print("make_assets: %s (%s) %.1f s" % (step, name, time.monotonic() - start), flush=True)
    # a generator that forgot to write a file it declares
    unwritten = [f for f in sorted(wanted) if not os.path.isfile(os.path.join(ASSETS, f))]
    if unwritten:
        raise SystemExit("make_assets: declared but not written: %s" % ", ".join(unwritten))
    for f in files_under(ASSETS):
        if f in wanted or f in HAND_MADE:
            continue
        if f.split("/")[0] in GENERATED_ONLY:
            os.remove(os.path.join(ASSETS, f))
            print("make_assets: removed stale assets/%s (no tool makes it)" % f)
        else:
            print("make_assets: warning: assets/%s is neither made by a tool nor listed in HAND_MADE "
                  "(tools/make_assets.py)" % f)


def check():
    """Makes every asset from a clean copy (the tools and the hand-made files only) and compares."""
    start = time.monotonic()
    differing, stale, missing = [], [], []
    with tempfile.TemporaryDirectory(prefix="tovalinn-assets-") as tmp:
        shutil.copytree(TOOLS, os.path.join(tmp, "tools"), ignore=shutil.ignore_patterns("__pycache__"))
        for f in HAND_MADE:
            src = os.path.join(ASSETS, f)
            if os.path.exists(src):
                os.makedirs(os.path.dirname(os.path.join(tmp, "assets", f)), exist_ok=True)
                shutil.copy2(src, os.path.join(tmp, "assets", f))
        env = dict(os.environ, PYTHONDONTWRITEBYTECODE="1")
        run = subprocess.run([sys.executable, os.path.join(tmp, "tools", "make_assets.py")], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            sys.stdout.write(run.stdout)
            print("check-assets: FAILED: the asset tools stopped with exit code %d" % run.returncode)
            return 1
        made = set(files_under(os.path.join(tmp, "assets")))
        tree = set(files_under(ASSETS))
        absent = [f for f in HAND_MADE if f not in tree]
        for f in sorted(made | tree):
            if f not in tree:
                missing.append(f)
            elif f not in made:
                stale.append(f)
            elif not filecmp.cmp(os.path.join(ASSETS, f), os.path.join(tmp, "assets", f), shallow=False):
                differing.append(f)
    took = time.monotonic() - start
    if not (differing or stale or missing or absent):
        print("check-assets: all %d files under assets/ are what the tools make (%.0f s)" % (len(tree), took))
        return 0
    print("check-assets: FAILED: assets/ is not what the tools make (%.0f s)" % took)
    for title, files in (("differ from what the tools make", differing),
                         ("are made by no tool and not listed in HAND_MADE (tools/make_assets.py)", stale),
                         ("are made by the tools but missing from the tree", missing),
                         ("are listed in HAND_MADE but missing from the tree", absent)):
        if files:
            print("  %d file(s) %s:" % (len(files), title))
            for f in files:
                print("    assets/" + f)
    print("Run `make assets` and commit the result (or fix the tool that changed).")
    return 1


def main(argv):
    parser = argparse.ArgumentParser(description="Makes every generated asset of the game.")
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--check", action="store_true", help="compare a fresh run with assets/ and report")
    mode.add_argument("--list", action="store_true", help="print every file the tools make")
    args = parser.parse_args(argv)
    if args.list:
        for f in outputs():
            print("assets/" + f)
        return 0
    if args.check:
        return check()
    make()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
