#!/usr/bin/env python3
"""Pack a folder into a reproducible ZIP archive.

    mkzip.py SRC_DIR OUT.zip    write the archive (atomically)
    mkzip.py --deps SRC_DIR     print the files it would pack, one per line

The same tree always gives the same bytes: entries sorted by archive path,
one entry per folder, fixed timestamps and attributes, no extra fields.
"""

import argparse
import os
import stat
import sys
import tempfile
import zipfile

FIXED_TIME = (1980, 1, 1, 0, 0, 0)
UNIX_HOST = 3
MSDOS_DIRECTORY = 0x10
FILE_ATTRIBUTES = (stat.S_IFREG | 0o644) << 16
DIR_ATTRIBUTES = ((stat.S_IFDIR | 0o755) << 16) | MSDOS_DIRECTORY


class PackError(Exception):
    pass


def collect(src_dir):
    """Return sorted (archive path, filesystem path) pairs; folders end in '/'."""
    if not os.path.isdir(src_dir):
        raise PackError(f"source folder not found: {src_dir}")
    entries = []

    def walk(folder, prefix):
        try:
            names = os.listdir(folder)
        except OSError as err:
            raise PackError(f"cannot list {folder}: {err.strerror}") from err
        for name in names:
            path = os.path.join(folder, name)
            arcname = prefix + name
            try:
                arcname.encode("utf-8")
            except UnicodeEncodeError as err:
                raise PackError(f"file name is not valid UTF-8: {path!r}") from err
            if os.path.isdir(path):
                if os.path.islink(path):
                    # Following links to folders could loop; the skin has no reason to use them.
                    raise PackError(f"symbolic link to a folder is not supported: {path}")
                entries.append((arcname + "/", path))
                walk(path, arcname + "/")
            elif os.path.isfile(path):
                entries.append((arcname, path))
            else:
                raise PackError(f"not a regular file or folder: {path}")

    walk(src_dir, "")
    entries.sort(key=lambda entry: entry[0].encode("utf-8"))
    return entries


def make_info(arcname):
    info = zipfile.ZipInfo(arcname, date_time=FIXED_TIME)
    info.create_system = UNIX_HOST
    is_dir = arcname.endswith("/")
    info.external_attr = DIR_ATTRIBUTES if is_dir else FILE_ATTRIBUTES
    return info


def write_archive(entries, out_path):
    with zipfile.ZipFile(out_path, "w") as archive:
        for arcname, path in entries:
            info = make_info(arcname)
            if arcname.endswith("/"):
                archive.writestr(info, b"", compress_type=zipfile.ZIP_STORED)
                continue
            try:
                with open(path, "rb") as source:
                    data = source.read()
            except OSError as err:
                raise PackError(f"cannot read {path}: {err.strerror}") from err
            if data:
                archive.writestr(info, data, compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)
            else:
                archive.writestr(info, data, compress_type=zipfile.ZIP_STORED)


def is_inside(path, folder):
    path = os.path.realpath(path)
    folder = os.path.realpath(folder)
    return os.path.commonpath([path, folder]) == folder


def pack(src_dir, out_path):
    # A previous output inside the source would be packed into the next one.
    if is_inside(out_path, src_dir):
        raise PackError(f"output {out_path} must not be inside the source folder {src_dir}")
    entries = collect(src_dir)
    out_dir = os.path.dirname(os.path.abspath(out_path))
    try:
        fd, temp_path = tempfile.mkstemp(prefix=".mkzip-", suffix=".tmp", dir=out_dir)
    except OSError as err:
        raise PackError(f"cannot create a file in {out_dir}: {err.strerror}") from err
    try:
        os.close(fd)
        write_archive(entries, temp_path)
        os.chmod(temp_path, 0o644)
        os.replace(temp_path, out_path)
    except OSError as err:
        os.unlink(temp_path)
        raise PackError(f"cannot write {out_path}: {err.strerror}") from err
    except BaseException:
        os.unlink(temp_path)
        raise


def main(argv=None):
    parser = argparse.ArgumentParser(description="Pack a folder into a reproducible ZIP archive.")
    parser.add_argument("--deps", action="store_true",
                        help="print the input files, one per line, and write nothing")
    parser.add_argument("src_dir", metavar="SRC_DIR")
    parser.add_argument("out", metavar="OUT.zip", nargs="?")
    args = parser.parse_args(argv)
    if not args.deps and args.out is None:
        parser.error("OUT.zip is required unless --deps is given")
    try:
        if args.deps:
            for arcname, path in collect(args.src_dir):
                if not arcname.endswith("/"):
                    print(os.path.abspath(path).replace(os.sep, "/"))
        else:
            pack(args.src_dir, args.out)
    except PackError as err:
        print(f"mkzip: error: {err}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
