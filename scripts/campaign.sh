#!/usr/bin/env bash
# The full mutation campaign: VEXMORA_MUTATIONS inputs (10,000 unless given) of every format the product
# reads, each format in a run of its own under Wine's heap checking, in one virtual display. Prints per
# format the inputs tried, crashes, hangs, heap warnings and seconds, and fails when any of the last
# three is not zero. Builds the x86_64 tree first. Logs go to build/x86_64-w64-mingw32/campaign/.
#   scripts/campaign.sh [inputs per format] [seed]
# A reported input is made again with the same count and seed: its index is in the CRASH/HANG line.
set -euo pipefail
. "$(dirname "$0")/env.sh"
. "$VEXMORA_ROOT/scripts/build.sh"
export VEXMORA_MUTATIONS=${1:-10000}
[ $# -ge 2 ] && export VEXMORA_MUTATION_SEED=$2

# Builds, then runs this script again inside a virtual display.
if [ -z "${VEXMORA_CAMPAIGN_DISPLAY:-}" ]; then
  build_tree x86_64-w64-mingw32 >/dev/null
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
  "descriptor render/render_images.exe DrawInfo.MutatedDescriptorsNeverCrash"
  "markup render/render_text.exe TextRender.MalformedMarkupNeverCrashes"
  "address-reply net/net_reply_mutation.exe ReplyMutation.AddressRepliesGiveHttpsAddressesOrNone"
  "lookup-reply net/net_reply_mutation.exe ReplyMutation.LookupRepliesGiveAnAddressOrTheDefault"
)

run_all() {
  local failed=0 format program filter log inputs crashes hangs heap seconds start rc
  printf '%-14s %8s %8s %6s %14s %9s\n' format inputs crashes hangs heap-warnings seconds
  for run in "${runs[@]}"; do
    read -r format program filter <<<"$run"
    log=$tree/campaign/$format.log
    start=$(date +%s.%N)
    rc=0
    (cd "$tree/tests/${program%%/*}" && WINEDEBUG=warn+heap "$WINE" "./${program#*/}" --gtest_filter="$filter") \
      >"$log" 2>&1 || rc=$?
    seconds=$(echo "$(date +%s.%N) - $start" | bc)
    inputs=$(sed -n "s/^\[mutation\] format=$format .*inputs=\([0-9]*\).*/\1/p" "$log" | tail -1)
    crashes=$(grep -c '^\[mutation\] CRASH' "$log" || true)
    hangs=$(grep -c '^\[mutation\] HANG' "$log" || true)
    heap=$(grep -cE 'err:heap|warn:heap' "$log" || true)
    printf '%-14s %8s %8s %6s %14s %9.1f\n' "$format" "${inputs:-?}" "$crashes" "$hangs" "$heap" "$seconds"
    grep -h '^\[mutation\] \(CRASH\|HANG\)' "$log" || true
    if [ "$rc" != 0 ] || [ -z "$inputs" ] || [ "$crashes$hangs$heap" != 000 ]; then
      failed=1
      echo "  failed (exit $rc), see $log"
    fi
  done
  return $failed
}

rc=0
run_all || rc=$?
"$WINESERVER" -k 2>/dev/null || true
exit $rc
