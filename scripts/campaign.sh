#!/usr/bin/env bash
# The full mutation campaign: VEXMORA_MUTATIONS inputs (10,000 unless given) of every format the product
# reads, each format in a run of its own under Wine's heap checking, in one virtual display. Prints per
# format the inputs tried, crashes, hangs, heap warnings, seconds and the base seed, counted from the
# run's output, and fails when any of crashes, hangs or heap warnings is not zero. Builds the test
# programs it runs first. Logs go to build/x86_64-w64-mingw32/campaign/.
#   scripts/campaign.sh [inputs per format] [seed]
# A reported input is made again with the same count and seed: its index is in the CRASH/HANG/HEAP line.
set -euo pipefail
. "$(dirname "$0")/env.sh"
. "$VEXMORA_ROOT/scripts/build.sh"
export VEXMORA_MUTATIONS=${1:-10000}
[ $# -ge 2 ] && export VEXMORA_MUTATION_SEED=$2

# Builds, then runs this script again inside a virtual display.
if [ -z "${VEXMORA_CAMPAIGN_DISPLAY:-}" ]; then
  for target in skin_mutation render_images render_text net_reply_mutation; do
    BUILD_TARGET=$target build_tree x86_64-w64-mingw32 >/dev/null
  done
  export VEXMORA_CAMPAIGN_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" "$@"
fi
tree=$VEXMORA_BUILD/x86_64-w64-mingw32
mkdir -p "$tree/campaign"

# format, test program, gtest filter
runs=(
  "skin-zip skin/skin_mutation.exe MutationTest.CorruptedArchivesFailCleanly"
  "skin-xml skin/skin_mutation.exe MutationTest.CorruptedDocumentsFailCleanly"
  "skin-build skin/skin_mutation.exe MutationTest.CorruptedSkinsBuildAndPaint"
  "language skin/skin_mutation.exe MutationTest.CorruptedLanguageFilesFailCleanly"
  "png render/render_images.exe ImageDecode.MutatedPngNeverCrashes"
  "svg render/render_images.exe ImageDecode.MutatedSvgNeverCrashes"
  "jpeg render/render_images.exe ImageDecode/RasterMutation.NeverCrashes/jpeg"
  "bmp render/render_images.exe ImageDecode/RasterMutation.NeverCrashes/bmp"
  "gif render/render_images.exe ImageDecode/RasterMutation.NeverCrashes/gif"
  "tga render/render_images.exe ImageDecode/RasterMutation.NeverCrashes/tga"
  "descriptor render/render_images.exe DrawInfo.MutatedDescriptorsNeverCrash"
  "markup render/render_text.exe TextRender.MalformedMarkupNeverCrashes"
  "address-reply net/net_reply_mutation.exe ReplyMutation.AddressRepliesGiveHttpsAddressesOrNone"
  "lookup-reply net/net_reply_mutation.exe ReplyMutation.LookupRepliesGiveAnAddressOrTheDefault"
)

# Each run has a wall-clock limit of its own on top of the watch's limit per input, so that a process
# stuck where its watch cannot act still ends and counts as a hang.
run_limit=$((600 + VEXMORA_MUTATIONS / 10))

# One format: runs it and prints its row, counted from its log. Fails when the run found anything.
run_one() {
  local format=$1 program=$2 filter=$3 log=$tree/campaign/$1.log
  local start rc=0 seconds inputs seed crashes hangs heap
  start=$(date +%s.%N)
  (cd "$tree/tests/${program%%/*}" &&
    WINEDEBUG=warn+heap timeout -k 10 "$run_limit" "$WINE" "./${program#*/}" --gtest_filter="$filter") \
    >"$log" 2>&1 || rc=$?
  seconds=$(echo "$(date +%s.%N) - $start" | bc)
  # Inputs tried: from the closing line, or after a crash or hang the index it names plus one.
  inputs=$(sed -n "s/^\[mutation\] format=$format .*inputs=\([0-9]*\).*/\1/p" "$log" | tail -1)
  [ -n "$inputs" ] || inputs=$(sed -n 's/^\[mutation\] [A-Z].* index=\([0-9-]*\).*/\1/p' "$log" | tail -1 |
    awk '{ print $1 + 1 }')
  seed=$(grep -o "format=$format seed=[0-9]*" "$log" | head -1 | sed 's/.*seed=//')
  crashes=$(grep -c '^\[mutation\] CRASH' "$log" || true)
  hangs=$(grep -c '^\[mutation\] HANG' "$log" || true)
  case $rc in 124 | 137) hangs=$((hangs + 1)) ;; esac
  heap=$(grep -cE 'err:heap|warn:heap' "$log" || true)
  printf '%-14s %8s %8s %6s %14s %9.1f %6s\n' "$format" "${inputs:-?}" "$crashes" "$hangs" "$heap" "$seconds" \
    "${seed:-?}"
  grep -h '^\[mutation\] \(CRASH\|HANG\|HEAP\)' "$log" || true
  if [ "$rc" != 0 ] || [ -z "$inputs" ] || [ "$crashes$hangs$heap" != 000 ]; then
    echo "  failed (exit $rc), see $log"
    return 1
  fi
}

run_all() {
  local failed=0 format program filter
  printf '%-14s %8s %8s %6s %14s %9s %6s\n' format inputs crashes hangs heap-warnings seconds seed
  for run in "${runs[@]}"; do
    read -r format program filter <<<"$run"
    run_one "$format" "$program" "$filter" || failed=1
  done
  return $failed
}

rc=0
run_all || rc=$?
"$WINESERVER" -k 2>/dev/null || true
exit $rc
