"""Checks of the skin preview tool: renders fixture windows under Wine and reads the PNG files back.

Environment: SKINPREVIEW_EXE (the tool), WINE (the loader), SKIN_ZIP (the installer's skin package);
the Wine prefix and display come from the test environment.
"""

import concurrent.futures
import os
import subprocess
import tempfile
import unittest
import zipfile

import rgba_png

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "data", "preview")
EXE = os.environ.get("SKINPREVIEW_EXE", "")
WINE = os.environ.get("WINE", "")
SKIN_ZIP = os.environ.get("SKIN_ZIP", "")

RED, GREEN, BLUE, WHITE = (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255)


def windows_path(path):
    """The Unix path as Wine's Z: drive shows it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Png:
    """An 8-bit RGBA PNG file decoded with the standard library."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.width, self.height, self.rows = rgba_png.decode(f.read())

    def pixel(self, x, y):
        return tuple(self.rows[y][x * 4:x * 4 + 4])

    def ink_columns(self, top, bottom):
        """Columns of the rows [top, bottom) holding a dark pixel (text on a light ground)."""
        return [x for x in range(self.width)
                if any(max(self.pixel(x, y)[:3]) < 128 for y in range(top, bottom))]


class PreviewRun(unittest.TestCase):
    def setUp(self):
        if not (EXE and WINE):
            self.skipTest("SKINPREVIEW_EXE and WINE are not set")
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def run_tool(self, skin, window, *options, out="out.png"):
        """Runs the tool; (exit code, stderr, output path)."""
        out_path = os.path.join(self.tmp.name, out)
        args = [WINE, EXE, windows_path(skin), window, windows_path(out_path), *options]
        proc = subprocess.run(args, capture_output=True, timeout=120)
        return proc.returncode, proc.stderr.decode("utf-8", "replace"), out_path

    def render(self, skin, window, *options, out="out.png"):
        code, err, path = self.run_tool(skin, window, *options, out=out)
        self.assertEqual(code, 0, err)
        self.assertEqual(err, "")
        return Png(path)


class FixtureTest(PreviewRun):
    def test_solid_colours_and_transparent_area(self):
        png = self.render(FIXTURE, "Preview.xml")
        self.assertEqual((png.width, png.height), (120, 80))
        cases = [
            ((20, 20), RED),             # box_red
            ((80, 20), GREEN),           # page_a, shown
            ((115, 60), WHITE),          # the label's ground, right of its text
            ((5, 5), (0, 0, 0, 0)),      # nothing paints there: transparent in the layered window
            ((55, 45), (0, 0, 0, 0)),
        ]
        for (x, y), expected in cases:
            with self.subTest(x=x, y=y):
                self.assertEqual(png.pixel(x, y), expected)

    def test_show_and_hide_switch_pages(self):
        png = self.render(FIXTURE, "Preview.xml", "--hide", "page_a", "--show", "page_b")
        self.assertEqual(png.pixel(80, 20), BLUE)
        self.assertEqual(png.pixel(20, 20), RED)
        # The later switch wins.
        png = self.render(FIXTURE, "Preview.xml", "--show", "page_b", "--hide", "page_b")
        self.assertEqual(png.pixel(80, 20), GREEN)

    def test_language_changes_the_label_text(self):
        short = self.render(FIXTURE, "Preview.xml", "--lang", "Lang\\English", out="en.png")
        long = self.render(FIXTURE, "Preview.xml", "--lang", "Lang\\Long", out="long.png")
        short_ink, long_ink = short.ink_columns(50, 80), long.ink_columns(50, 80)
        self.assertTrue(short_ink, "the short text drew nothing")
        self.assertGreater(max(long_ink) - min(long_ink), 2 * (max(short_ink) - min(short_ink)))

    def test_dpi_scales_the_picture(self):
        for dpi, size in [("96", (120, 80)), ("144", (180, 120)), ("192", (240, 160))]:
            with self.subTest(dpi=dpi):
                png = self.render(FIXTURE, "Preview.xml", "--dpi", dpi, out=f"dpi{dpi}.png")
                self.assertEqual((png.width, png.height), size)
                scale = int(dpi) / 96
                self.assertEqual(png.pixel(int(20 * scale), int(20 * scale)), RED)
                self.assertEqual(png.pixel(int(45 * scale), int(38 * scale)), RED)
                self.assertEqual(png.pixel(int(52 * scale), int(20 * scale)), (0, 0, 0, 0))

    def test_zip_archive_renders_like_the_folder(self):
        archive = os.path.join(self.tmp.name, "skin.zip")
        with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
            for folder, _, files in os.walk(FIXTURE):
                for name in files:
                    path = os.path.join(folder, name)
                    z.write(path, os.path.relpath(path, FIXTURE).replace(os.sep, "/"))
        from_folder = self.render(FIXTURE, "Preview.xml", "--lang", "Lang\\Long", out="folder.png")
        from_zip = self.render(archive, "Preview.xml", "--lang", "Lang\\Long", out="zip.png")
        self.assertEqual(from_folder.rows, from_zip.rows)


class FailureTest(PreviewRun):
    def test_failures_give_one_line_and_an_exit_code(self):
        missing_dir = os.path.join(self.tmp.name, "no-such-folder")
        not_a_zip = os.path.join(FIXTURE, "Preview.xml")
        cases = [
            # (skin, window, options, output, exit code, words of the message)
            (missing_dir, "Preview.xml", [], "out.png", 1, "does not exist"),
            (not_a_zip, "Preview.xml", [], "out.png", 1, "ZIP"),
            (FIXTURE, "Missing.xml", [], "out.png", 1, "Missing.xml"),
            (FIXTURE, "Broken.xml", [], "out.png", 1, "Broken.xml"),
            (FIXTURE, "Unknown.xml", [], "out.png", 1, "Gizmo"),
            (FIXTURE, "Preview.xml", ["--show", "page_c"], "out.png", 1, "page_c"),
            (FIXTURE, "Preview.xml", ["--lang", "Lang\\Klingon"], "out.png", 1, "Klingon"),
            (FIXTURE, "Preview.xml", [], "no-such-folder/out.png", 1, "cannot write"),
            (FIXTURE, "Preview.xml", ["--dpi", "500"], "out.png", 2, "--dpi"),
            (FIXTURE, "Preview.xml", ["--dpi"], "out.png", 2, "--dpi"),
            (FIXTURE, "Preview.xml", ["--zoom", "2"], "out.png", 2, "--zoom"),
        ]
        # Each run starts a Wine process; they are independent, so they run side by side.
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            runs = list(pool.map(lambda c: self.run_tool(c[0], c[1], *c[2], out=c[3]), cases))
        for (skin, window, options, out, code, words), (got_code, err, path) in zip(cases, runs):
            with self.subTest(skin=os.path.basename(skin), window=window, options=options, out=out):
                self.assertEqual(got_code, code, err)
                self.assertIn(words, err)
                self.assertTrue(err.startswith("skinpreview: "), err)
                self.assertFalse(os.path.exists(path))
                if code == 1:
                    self.assertEqual(err.count("\n"), 1, err)


class InstallerSkinTest(PreviewRun):
    def test_main_frame_in_english(self):
        if not SKIN_ZIP:
            self.skipTest("SKIN_ZIP is not set")
        home = self.render(SKIN_ZIP, "MainFrame.xml", "--lang", "Lang\\English", out="home.png")
        self.assertEqual((home.width, home.height), (650, 416))
        colours = {home.pixel(x, y) for x in range(0, 650, 13) for y in range(0, 416, 13)}
        self.assertGreater(len(colours), 5)
        install = self.render(SKIN_ZIP, "MainFrame.xml", "--lang", "Lang\\English", "--hide", "page_home",
                              "--show", "page_install", out="install.png")
        self.assertNotEqual(home.rows, install.rows)


if __name__ == "__main__":
    unittest.main()
