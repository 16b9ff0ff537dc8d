#!/usr/bin/env bash
# Builds everything for i686 (the shipping target) and x86_64, then runs the tests under Wine inside
# one virtual display. Does its own set-up first (scripts/bootstrap.sh).
#   scripts/test.sh                 everything
#   scripts/test.sh -R core_types   only the CTest entries matching a pattern (extra arguments go to ctest)
# After CTest's own summary comes a list of the GoogleTest cases that were skipped, with their reasons;
# the exit code is CTest's.
set -euo pipefail
. "$(dirname "$0")/env.sh"

"$VEXMORA_ROOT/scripts/bootstrap.sh"
. "$VEXMORA_ROOT/scripts/build.sh"

build_tree i686-w64-mingw32
build_tree x86_64-w64-mingw32

# The shipping target is 32-bit: make sure each tree produced the executable format it should.
check_format() {
  file "$VEXMORA_BUILD/$1/installer/VexmoraSetup.exe" | grep -q "$2" ||
    { log "$1/installer/VexmoraSetup.exe is not '$2'"; exit 1; }
}
check_format i686-w64-mingw32 'PE32 executable (GUI) Intel 80386'
check_format x86_64-w64-mingw32 'PE32+ executable (GUI) x86-64'

log "running the tests under Wine"
cd "$VEXMORA_BUILD/x86_64-w64-mingw32"
# Each GoogleTest program leaves its results here (tests/CMakeLists.txt); only this run's count.
results=$VEXMORA_BUILD/x86_64-w64-mingw32/test-results
rm -rf "$results"
export WINESERVER
rc=0
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash -c \
  'ctest --output-on-failure --no-tests=error "$@"; rc=$?; "$WINESERVER" -k 2>/dev/null; exit $rc' _ "$@" || rc=$?
# CTest counts a skipped case as passed: name each with its reason, whatever the outcome.
echo
python3 "$VEXMORA_ROOT/tests/support/skip_summary.py" "$results"
exit $rc
