#!/usr/bin/env python3
"""Compares docs/skin-format.md with what skindoc writes now, or writes it anew.

    check.py [--write] BUILD_TREE

BUILD_TREE is the x86_64 build tree (tools/skindoc/skindoc.exe inside it). The program runs under Wine
(WINE, default /usr/lib/wine/wine64); the prefix comes from the environment. Exit 0 when the file is current (or was
written), 1 when it differs, with the first differing lines shown.
"""

import argparse
import difflib
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
REFERENCE = os.path.join(ROOT, "docs", "skin-format.md")


def windows_path(path):
    """The Unix path as Wine's Z: drive shows it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def generate(build_tree):
    exe = os.path.join(build_tree, "tools", "skindoc", "skindoc.exe")
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "skin-format.md")
        wine = os.environ.get("WINE") or "/usr/lib/wine/wine64"
        subprocess.run([wine, exe, windows_path(out)], check=True, timeout=120)
        with open(out, "rb") as f:
            return f.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--write", action="store_true", help="write docs/skin-format.md instead of comparing")
    parser.add_argument("build_tree")
    args = parser.parse_args()
    generated = generate(args.build_tree)
    # A reference without its sections would compare equal to an equally broken file.
    for heading in (b"## Skin package", b"### Window", b"## Value kinds", b"### Button", b"### RichEdit"):
        if heading not in generated:
            print("skindoc wrote no section %s" % heading.decode(), file=sys.stderr)
            return 1
    if args.write:
        with open(REFERENCE, "wb") as f:
            f.write(generated)
        print("wrote %s" % REFERENCE)
        return 0
    with open(REFERENCE, "rb") as f:
        committed = f.read()
    if committed == generated:
        print("docs/skin-format.md is current (%d bytes)" % len(committed))
        return 0
    diff = difflib.unified_diff(committed.decode("utf-8").splitlines(), generated.decode("utf-8").splitlines(),
                                "docs/skin-format.md", "skindoc", lineterm="")
    for line in list(diff)[:60]:
        print(line)
    print("docs/skin-format.md differs from the attribute tables; run tools/skindoc/check.py --write %s"
          % args.build_tree, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
