#!/usr/bin/env python3
"""Checks that the sources keep to their layers; the build runs it and fails when they do not.

Each folder of src/ is a layer with a rank. A file may include headers of its own folder and
of folders ranked below it, never above or beside it; the game never includes a backend, and
the heavy libraries stay where they belong (SDL and GL in the SDL backend, Bullet in the
physics, SQLite in the store, JSON in the scene reader). No files and no folders may include
each other in a loop.

    tools/check_layers.py [SRC_DIR] [--stamp FILE]
"""

import argparse
import pathlib
import re
import sys

# Folder -> rank. Same rank means independent neighbours that may not include each other.
ENGINE = [
    "engine/store",
    "engine/core",
    "engine/scene",
    "engine/physics",
    "engine/render",
    "engine/audio",
    "engine/ui",
    "engine/anim",
    "engine/app",
    "engine",
]
RANKS = {folder: rank for rank, folder in enumerate(ENGINE)}
RANKS.update({
    "platform/headless": 20,
    "platform/sdl": 20,
    "platform/web": 21,  # the browser backend builds on the SDL one
    "state": 30,
    "script": 31,
    "devtools": 32,
    "demo": 32,
    "props": 32,
    "ads": 33,
    "parking": 34,
    "passenger": 34,
    "frontend": 34,
    "": 40,  # main.cpp and the registries that put the game together
})
BACKENDS = {"platform/headless", "platform/sdl", "platform/web"}

# System headers that only some folders may include: (pattern, folders allowed).
LIBRARIES = [
    (re.compile(r"<(SDL2?/|SDL[_.a-z]*\.h|GLES|EGL|GL/|KHR/)"), {"platform/sdl"}),
    (re.compile(r"<stb_"), {"platform/sdl", "platform/web"}),
    (re.compile(r"<emscripten"), {"platform/web"}),
    (re.compile(r"<(btBullet|BulletDynamics/|BulletCollision/|LinearMath/)"), {"engine/physics"}),
    (re.compile(r"<sqlite3\.h>"), {"engine/store"}),
    (re.compile(r"<nlohmann/"), {"engine/scene"}),
]

# Files that know each other by design and so form one unit: the engine's kernel (the engine
# context owns the scene graph of objects, objects own components, components reach the
# engine), and a domain's components with the system that runs them.
ONE_UNIT = [
    {"engine/core/bindings", "engine/core/component", "engine/core/component_registry",
     "engine/core/engine", "engine/core/object", "engine/core/object_inl",
     "engine/core/scene_def", "engine/core/scene_graph", "engine/core/scene_source",
     "engine/core/scheduler"},
    {"engine/ui/ui", "engine/ui/ui_system"},
    {"engine/physics/physics", "engine/physics/physics_bullet"},
]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"][^>"]+[>"])', re.M)


def folder_of(rel: pathlib.PurePosixPath) -> str:
    parts = rel.parent.as_posix()
    return "" if parts == "." else parts


def layer_of(folder: str) -> str:
    """The ranked folder that holds `folder` (engine/core/x -> engine/core)."""
    while folder not in RANKS:
        folder = folder.rpartition("/")[0]
    return folder


def may_include(src: str, dst: str) -> bool:
    if src == dst:
        return True
    if dst in BACKENDS:
        return src == ""  # only the executable picks a backend
    if src in BACKENDS and RANKS[dst] >= RANKS["state"]:
        return False  # the backends serve the engine, not the game
    return RANKS[dst] < RANKS[src]


def strongly_connected(graph):
    """Tarjan's algorithm; yields each component of more than one node."""
    index, low, stack, on_stack, out = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                out.append(sorted(comp))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return out


def check(src_dir: pathlib.Path):
    errors = []
    files = sorted(p for p in src_dir.rglob("*") if p.suffix in (".h", ".cpp"))
    units = {}  # "engine/core/object" -> set of units it includes
    folders = {}
    for path in files:
        rel = pathlib.PurePosixPath(path.relative_to(src_dir).as_posix())
        folder = layer_of(folder_of(rel))
        unit = rel.with_suffix("").as_posix()
        units.setdefault(unit, set())
        folders.setdefault(folder, set())
        text = path.read_text(encoding="utf-8")
        for line_no, match in enumerate(INCLUDE.finditer(text), 1):
            target = match.group(1)
            where = f"src/{rel}"
            if target.startswith("<"):
                for pattern, allowed in LIBRARIES:
                    if pattern.match(target) and folder not in allowed:
                        errors.append(f"{where}: includes {target}, which only "
                                      f"{', '.join(sorted(allowed))} may include")
                continue
            header = pathlib.PurePosixPath(target.strip('"'))
            if not (src_dir / header).exists():
                continue  # a header of a test or of a library
            dst = layer_of(folder_of(header))
            if not may_include(folder, dst):
                errors.append(f"{where}: includes \"{header}\" of {dst or 'the top'}, "
                              f"which {folder or 'the top'} may not depend on")
            dst_unit = header.with_suffix("").as_posix()
            if dst_unit != unit:
                units[unit].add(dst_unit)
            if dst != folder:
                folders[folder].add(dst)
    for loop in strongly_connected(units):
        if any(set(loop) <= unit for unit in ONE_UNIT):
            continue
        errors.append("files include each other in a loop: " + " -> ".join(loop))
    for loop in strongly_connected(folders):
        errors.append("folders depend on each other in a loop: " + " -> ".join(loop))
    return errors


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("src", nargs="?", default=pathlib.Path(__file__).parent.parent / "src",
                        type=pathlib.Path)
    parser.add_argument("--stamp", type=pathlib.Path, help="file to touch when all is well")
    args = parser.parse_args()
    errors = check(args.src)
    for e in errors:
        print(f"layer check: {e}", file=sys.stderr)
    if errors:
        return 1
    if args.stamp:
        args.stamp.write_text("ok\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
