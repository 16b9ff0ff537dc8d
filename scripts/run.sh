#!/usr/bin/env bash
# Builds the installer and the sample setup program (x86_64 tree, which talks to the stand-in service on
# 127.0.0.1:$VEXMORA_STANDIN_PORT), then runs the installer against the stand-in and saves screenshots
# to $VEXMORA_SCREENSHOTS (default build/screenshots). With $DISPLAY set the installer is left to the
# user; without, it runs on a virtual display of its own and scripts/run-on-display.sh walks through the
# wizard. Does its own set-up first.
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

xvfb_pid="" runner_pid="" xvfb_dir=""
stop_all() {
  local rc=$?
  trap - EXIT INT TERM
  # The runner stops the installer, the Wine server and the stand-in on its way out.
  if [ -n "$runner_pid" ] && kill -0 "$runner_pid" 2>/dev/null; then
    kill "$runner_pid" 2>/dev/null || true
    timeout 30 tail --pid="$runner_pid" -f /dev/null || kill -9 "$runner_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    timeout 10 tail --pid="$xvfb_pid" -f /dev/null || kill -9 "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  [ -z "$xvfb_dir" ] || rm -rf "$xvfb_dir"
  exit "$rc"
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A virtual display on a free display number, which the server reports itself.
start_xvfb() {
  xvfb_dir=$(mktemp -d "${TMPDIR:-/tmp}/vexmora-xvfb.XXXXXX")
  Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$xvfb_dir/display" 2>"$xvfb_dir/log" &
  xvfb_pid=$!
  local tries
  for tries in $(seq 1 100); do
    [ -s "$xvfb_dir/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { log "the virtual display did not start: $(tail -n 1 "$xvfb_dir/log")"; exit 1; }
    sleep 0.1
  done
  [ -s "$xvfb_dir/display" ] || { log "the virtual display did not start within $((tries / 10))s"; exit 1; }
  local number
  number=$(head -n 1 "$xvfb_dir/display")
  export DISPLAY=:$number
}

mode=interactive
if [ -z "${DISPLAY:-}" ]; then
  mode=unattended
  start_xvfb
fi
# In the background, so that a signal reaches this script's trap at once.
"$VEXMORA_ROOT/scripts/run-on-display.sh" "$mode" &
runner_pid=$!
rc=0
wait "$runner_pid" || rc=$?
runner_pid=""
exit "$rc"
