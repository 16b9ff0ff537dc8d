#!/usr/bin/env bash
# Runs the installer against the stand-in service on the current X display (called by run.sh, which sets
# VEXMORA_EXE, VEXMORA_SETUP_DIR and VEXMORA_SCREENSHOTS).
#   unattended   walks through the wizard with real mouse and keyboard input, once in every language of
#                $VEXMORA_LANGS, and saves each page and the confirmation window as <lang>-<what>.png
#   interactive  leaves the installer to the user and saves home.png once the home page shows
# Every wait is on a condition and bounded. On exit the installer, the Wine server and the stand-in are
# stopped, whatever happened.
set -euo pipefail
. "$(dirname "$0")/env.sh"
mode=${1:?usage: run-on-display.sh unattended|interactive}
langs=${VEXMORA_LANGS:-en zh}

# Window sizes and shadow width from skin/MainFrame.xml and skin/MsgWnd.xml.
MAIN_W=650 MAIN_H=416 MSG_W=400 MSG_H=195 SHADOW=5
# Control centres, relative to their window.
CLOSE_BUTTON=(623 27)  # btn_Close on page_home
INSTALL_BUTTON=(325 231)  # btn_Install
NO_BUTTON=(305 165)  # btn_cancel of the confirmation window
YES_BUTTON=(175 165)  # btn_confirm
NEUTRAL_SPOT=(12 300)  # no control there on any page; keeps keyboard input on the wizard
# Time limits in seconds. The install limit covers the setup program's own 180 s limit.
T_STANDIN=60 T_WINDOW=60 T_STEP=20 T_INSTALL=240 T_EXIT=60 T_USER=${VEXMORA_USER_TIMEOUT:-3600}
# Seconds after which a click or key without effect is repeated.
RETRY=3

# The interpreter itself rather than a wrapper script that may stand first on PATH: it runs on every look.
PYTHON=$(python3 -c 'import sys; print(sys.executable)')
work=$(mktemp -d "${TMPDIR:-/tmp}/vexmora-run.XXXXXX")
standin_pid="" installer_pid="" run_name="" MX="" MY="" QX=0 QY=0 CAUGHT=0 PAGE="" PERCENT=0

die() {
  log "error${run_name:+ ($run_name)}: $*"
  if [ -n "${DISPLAY:-}" ] && import -window root "$VEXMORA_SCREENSHOTS/error-screen.png" 2>/dev/null; then
    log "the screen at that moment: $VEXMORA_SCREENSHOTS/error-screen.png"
  fi
  exit 1
}

cleanup() {
  local rc=$?
  trap - EXIT INT TERM
  if [ -n "$installer_pid" ] && kill -0 "$installer_pid" 2>/dev/null; then
    kill "$installer_pid" 2>/dev/null || true
  fi
  "$WINESERVER" -k 2>/dev/null || true
  stop_standin
  if [ "$rc" != 0 ] && [ -s "$work/installer.log" ]; then
    log "last lines of the installer's output:"
    tail -n 5 "$work/installer.log" >&2
  fi
  rm -rf "$work"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

now_us() { echo "${EPOCHREALTIME//[.,]/}"; }

# wait_until SECONDS COMMAND...: polls COMMAND until it succeeds; fails after SECONDS.
wait_until() {
  local deadline=$(($(now_us) + $1 * 1000000))
  shift
  until "$@"; do
    [ "$(now_us)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# expect SECONDS WHAT COMMAND...: wait_until, ending the run with a message on time-out.
expect() {
  local limit=$1 what=$2
  shift 2
  wait_until "$limit" "$@" || die "$what: not reached within ${limit}s"
}

# --- the stand-in service ------------------------------------------------------------------------------

port_free() {
  "$PYTHON" - "$VEXMORA_STANDIN_PORT" <<'EOF' 2>/dev/null
import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1])))
EOF
}

standin_ready() {
  grep -q '^standin ready ' "$work/standin.out" && return 0
  kill -0 "$standin_pid" 2>/dev/null || die "the stand-in ended at start: $(tail -n 1 "$work/standin.err")"
  return 1
}

# start_standin SCENARIO: on the port the build talks to, serving the sample setup program.
start_standin() {
  wait_until "$T_STANDIN" port_free ||
    die "port $VEXMORA_STANDIN_PORT on 127.0.0.1 stays in use by another program; stop it first"
  # --watch-parent: should this script be killed outright, the stand-in does not outlive it.
  "$PYTHON" "$VEXMORA_ROOT/tools/standin/standin.py" --port "$VEXMORA_STANDIN_PORT" --scenario "$1" \
    --setup-dir "$VEXMORA_SETUP_DIR" --cert-dir "$VEXMORA_CACHE/standin" --log "$work/posted.log" \
    --watch-parent >"$work/standin.out" 2>"$work/standin.err" &
  standin_pid=$!
  expect "$T_STANDIN" "the stand-in's ready line" standin_ready
  log "stand-in up on https://127.0.0.1:$VEXMORA_STANDIN_PORT, scenario $1"
}

stop_standin() {
  [ -n "$standin_pid" ] || return 0
  kill "$standin_pid" 2>/dev/null || true
  wait_until 10 eval '! kill -0 "$standin_pid" 2>/dev/null' || kill -9 "$standin_pid" 2>/dev/null || true
  wait "$standin_pid" 2>/dev/null || true
  standin_pid=""
}

# --- the installer -------------------------------------------------------------------------------------

# start_installer [LOCALE]: the locale selects the system language Wine reports (zh_CN: 2052).
start_installer() {
  if [ -n "${1:-}" ]; then
    LC_ALL=$1 "$WINE" "$VEXMORA_EXE" >>"$work/installer.log" 2>&1 &
  else
    "$WINE" "$VEXMORA_EXE" >>"$work/installer.log" 2>&1 &
  fi
  installer_pid=$!
  MX="" MY=""
}

check_alive() {
  kill -0 "$installer_pid" 2>/dev/null && return 0
  local rc=0
  wait "$installer_pid" || rc=$?
  installer_pid=""
  die "the installer ended unexpectedly (exit code $rc)"
}

installer_gone() { ! kill -0 "$installer_pid" 2>/dev/null; }

# Waits for the installer to end by itself and checks its exit code.
expect_exit() {
  expect "$T_EXIT" "the installer's exit" installer_gone
  local rc=0
  wait "$installer_pid" || rc=$?
  installer_pid=""
  [ "$rc" = 0 ] || die "the installer exited with code $rc"
}

# --- the screen ----------------------------------------------------------------------------------------

# find_window W H: prints the screen position of the visible installer window of that size.
find_window() {
  # shellcheck disable=SC2034  # all set by the eval
  local id X Y WIDTH HEIGHT SCREEN WINDOW
  for id in $(xdotool search --onlyvisible --class vexmorasetup.exe 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
    if [ "${WIDTH:-}" = "$1" ] && [ "${HEIGHT:-}" = "$2" ]; then
      echo "$X $Y"
      return 0
    fi
  done
  return 1
}

# grab W H: captures the window of that size with its shadow into frame.ppm and sets its position GX GY.
# Once a page has been seen, the main window's position (MX MY, where clicks on it go) is kept for the
# rest of the installer run: the fewer processes per look, the shorter the moments the script can catch.
grab() {
  local pos
  if [ "$1" = "$MAIN_W" ] && [ -n "$MX" ]; then
    GX=$MX GY=$MY
  else
    pos=$(find_window "$1" "$2") || return 1
    read -r GX GY <<<"$pos"
    [ "$1" != "$MAIN_W" ] || { MX=$GX MY=$GY; }
  fi
  import -window root -crop "$(($1 + 2 * SHADOW))x$(($2 + 2 * SHADOW))+$((GX - SHADOW))+$((GY - SHADOW))" \
    +repage -depth 8 "ppm:$work/frame.ppm" 2>/dev/null
}

# Grabs the main window and sets PAGE (home, install, finished, fail or unknown) and PERCENT, the filled
# part of the progress bar.
look() {
  grab "$MAIN_W" "$MAIN_H" || return 1
  read -r PAGE PERCENT <<<"$("$PYTHON" "$VEXMORA_ROOT/scripts/wizard_frame.py" main "$work/frame.ppm")"
  [ -z "${VEXMORA_RUN_TRACE:-}" ] || log "$(date +%T.%N | cut -c1-12) page $PAGE, progress $PERCENT % at $MX,$MY"
  # The window is centred only after it first shows: look its position up again until a page is seen.
  [ "$PAGE" != unknown ] || MX="" MY=""
}

on_page() {
  check_alive
  look && [ "$PAGE" = "$1" ]
}

off_page() {
  check_alive
  look && [ "$PAGE" != "$1" ]
}

# The install page with the bar part-way (CAUGHT=1), or a later page when that moment was missed.
progress_moving() {
  check_alive
  look || return 1
  case $PAGE in
    install) [ "$PERCENT" -ge 5 ] && [ "$PERCENT" -le 85 ] && CAUGHT=1 ;;
    finished | fail) CAUGHT=0 ;;
    *) return 1 ;;
  esac
}

# The confirmation window, painted (its title bar is blue); also sets its position QX QY.
confirm_shown() {
  check_alive
  grab "$MSG_W" "$MSG_H" || return 1
  [ "$("$PYTHON" "$VEXMORA_ROOT/scripts/wizard_frame.py" msg "$work/frame.ppm")" = painted ] || return 1
  QX=$GX QY=$GY
}

confirm_gone() {
  check_alive
  ! find_window "$MSG_W" "$MSG_H" >/dev/null
}

# save NAME: the last grab of the main window, the frame its check passed on.
save() {
  convert "$work/frame.ppm" -strip -define png:compression-level=9 "$VEXMORA_SCREENSHOTS/$1"
  log "saved $VEXMORA_SCREENSHOTS/$1"
}

# click X Y [BASE_X BASE_Y]: a real click at a point of the main window (or of the window at BASE).
click() {
  xdotool mousemove --sync $((${3:-$MX} + $1)) $((${4:-$MY} + $2)) click 1 mousemove 0 0
}

# act_until SECONDS WHAT ACTION COMMAND...: runs the function ACTION (one word) until COMMAND succeeds,
# again every few seconds: a click or key may come while a window is still disabled or not yet focused.
act_until() {
  local limit=$1 what=$2 action=$3 waited=0
  shift 3
  while :; do
    $action
    wait_until "$RETRY" "$@" && return 0
    waited=$((waited + RETRY))
    [ "$waited" -lt "$limit" ] || die "$what: not reached within ${limit}s"
  done
}

# Alt+F4 with the pointer on the wizard, so that the key goes to it.
close_key() {
  xdotool mousemove --sync $((MX + NEUTRAL_SPOT[0])) $((MY + NEUTRAL_SPOT[1])) key alt+F4 mousemove 0 0
}

click_close() { click "${CLOSE_BUTTON[@]}"; }
click_install() { click "${INSTALL_BUTTON[@]}"; }
click_no() { click "${NO_BUTTON[@]}" "$QX" "$QY"; }
click_yes() { click "${YES_BUTTON[@]}" "$QX" "$QY"; }

# --- the runs ------------------------------------------------------------------------------------------

wait_home() {
  xdotool mousemove 0 0
  expect "$T_WINDOW" "the installer's window with its home page" on_page home
}

# Home page, confirmation window answered "NO", install page with the bar moving, finished page, Alt+F4.
# The download pauses for only 1.5 s; on a busy machine the script may miss it, and then tries again.
run_success() {
  local attempt
  for attempt in 1 2 3; do
    walk_to_finished "$@"
    [ "$CAUGHT" = 0 ] || return 0
    log "the progress bar was not caught part-way (attempt $attempt)"
  done
  die "the install page never showed its progress bar part-way"
}

walk_to_finished() {
  local lang=$1
  start_installer "$2"
  wait_home
  save "$lang-home.png"
  act_until "$T_STEP" "the confirmation window after btn_Close" click_close confirm_shown
  grab "$MAIN_W" "$MAIN_H" || die "the main window went away under the confirmation window"
  save "$lang-confirm.png"
  act_until "$T_STEP" "the home page after answering NO" click_no eval 'confirm_gone && on_page home'
  act_until "$T_STEP" "the install page after btn_Install" click_install off_page home
  expect "$T_INSTALL" "the install page" progress_moving
  [ "$CAUGHT" = 0 ] || save "$lang-install.png"
  expect "$T_INSTALL" "the finished page" on_page finished
  save "$lang-finished.png"
  act_until "$T_EXIT" "the installer's exit after Alt+F4 on the finished page" close_key installer_gone
  expect_exit
}

# Home page, btn_Install, failure page, Alt+F4 answered "YES".
run_failure() {
  local lang=$1
  start_installer "$2"
  wait_home
  act_until "$T_STEP" "the install page after btn_Install" click_install off_page home
  expect "$T_INSTALL" "the failure page" on_page fail
  save "$lang-fail.png"
  act_until "$T_STEP" "the confirmation window after Alt+F4" close_key confirm_shown
  click_yes
  expect_exit
}

locale_of() {
  case $1 in
    en) echo en_US.UTF-8 ;;
    zh) echo zh_CN.UTF-8 ;;
    *) die "unknown language '$1' in VEXMORA_LANGS (en, zh)" ;;
  esac
}

# A Wine server left from an earlier command may belong to another display.
wine_idle() {
  timeout 30 "$WINESERVER" -w || die "Wine programs still run in $WINEPREFIX; end them first"
}

unattended() {
  local started=$SECONDS lang
  for lang in $langs; do locale_of "$lang" >/dev/null; done
  wine_idle
  start_standin pause-half
  for lang in $langs; do
    run_name="$lang, download pausing halfway"
    run_success "$lang" "$(locale_of "$lang")"
  done
  stop_standin
  start_standin 404
  for lang in $langs; do
    run_name="$lang, service answering 404"
    run_failure "$lang" "$(locale_of "$lang")"
  done
  run_name=""
  log "all screenshots saved to $VEXMORA_SCREENSHOTS in $((SECONDS - started))s"
}

interactive() {
  wine_idle
  start_standin "${VEXMORA_SCENARIO:-ok}"
  start_installer
  if wait_until "$T_WINDOW" on_page home; then
    save home.png
  else
    log "the home page was not recognised within ${T_WINDOW}s; no screenshot"
  fi
  log "the installer runs on $DISPLAY; close it to end (Ctrl+C stops everything)"
  wait_until "$T_USER" installer_gone || die "the installer still runs after ${T_USER}s; stopping it"
  installer_pid=""
}

case $mode in
  unattended) unattended ;;
  interactive) interactive ;;
  *) die "unknown mode '$mode'" ;;
esac
