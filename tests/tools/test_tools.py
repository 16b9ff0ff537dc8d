"""Checks of the build-time tools: reproducible skin ZIP and application icon."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
MKZIP = os.path.join(TOOLS, "mkzip.py")
MKICON = os.path.join(TOOLS, "mkicon.py")
ICON_SIZES = [128, 64, 48, 32, 24, 16]


def run_tool(*args):
    return subprocess.run([sys.executable, *args], capture_output=True, text=True, timeout=60)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class MkzipTest(unittest.TestCase):
    FILES = {
        "MainFrame.xml": b"<Window size=\"600,400\"/>\n" * 20,
        "lang/en/MainFrame.xml": b"<Language/>\n",
        "lang/zh/MainFrame.xml": "<Language>\u5b89\u88c5</Language>\n".encode("utf-8"),
        "images/btn_close.png": bytes(range(256)) * 4,
        "empty.txt": b"",
    }
    FOLDERS = ["images/", "lang/", "lang/en/", "lang/zh/", "unused/"]

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.src = os.path.join(self.tmp.name, "skin")
        # Created in an order unlike the sorted one, so sorting is really exercised.
        os.makedirs(os.path.join(self.src, "unused"))
        for name in reversed(sorted(self.FILES)):
            path = os.path.join(self.src, *name.split("/"))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(self.FILES[name])

    def tearDown(self):
        self.tmp.cleanup()

    def pack(self, name="skin.zip"):
        out = os.path.join(self.tmp.name, name)
        result = run_tool(MKZIP, self.src, out)
        self.assertEqual(result.returncode, 0, result.stderr)
        return out

    def test_same_tree_gives_identical_bytes(self):
        first = read_bytes(self.pack("a.zip"))
        # A newer mtime and another umask must not leak into the archive.
        os.utime(os.path.join(self.src, "MainFrame.xml"), (2_000_000_000, 2_000_000_000))
        os.chmod(os.path.join(self.src, "empty.txt"), 0o600)
        second = read_bytes(self.pack("b.zip"))
        self.assertEqual(first, second)

    def test_entries_sorted_with_folders_methods_and_fixed_metadata(self):
        with zipfile.ZipFile(self.pack()) as archive:
            infos = archive.infolist()
            self.assertIsNone(archive.testzip())
            self.assertEqual(archive.comment, b"")
        names = [info.filename for info in infos]
        self.assertEqual(names, sorted(list(self.FILES) + self.FOLDERS))
        for info in infos:
            with self.subTest(entry=info.filename):
                self.assertEqual(info.date_time, (1980, 1, 1, 0, 0, 0))
                self.assertEqual(info.extra, b"")
                if info.filename.endswith("/"):
                    self.assertEqual(info.compress_type, zipfile.ZIP_STORED)
                    self.assertEqual(info.file_size, 0)
                    self.assertTrue(info.external_attr & 0x10)
                    self.assertEqual((info.external_attr >> 16) & 0o777, 0o755)
                elif info.file_size == 0:
                    self.assertIn(info.compress_type, (zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED))
                else:
                    self.assertEqual(info.compress_type, zipfile.ZIP_DEFLATED)
                    self.assertEqual((info.external_attr >> 16) & 0o777, 0o644)

    def test_contents_read_back(self):
        with zipfile.ZipFile(self.pack()) as archive:
            for name, data in self.FILES.items():
                with self.subTest(entry=name):
                    self.assertEqual(archive.read(name), data)

    def test_deps_lists_input_files(self):
        result = run_tool(MKZIP, "--deps", self.src)
        self.assertEqual(result.returncode, 0, result.stderr)
        listed = [os.path.relpath(line, self.src).replace(os.sep, "/")
                  for line in result.stdout.splitlines()]
        self.assertEqual(listed, sorted(self.FILES))

    def test_errors_exit_nonzero_and_leave_no_output(self):
        cases = [
            ("missing source", [os.path.join(self.tmp.name, "nope"), os.path.join(self.tmp.name, "o.zip")]),
            ("output inside source", [self.src, os.path.join(self.src, "o.zip")]),
            ("missing output folder", [self.src, os.path.join(self.tmp.name, "no", "o.zip")]),
        ]
        for label, args in cases:
            with self.subTest(label):
                result = run_tool(MKZIP, *args)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("mkzip: error:", result.stderr)
                self.assertFalse(os.path.exists(args[1]))
        leftovers = [n for n in os.listdir(self.tmp.name) if n.endswith(".tmp")]
        self.assertEqual(leftovers, [])


class MkiconTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.icon = os.path.join(cls.tmp.name, "app.ico")
        result = run_tool(MKICON, cls.icon)
        if result.returncode != 0:
            raise AssertionError(result.stderr)
        cls.data = read_bytes(cls.icon)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def entries(self):
        reserved, kind, count = struct.unpack_from("<HHH", self.data, 0)
        self.assertEqual((reserved, kind), (0, 1))
        return [struct.unpack_from("<BBBBHHII", self.data, 6 + 16 * i) for i in range(count)]

    def pixels(self, size, length, offset):
        """Decode one BMP entry into bottom-up rows of (b, g, r, a)."""
        header = struct.unpack_from("<IiiHHIIiiII", self.data, offset)
        self.assertEqual(header[:6], (40, size, 2 * size, 1, 32, 0))
        mask_stride = ((size + 31) // 32) * 4
        self.assertEqual(length, 40 + size * size * 4 + size * mask_stride)
        start = offset + 40
        return [[tuple(self.data[start + 4 * (y * size + x):start + 4 * (y * size + x) + 4])
                 for x in range(size)] for y in range(size)]

    def test_directory_lists_six_32_bit_sizes(self):
        entries = self.entries()
        self.assertEqual([e[0] for e in entries], ICON_SIZES)
        self.assertEqual([e[1] for e in entries], ICON_SIZES)
        end = 6 + 16 * len(entries)
        for width, _, colours, reserved, planes, bits, length, offset in entries:
            with self.subTest(size=width):
                self.assertEqual((colours, reserved, planes, bits), (0, 0, 1, 32))
                self.assertEqual(offset, end)
                end = offset + length
        self.assertEqual(end, len(self.data))

    def test_images_have_transparent_corners_and_opaque_centres(self):
        for size, _, _, _, _, _, length, offset in self.entries():
            with self.subTest(size=size):
                rows = self.pixels(size, length, offset)
                corners = [rows[0][0], rows[0][-1], rows[-1][0], rows[-1][-1]]
                self.assertTrue(all(px[3] == 0 for px in corners), corners)
                middle = size // 2
                centre = [rows[y][x] for y in range(middle - 2, middle + 2)
                          for x in range(middle - 2, middle + 2)]
                self.assertTrue(all(px[3] == 255 for px in centre))
                opaque = {px[:3] for row in rows for px in row if px[3] == 255}
                self.assertGreater(len(opaque), 4, "expected a gradient and a glyph, not a flat fill")

    def test_two_runs_give_identical_bytes(self):
        again = os.path.join(self.tmp.name, "again.ico")
        result = run_tool(MKICON, again)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(read_bytes(again), self.data)


if __name__ == "__main__":
    unittest.main()
