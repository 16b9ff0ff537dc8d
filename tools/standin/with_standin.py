#!/usr/bin/env python3
"""Runs a command while a stand-in service runs, and stops the stand-in afterwards.

  with_standin.py [--cert-dir DIR] [--setup-dir DIR] [--scenario NAME] [--port P] -- COMMAND [ARGS...]

Starts standin.py, waits for its ready line (never for a fixed time), then runs COMMAND with two more
arguments for the program under test, which runs under Wine and reaches Unix paths through drive Z:
  --standin-ports=port=P,alt_port=A,...   the ports of the ready line
  --standin-log=Z:\\...\\posted.log         the stand-in's log of posted usage reports
  --standin-proxy-log=Z:\\...\\proxy.log    the targets its proxy tunnelled to, one a line
Exits with the command's exit code; 125 when the stand-in did not come up.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
READY_TIMEOUT = 120
READY_PREFIX = "standin ready "


def wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wait_ready(proc):
    """Returns the ports of the ready line, or None when the stand-in ends or takes too long."""
    found = {}

    def read():
        for line in proc.stdout:
            if line.startswith(READY_PREFIX):
                found.update(item.split("=") for item in line[len(READY_PREFIX):].split())
                return

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    reader.join(READY_TIMEOUT)
    return found or None


def stop(proc):
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert-dir")
    parser.add_argument("--setup-dir", action="append", default=[])
    parser.add_argument("--scenario")
    parser.add_argument("--port", help="main port (the port a test build of the installer talks to)")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command given")

    with tempfile.TemporaryDirectory(prefix="vexmora-standin-") as work:
        log = os.path.join(work, "posted.log")
        # --watch-parent: should this script be killed outright, the stand-in does not outlive it.
        proxy_log = os.path.join(work, "proxy.log")
        standin = [sys.executable, os.path.join(HERE, "standin.py"), "--log", log, "--proxy-log", proxy_log,
                   "--watch-parent"]
        for option in ("cert_dir", "scenario", "port"):
            if getattr(args, option):
                standin += ["--" + option.replace("_", "-"), getattr(args, option)]
        for setup_dir in args.setup_dir:
            standin += ["--setup-dir", setup_dir]
        proc = subprocess.Popen(standin, stdout=subprocess.PIPE, text=True)
        try:
            ports = wait_ready(proc)
            if not ports:
                sys.stderr.write("with_standin: the stand-in did not come up\n")
                return 125
            extra = ["--standin-ports=" + ",".join("%s=%s" % item for item in ports.items()),
                     "--standin-log=" + wine_path(log), "--standin-proxy-log=" + wine_path(proxy_log)]
            return subprocess.run(command + extra).returncode
        finally:
            stop(proc)


if __name__ == "__main__":
    sys.exit(main())
