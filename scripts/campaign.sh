#!/usr/bin/env bash
# The full mutation campaign: VEXMORA_MUTATIONS inputs (10,000 unless given) of every format the product
# reads, each format in a run of its own under Wine's heap checking, in one virtual display. First come
# the positive controls: a planted heap fault, a planted crash and a planted hang, each of which the
# counting below must report, or the campaign fails before it starts. Then per format the inputs tried,
# how many decoded, crashes, hangs, heap warnings, seconds and the base seed, counted from the run's
# output; the campaign fails when any of crashes, hangs or heap warnings is not zero. Writes the record
# to docs/mutation-campaign.md (or $VEXMORA_CAMPAIGN_RECORD) whatever the outcome. Builds the programs it
# runs first. Logs go to build/x86_64-w64-mingw32/campaign/.
#   scripts/campaign.sh [inputs per format] [seed]
# A reported input is made again with the same count and seed: its index is in the CRASH/HANG/HEAP line.
set -euo pipefail
. "$(dirname "$0")/env.sh"
. "$VEXMORA_ROOT/scripts/build.sh"
export VEXMORA_MUTATIONS=${1:-10000}
[ $# -ge 2 ] && export VEXMORA_MUTATION_SEED=$2
record=${VEXMORA_CAMPAIGN_RECORD:-$VEXMORA_ROOT/docs/mutation-campaign.md}

# Builds, then runs this script again inside a virtual display.
if [ -z "${VEXMORA_CAMPAIGN_DISPLAY:-}" ]; then
  for target in heap_fault_probe skin_mutation render_images render_text net_reply_mutation; do
    BUILD_TARGET=$target build_tree x86_64-w64-mingw32 >/dev/null
  done
  export VEXMORA_CAMPAIGN_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" "$@"
fi
tree=$VEXMORA_BUILD/x86_64-w64-mingw32
mkdir -p "$tree/campaign"

# The planted faults: name, program and argument, the column that must not be zero.
controls=(
  "heap-overrun support/heap_fault_probe.exe overrun heap"
  "heap-crash support/heap_fault_probe.exe crash crashes"
  "heap-hang support/heap_fault_probe.exe hang hangs"
)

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

# Runs one program under Wine's heap checking, within $4 seconds; sets rc, log and seconds.
run_program() {
  local name=$1 program=$2 argument=$3 limit=$4 start
  log=$tree/campaign/$name.log
  rc=0
  start=$(date +%s.%N)
  (cd "$tree/tests/${program%%/*}" &&
    WINEDEBUG=warn+heap timeout -k 10 "$limit" "$WINE" "./${program#*/}" "$argument") >"$log" 2>&1 || rc=$?
  seconds=$(echo "$(date +%s.%N) - $start" | bc)
}

# Counts one run's log of the format $1; sets inputs, decoded, seed, crashes, hangs, heap.
count_log() {
  local format=$1
  # Inputs tried: from the closing line, or after a crash or hang the index it names plus one.
  inputs=$(sed -n "s/^\[mutation\] format=$format .*inputs=\([0-9]*\).*/\1/p" "$log" | tail -1)
  [ -n "$inputs" ] || inputs=$(sed -n 's/^\[mutation\] [A-Z].* index=\([0-9-]*\).*/\1/p' "$log" | tail -1 |
    awk '{ print $1 + 1 }')
  decoded=$(sed -n "s/^\[mutation\] format=$format .*decoded=\([0-9]*\).*/\1/p" "$log" | tail -1)
  seed=$(grep -o "format=$format seed=[0-9]*" "$log" | head -1 | sed 's/.*seed=//')
  crashes=$(grep -c '^\[mutation\] CRASH' "$log" || true)
  hangs=$(grep -c '^\[mutation\] HANG' "$log" || true)
  case $rc in 124 | 137) hangs=$((hangs + 1)) ;; esac
  heap=$(grep -cE 'err:heap|warn:heap' "$log" || true)
}

row() {
  printf '| `%s` | %s | %s | %s | %s | %s | %.1f | %s |\n' "$1" "${inputs:-?}" "${decoded:-?}" "$crashes" "$hangs" \
    "$heap" "$seconds" "${seed:-?}"
}

# A planted fault: reported in its own column, or the counting cannot be trusted.
run_control() {
  local name=$1 program=$2 argument=$3 column=$4
  run_program "$name" "$program" "$argument" 60
  count_log "$name"
  row "$name" >>"$control_rows"
  if [ "${!column}" = 0 ]; then
    echo "  positive control $name: the planted fault was not reported as $column, see $log"
    return 1
  fi
}

# One format: runs it and adds its row. Fails when the run found anything.
run_one() {
  local format=$1 program=$2 filter=$3
  run_program "$format" "$program" "--gtest_filter=$filter" "$run_limit"
  count_log "$format"
  row "$format" >>"$format_rows"
  grep -h '^\[mutation\] \(CRASH\|HANG\|HEAP\)' "$log" || true
  if [ "$rc" != 0 ] || [ -z "$inputs" ] || [ "$crashes$hangs$heap" != 000 ]; then
    echo "  $format failed (exit $rc), see $log"
    return 1
  fi
}

control_rows=$tree/campaign/controls.md
format_rows=$tree/campaign/formats.md
: >"$control_rows"
: >"$format_rows"
campaign_start=$(date +%s)
outcome="passed: no crash, hang or heap warning in any format"
rc_all=0
for control in "${controls[@]}"; do
  read -r name program argument column <<<"$control"
  run_control "$name" "$program" "$argument" "$column" || rc_all=1
done
if [ $rc_all != 0 ]; then
  outcome="failed: a positive control was not reported, so no format was run"
else
  for run in "${runs[@]}"; do
    read -r format program filter <<<"$run"
    run_one "$format" "$program" "$filter" || rc_all=1
  done
  [ $rc_all = 0 ] || outcome="failed: see the rows with crashes, hangs or heap warnings"
fi
"$WINESERVER" -k 2>/dev/null || true
total=$(($(date +%s) - campaign_start))

commit=$(git -C "$VEXMORA_ROOT" rev-parse --short HEAD)
if [ -n "$(git -C "$VEXMORA_ROOT" status --porcelain --untracked-files=no)" ]; then
  commit="$commit with uncommitted changes"
fi
header='| Run | Inputs | Decoded | Crashes | Hangs | Heap warnings | Seconds | Seed |
|---|---:|---:|---:|---:|---:|---:|---:|'
cat >"$record" <<EOF
# Mutation campaign: the last run

Written by \`scripts/campaign.sh $VEXMORA_MUTATIONS${VEXMORA_MUTATION_SEED:+ $VEXMORA_MUTATION_SEED}\` on the x86_64 test build of commit
\`$commit\`, $(date -u '+%d %B %Y, %H:%M UTC'), under $($WINE --version 2>/dev/null || echo Wine) in a virtual display, on a
machine of $(nproc) cores. $VEXMORA_MUTATIONS inputs per format; the whole run took $((total / 60)) minutes $((total % 60))
seconds. Outcome: $outcome.

Every figure is counted from the runs' own output (the logs in \`build/x86_64-w64-mingw32/campaign/\`):
crashes and hangs from the watch's \`[mutation] CRASH\` and \`[mutation] HANG\` lines (a run that outlives
its wall-clock limit counts as a hang), heap warnings from Wine's \`err:heap\` and \`warn:heap\` lines, the
inputs and the decoded inputs from the watch's closing line. An input counts as decoded when the reader
took it as what it claims to be (an archive opened, a document or skin loaded or built, an image
decoded, a descriptor drawn, a reply parsed to addresses); the markup reader has no refusal, so every
markup input counts.

## Positive controls

Each planted fault must show in its own column, or the campaign stops here and fails: a program that
writes past a block's end (heap), one that writes through a null pointer (crashes), one whose input
never ends (hangs; its watch's deadline is 2 s).

$header
$(cat "$control_rows")

## Formats

$header
$(cat "$format_rows")

What the heap column covers: Wine's heap checking (\`WINEDEBUG=warn+heap\`) reports a double free or a
free of a bad pointer when it happens; a write past the end of a block is found when the heap is
validated, which the watch does for every heap of the process after each input. A block written past
its end and freed within the same input is not seen (Wine does not look at a block's tail when it is
freed).

Any reported input is made again with the format, the seed and the index the report names:
\`VEXMORA_MUTATIONS=$VEXMORA_MUTATIONS VEXMORA_MUTATION_SEED=<seed>\` and the test program and filter of its row in
\`scripts/campaign.sh\`.
EOF
cat "$record"
exit $rc_all
