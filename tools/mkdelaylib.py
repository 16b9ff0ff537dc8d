#!/usr/bin/env python3
"""Makes a delay-load import library from an ordinary MinGW import library.

A program linked against the result loads the library at the first call into it instead of at start,
so the program can restrict where libraries are searched for before any of them is loaded. Members of
the import library that are not import stubs (constants some headers refer to) are carried over.

    mkdelaylib.py --nm NM --ar AR --dlltool DLLTOOL --machine MACHINE --dll NAME.dll IMPORT_LIB OUTPUT_LIB
"""
import argparse
import collections
import os
import subprocess
import sys
import tempfile


def exported_names(nm, import_lib, decorated):
    """The names the import library offers, with their stdcall suffix where it has one."""
    out = subprocess.run([nm, import_lib], check=True, capture_output=True, text=True).stdout
    prefix = "__imp__" if decorated else "__imp_"
    names = set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] == "I" and parts[2].startswith(prefix):
            names.add(parts[2][len(prefix):])
    return sorted(names)


def plain_members(nm, import_lib):
    """Members that import nothing: no import symbol and no import section."""
    out = subprocess.run([nm, "-A", import_lib], check=True, capture_output=True, text=True).stdout
    symbols = collections.defaultdict(list)
    for line in out.splitlines():
        member, _, rest = line.partition(".o:")
        symbols[member.split(":")[-1] + ".o"].append(rest.split()[-1] if rest.split() else "")
    return sorted(member for member, names in symbols.items()
                  if not any(name.startswith(("__imp_", ".idata$")) or "_head_" in name or name.endswith("_iname")
                             for name in names))


def carry_over(ar, nm, import_lib, output):
    members = plain_members(nm, import_lib)
    if not members:
        return
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run([ar, "x", os.path.abspath(import_lib)] + members, check=True, cwd=scratch)
        subprocess.run([ar, "rs", os.path.abspath(output)] + members, check=True, cwd=scratch)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--nm", required=True)
    parser.add_argument("--ar", required=True)
    parser.add_argument("--dlltool", required=True)
    parser.add_argument("--machine", required=True, help="i386 or i386:x86-64")
    parser.add_argument("--dll", required=True)
    parser.add_argument("import_lib")
    parser.add_argument("output")
    args = parser.parse_args()

    decorated = args.machine == "i386"
    names = exported_names(args.nm, args.import_lib, decorated)
    if not names:
        sys.exit("mkdelaylib: %s offers no functions" % args.import_lib)
    # dlltool names the library's members after the output path as given; run beside the output with its
    # bare name, so the members (and with them the order of the program's import sections) do not depend
    # on where the tree was checked out, and two checkouts link the same bytes.
    folder, name = os.path.split(os.path.abspath(args.output))
    def_file = name + ".def"
    with open(os.path.join(folder, def_file), "w") as out:
        out.write("LIBRARY %s\nEXPORTS\n" % args.dll)
        out.writelines("    %s\n" % name for name in names)
    command = [args.dlltool, "--machine", args.machine, "--dllname", args.dll, "--input-def", def_file,
               "--output-delaylib", name, "--temp-prefix", os.path.splitext(name)[0]]
    if decorated:
        command.append("--kill-at")  # import by the plain name, keep the decorated symbol
    subprocess.run(command, check=True, cwd=folder)
    os.remove(os.path.join(folder, def_file))
    carry_over(args.ar, args.nm, args.import_lib, args.output)


if __name__ == "__main__":
    main()
