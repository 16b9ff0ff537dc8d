"""Checks of the skin package: entries, image sizes, file formats and the names the code relies on.

The package is built here the way the build does it (drawn images and skin/ merged, then packed).
When VEXMORA_SKIN_ZIP names the package the build made, that one must be byte-identical;
otherwise the package is built twice.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zipfile

import rgba_png

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
TOOLS = os.path.join(ROOT, "tools")
SKIN = os.path.join(ROOT, "skin")

PNG_SIZES = {
    "page_home.png": (650, 416), "page_install.png": (650, 416), "page_finished.png": (650, 416),
    "btn_close.png": (14, 56), "btn_startrun.png": (160, 160), "btn_alter.png": (74, 128),
    "common_choose.png": (14, 112), "pro_bk.png": (570, 10), "pro_loading.png": (570, 10),
    "btn_dlgclose.png": (14, 56), "btn_dlgyes.png": (96, 128), "btn_dlgno.png": (96, 128),
    "png_question.png": (48, 48), "btn_setup.png": (160, 160), "btn_Browser.png": (74, 128),
    "checkbox.png": (15, 120), "png_message.png": (48, 48), "page_home_chs.png": (600, 400),
}
WINDOWS = ["MainFrame.xml", "MsgWnd.xml", "msg.xml"]
LANGUAGES = ["Lang/ChineseSimplified/", "Lang/English/"]
LANG_FILES = ["MainFrame.lng", "MsgWnd.lng", "StringTable.lng"]
ENTRIES = (set(PNG_SIZES) | set(WINDOWS) | {"logo.ico", "Lang/"} | set(LANGUAGES)
           | {folder + name for folder in LANGUAGES for name in LANG_FILES})
CODE_NAMES = {
    "MainFrame.xml": ["page_home", "page_install", "page_finished", "page_fail", "btn_Close",
                      "btn_Install", "opt_User", "btn_User", "btn_Alter", "edit_Installdir",
                      "pro_Percent", "lb_Percent", "btn_Offline", "btn_Reinstall",
                      "btn_OfflinePatch", "btn_Run"],
    "MsgWnd.xml": ["btn_Close", "btn_confirm", "btn_cancel"],
}
# Image strips whose rows are the states normal, hot, pushed, disabled (and more).
STATE_STRIPS = {"btn_close.png": 14, "btn_startrun.png": 40, "btn_alter.png": 32,
                "common_choose.png": 14, "btn_dlgclose.png": 14, "btn_dlgyes.png": 32,
                "btn_dlgno.png": 32}


def build_package(work, name):
    """Draw, merge and pack as the build does; returns the archive path."""
    stage = os.path.join(work, name + "-stage")
    subprocess.run([sys.executable, os.path.join(TOOLS, "mkskin.py"), stage], check=True, timeout=120)
    shutil.copytree(SKIN, stage, dirs_exist_ok=True)
    out = os.path.join(work, name + ".zip")
    subprocess.run([sys.executable, os.path.join(TOOLS, "mkzip.py"), stage, out], check=True, timeout=60)
    return out


class SkinPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.path = build_package(cls.tmp.name, "first")
        with open(cls.path, "rb") as f:
            cls.data = f.read()
        cls.archive = zipfile.ZipFile(cls.path)

    @classmethod
    def tearDownClass(cls):
        cls.archive.close()
        cls.tmp.cleanup()

    def read(self, name):
        return self.archive.read(name)

    def test_builds_are_byte_identical(self):
        other = os.environ.get("VEXMORA_SKIN_ZIP")
        if not other:
            other = build_package(self.tmp.name, "second")
        with open(other, "rb") as f:
            self.assertEqual(f.read(), self.data, f"{other} differs from a fresh build (stale build?)")

    def test_entries_are_exactly_the_package_and_files_are_deflated(self):
        self.assertIsNone(self.archive.testzip())
        self.assertEqual({info.filename for info in self.archive.infolist()}, ENTRIES)
        for info in self.archive.infolist():
            if not info.is_dir():
                self.assertEqual(info.compress_type, zipfile.ZIP_DEFLATED, info.filename)

    def test_images_have_their_pixel_sizes(self):
        for name, size in PNG_SIZES.items():
            with self.subTest(name):
                data = self.read(name)
                self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
                self.assertEqual(struct.unpack_from(">II", data, 16), size)
        reserved, kind, count = struct.unpack_from("<HHH", self.read("logo.ico"))
        self.assertEqual((reserved, kind), (0, 1))
        self.assertGreater(count, 0)

    def test_pages_are_rounded_and_states_differ(self):
        for name in ("page_home.png", "page_install.png", "page_finished.png"):
            with self.subTest(name):
                width, height, rows = rgba_png.decode(self.read(name))
                self.assertEqual(rows[0][3], 0, "corner outside the radius is transparent")
                self.assertEqual(rows[height - 1][4 * width - 1], 0)
                self.assertEqual(rows[height // 2][4 * (width // 2) + 3], 255)
        for name, step in STATE_STRIPS.items():
            with self.subTest(name):
                _, height, rows = rgba_png.decode(self.read(name))
                states = [b"".join(rows[top:top + step]) for top in range(0, height, step)]
                self.assertEqual(len(set(states)), len(states))

    def test_text_files_have_their_encoding_line_ends_and_declarations(self):
        texts = [(name, "\r\n", True) for name in WINDOWS]
        texts += [(folder + name, "\n", name != "MainFrame.lng")
                  for folder in LANGUAGES for name in LANG_FILES]
        for name, line_end, declared in texts:
            with self.subTest(name):
                data = self.read(name)
                self.assertFalse(data.startswith(b"\xef\xbb\xbf"), "no byte-order mark")
                data.decode("utf-8")
                self.assertEqual(data.startswith(b"<?xml "), declared)
                if not declared:
                    self.assertTrue(data.startswith(b"<Language>"))
                lines = data.split(b"\n")
                self.assertEqual(lines[-1], b"", "ends with a line end")
                self.assertTrue(all(line.endswith(b"\r") == (line_end == "\r\n") for line in lines[:-1]))
                self.assertEqual(data.count(b"\r"), data.count(b"\r\n"))
                root = ET.fromstring(data)
                self.assertEqual(root.tag, "Language" if name.endswith(".lng") else "Window")

    def test_names_images_and_resource_ids_match(self):
        for name, names in CODE_NAMES.items():
            present = {e.get("name") for e in ET.fromstring(self.read(name)).iter()}
            for control in names:
                self.assertIn(control, present, f"{control} in {name}")
        descriptor = re.compile(r"file='([^']*)'(?: source='(\d+),(\d+),(\d+),(\d+)')?")
        for window in WINDOWS:
            text = self.read(window).decode("utf-8").replace("&quot;", '"')
            for image, *source in descriptor.findall(text):
                with self.subTest(window=window, image=image):
                    width, height = PNG_SIZES[image]
                    if source[0]:
                        left, top, right, bottom = map(int, source)
                        self.assertTrue(0 <= left < right <= width and 0 <= top < bottom <= height)
        for window in ("MainFrame", "MsgWnd"):
            used = {int(e.get("resourceid")) for e in ET.fromstring(self.read(window + ".xml")).iter()
                    if e.get("resourceid")}
            ids = [{int(t.get("id")) for t in ET.fromstring(self.read(folder + window + ".lng"))}
                   for folder in LANGUAGES]
            self.assertEqual(ids[0], ids[1], window)
            self.assertLessEqual(used, ids[0], window)
        for folder in LANGUAGES:
            strings = ET.fromstring(self.read(folder + "StringTable.lng")).findall("String")
            self.assertEqual([s.get("id") for s in strings], ["1"])


if __name__ == "__main__":
    unittest.main()
