#!/usr/bin/env bash
# Builds the installer and runs it on $DISPLAY, or on a virtual display when there is none, and saves a
# screenshot of its window to build/screenshots/installer.png. Does its own set-up first.
set -euo pipefail
. "$(dirname "$0")/env.sh"

"$VEXMORA_ROOT/scripts/bootstrap.sh"
. "$VEXMORA_ROOT/scripts/build.sh"
BUILD_TARGET=VexmoraSetup build_tree x86_64-w64-mingw32

export VEXMORA_EXE=$VEXMORA_BUILD/x86_64-w64-mingw32/installer/VexmoraSetup.exe
export VEXMORA_SHOT=$VEXMORA_BUILD/screenshots/installer.png
mkdir -p "$(dirname "$VEXMORA_SHOT")"
if [ -n "${DISPLAY:-}" ]; then
  "$VEXMORA_ROOT/scripts/run-on-display.sh" interactive
else
  xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$VEXMORA_ROOT/scripts/run-on-display.sh" unattended
fi
