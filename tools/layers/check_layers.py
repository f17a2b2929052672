#!/usr/bin/env python3
"""Checks that every source file under src/ includes only from the layers its own layer may use.

The allowed dependencies are read from the table under "## Layers" in docs/architecture.md (one row per
layer: the layer's folder under src/ and the layers it may include from directly; what those may use is
allowed too). An include must name its layer ("core/store/Context.h"); generated files (moc output, Wayland
protocol headers, D-Bus adaptors) are the only exceptions. Exits 1 and lists every violation, or prints a summary.
"""
import argparse
import pathlib
import re
import sys

GENERATED = re.compile(r"(\.moc$|^moc_|^ui_|-protocol\.h$|_adaptor\.h$)")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
TABLE_ROW = re.compile(r"^\|\s*`([^`]+)`\s*\|([^|]*)\|")


def read_table(doc):
    """Returns {layer: set of layers it names} from the dependency table of the architecture document."""
    text = doc.read_text(encoding="utf-8")
    start = text.find("| Layer")
    if start < 0:
        sys.exit(f"{doc}: no table of layers (a header row starting with '| Layer')")
    table = {}
    for line in text[start:].splitlines()[2:]:
        if not line.startswith("|"):
            break
        row = TABLE_ROW.match(line)
        if not row:
            sys.exit(f"{doc}: cannot read the table row: {line}")
        table[row.group(1).rstrip("/")] = set(re.findall(r"`([^`]+)`", row.group(2)))
    return table


def closure(table):
    allowed = {}

    def visit(layer, path):
        if layer in allowed:
            return allowed[layer]
        if layer in path:
            sys.exit("the layer table has a cycle: " + " -> ".join(path + [layer]))
        if layer not in table:
            sys.exit(f"the layer table names '{layer}', which has no row of its own")
        result = set()
        for used in table[layer]:
            result |= {used} | visit(used, path + [layer])
        allowed[layer] = result
        return result

    for layer in table:
        visit(layer, [])
    return allowed


def layer_of(relative, layers):
    """The longest layer folder that holds the path ('.' for files directly in src/)."""
    best = None
    for layer in layers:
        if layer == "." and "/" not in relative:
            return "."
        if relative.startswith(layer + "/") and (best is None or len(layer) > len(best)):
            best = layer
    return best


def check(src, table):
    allowed = closure(table)
    layers = list(table)
    problems = []
    files = sorted(p for p in src.rglob("*") if p.suffix in (".h", ".cpp"))
    for path in files:
        relative = path.relative_to(src).as_posix()
        own = layer_of(relative, layers)
        if own is None:
            problems.append(f"{relative}: its folder is not a layer of the table in docs/architecture.md")
            continue
        for included in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            if GENERATED.search(included.rsplit("/", 1)[-1]):
                continue
            target = layer_of(included, [l for l in layers if l != "."])
            if target is None or not (src / included).is_file():
                problems.append(f'{relative}: includes "{included}", which is not a path under src/ naming its layer')
            elif target != own and target not in allowed[own]:
                problems.append(f'{relative}: layer {own} may not include "{included}" (layer {target})')
    return files, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--src", type=pathlib.Path, required=True)
    parser.add_argument("--table", type=pathlib.Path, required=True, help="docs/architecture.md")
    args = parser.parse_args()
    files, problems = check(args.src, read_table(args.table))
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) break the layer rules")
        return 1
    print(f"{len(files)} files checked: every include keeps to the layer rules")
    return 0


if __name__ == "__main__":
    sys.exit(main())
