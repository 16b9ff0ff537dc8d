#!/usr/bin/env bash
# Builds the installer and the sample setup program (x86_64 tree, which talks to the stand-in service on
# 127.0.0.1:$VEXMORA_STANDIN_PORT), then runs the installer against the stand-in and saves screenshots
# to $VEXMORA_SCREENSHOTS (default build/screenshots). With $DISPLAY set the installer is left to the
# user; without, it runs on a virtual display and scripts/run-on-display.sh walks through the wizard.
# Does its own set-up first.
set -euo pipefail
. "$(dirname "$0")/env.sh"

"$VEXMORA_ROOT/scripts/bootstrap.sh"
. "$VEXMORA_ROOT/scripts/build.sh"
BUILD_TARGET=VexmoraSetup build_tree x86_64-w64-mingw32
BUILD_TARGET=vexmora_online build_tree x86_64-w64-mingw32

export VEXMORA_EXE=$VEXMORA_BUILD/x86_64-w64-mingw32/installer/VexmoraSetup.exe
export VEXMORA_SETUP_DIR=$VEXMORA_BUILD/x86_64-w64-mingw32/tools/sample-setup
export VEXMORA_SCREENSHOTS=${VEXMORA_SCREENSHOTS:-$VEXMORA_BUILD/screenshots}
mkdir -p "$VEXMORA_SCREENSHOTS"
if [ -n "${DISPLAY:-}" ]; then
  exec "$VEXMORA_ROOT/scripts/run-on-display.sh" interactive
fi
exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$VEXMORA_ROOT/scripts/run-on-display.sh" unattended
