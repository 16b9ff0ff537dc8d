#!/usr/bin/env bash
# Builds every benchmark of the x86_64 tree, runs each under Wine on one virtual display (those that
# need the stand-in service through tools/standin/with_standin.py) and writes docs/benchmarks.md: each
# figure with its measurement, baseline, ratio, goal and spread, the command that made it and the
# benchmark's whole output, followed by bench/findings.md. Does its own set-up first
# (scripts/bootstrap.sh).
#   scripts/bench.sh             build, then run
#   scripts/bench.sh --no-build  run what the x86_64 tree already holds
set -euo pipefail
. "$(dirname "$0")/env.sh"

if [ -z "${VEXMORA_BENCH_ON_DISPLAY:-}" ]; then
  if [ "${1:-}" != --no-build ]; then
    "$VEXMORA_ROOT/scripts/bootstrap.sh"
    . "$VEXMORA_ROOT/scripts/build.sh"
    BUILD_TARGET=benchmarks build_tree x86_64-w64-mingw32
  fi
  log "running the benchmarks under Wine"
  VEXMORA_BENCH_ON_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" "$@"
fi

tree=$VEXMORA_BUILD/x86_64-w64-mingw32
# The stand-in's notes about old TLS versions (it serves them on purpose) are no figures.
export PYTHONWARNINGS=ignore::DeprecationWarning
certs=$VEXMORA_CACHE/standin
out=$VEXMORA_ROOT/docs/benchmarks.md
work=$(mktemp -d)
trap 'rm -rf "$work"; "$WINESERVER" -k 2>/dev/null || true' EXIT
export WINESERVER

# run NAME COMMAND...: runs one benchmark in the build tree; its output goes to $work/NAME.out and the
# command, as written in the document, to $work/NAME.cmd.
run() {
  local name=$1
  shift
  log "$name"
  printf '%s\n' "$*" >"$work/$name.cmd"
  (cd "$tree" && "$@") >"$work/$name.out" 2>&1 || { log "$name failed:"; cat "$work/$name.out" >&2; exit 1; }
}
standin() {
  echo python3 "$VEXMORA_ROOT/tools/standin/with_standin.py" --cert-dir "$certs" --port "$VEXMORA_STANDIN_PORT" --
}

run bench_skin_load "$WINE" bench/bench_skin_load.exe
run bench_layout "$WINE" bench/bench_layout.exe
run bench_paint "$WINE" bench/bench_paint.exe
run bench_home_page "$WINE" bench/bench_home_page.exe
# shellcheck disable=SC2046
run bench_download $(standin) "$WINE" bench/download/bench_download.exe
# shellcheck disable=SC2046
run bench_start $(standin) "$WINE" bench/start/bench_start.exe installer/VexmoraSetup.exe \
  bench/start/bench_bare_window.exe

# The document: paths shown relative to the checkout, so it does not depend on where it was made.
relative() { sed -e "s|$VEXMORA_ROOT/||g" -e "s|$VEXMORA_CACHE|~/.cache/vexmora|g" -e "s|$tree|build/x86_64-w64-mingw32|g"; }
{
  echo "# Benchmark figures"
  echo
  echo "Written by \`scripts/bench.sh\` on a machine with $(nproc) cores, under $("$WINE" --version), on a"
  echo "virtual display (Xvfb 1024x768x24). Each benchmark runs in \`build/x86_64-w64-mingw32\`; the"
  echo "commands below are the ones it ran there. Spreads are the minimum and maximum over all runs."
  echo
  echo "| Figure | Measurement: median (min ... max) | Baseline: median (min ... max) | Ratio | Goal | Verdict |"
  echo "|---|---|---|---|---|---|"
  for name in bench_skin_load bench_layout bench_paint bench_home_page bench_download bench_start; do
    grep '^figure|' "$work/$name.out" | tr -d '\r' | sed -e 's/^figure|/| /' -e 's/|/ | /g' -e 's/  */ /g' -e 's/$/ |/' -e 's/^ //' || true
  done
  echo
  for name in bench_skin_load bench_layout bench_paint bench_home_page bench_download bench_start; do
    echo "## $name"
    echo
    echo '```'
    echo "cd build/x86_64-w64-mingw32 && $(relative <"$work/$name.cmd")"
    echo '```'
    echo
    echo '```'
    grep -v '^figure|' "$work/$name.out" | tr -d '\r' | relative
    echo '```'
    echo
  done
  cat "$VEXMORA_ROOT/bench/findings.md"
} >"$out"
log "wrote $out"
