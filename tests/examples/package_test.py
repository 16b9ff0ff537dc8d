#!/usr/bin/env python3
"""The SkinUI package as another project uses it.

Installs the build tree into a temporary prefix, checks what the prefix holds, and builds
examples/hello there as a separate CMake project with the same MinGW-w64 toolchain, finding the
library only through find_package(SkinUI CONFIG). Without the package the same configuration must
fail, so a pass cannot come from the source tree. Environment: CMAKE_COMMAND, BUILD_DIR, SOURCE_DIR,
TOOLCHAIN_FILE.
"""

import json
import os
import subprocess
import sys
import tempfile

LAYERS = ["base", "skin", "render", "control", "manager", "builder", "window"]


def run(args, **kwargs):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)


def configure(cmake, source, build, toolchain, extra):
    return run([cmake, "-S", source, "-B", build, "-G", "Ninja", f"-DCMAKE_TOOLCHAIN_FILE={toolchain}",
                "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON", "-DCMAKE_BUILD_TYPE=Release"] + extra)


def main():
    cmake = os.environ["CMAKE_COMMAND"]
    build_dir = os.environ["BUILD_DIR"]
    source_dir = os.environ["SOURCE_DIR"]
    toolchain = os.environ["TOOLCHAIN_FILE"]
    failures = []
    with tempfile.TemporaryDirectory(prefix="skinui-package-") as tmp:
        prefix = os.path.join(tmp, "prefix")
        result = run([cmake, "--install", build_dir, "--prefix", prefix])
        if result.returncode != 0:
            print(result.stdout)
            return 1

        expected = [os.path.join("lib", "libskinui.a"), os.path.join("lib", "libskinui-pugixml.a")]
        expected += [os.path.join("lib", "cmake", "SkinUI", name) for name in
                     ("SkinUIConfig.cmake", "SkinUIConfigVersion.cmake", "SkinUITargets.cmake")]
        expected += [os.path.join("include", "SkinUI", "window", "UIFrameWnd.h"),
                     os.path.join("include", "SkinUI", "base", "Handles.h")]
        for path in expected:
            if not os.path.isfile(os.path.join(prefix, path)):
                failures.append(f"missing from the prefix: {path}")
        for layer in LAYERS:
            folder = os.path.join(prefix, "include", "SkinUI", layer)
            headers = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
            sources = sorted(n for n in os.listdir(os.path.join(source_dir, "uilib", layer)) if n.endswith(".h"))
            if headers != sources:
                failures.append(f"headers of {layer}: installed {headers}, in the sources {sources}")
        print(f"prefix: {sum(len(f) for _, _, f in os.walk(prefix))} files")

        example = os.path.join(source_dir, "examples", "hello")
        # Positive control: without the package the example must not configure.
        bare = configure(cmake, example, os.path.join(tmp, "bare"), toolchain, [])
        if bare.returncode == 0 or "SkinUI" not in bare.stdout:
            failures.append("the example configured without the package:\n" + bare.stdout)

        hello_build = os.path.join(tmp, "hello")
        config_dir = os.path.join(prefix, "lib", "cmake", "SkinUI")
        result = configure(cmake, example, hello_build, toolchain, [f"-DSkinUI_DIR={config_dir}"])
        if result.returncode == 0:
            result = run([cmake, "--build", hello_build])
        if result.returncode != 0:
            failures.append("building the example against the package failed:\n" + result.stdout)
        else:
            exe = os.path.join(hello_build, "hello.exe")
            with open(exe, "rb") as f:
                if f.read(2) != b"MZ":
                    failures.append(f"{exe} is no Windows program")
            with open(os.path.join(hello_build, "compile_commands.json"), encoding="utf-8") as f:
                commands = " ".join(entry["command"] for entry in json.load(f))
            if os.path.join(prefix, "include", "SkinUI") not in commands:
                failures.append("the example was not compiled with the package's headers")
            for foreign in (os.path.join(source_dir, "uilib"), os.path.abspath(build_dir)):
                if foreign in commands:
                    failures.append(f"the example's compilation reaches into {foreign}")
    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print("the example builds against the installed package alone")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
