#!/usr/bin/env bash
# Runs the installer on the current X display (called by run.sh). "unattended" closes it once the
# screenshot is saved; "interactive" leaves it to the user.
set -euo pipefail
. "$(dirname "$0")/env.sh"
mode=$1

"$WINE" "$VEXMORA_EXE" &
pid=$!

# Waits until the wizard has painted something, rather than for a fixed time.
painted=0
for _ in $(seq 1 150); do
  if xdotool search --onlyvisible --class vexmorasetup.exe >/dev/null 2>&1; then
    import -window root "$VEXMORA_SHOT" 2>/dev/null || true
    mean=$(convert "$VEXMORA_SHOT" -format '%[fx:mean]' info: 2>/dev/null || echo 0)
    if awk -v m="$mean" 'BEGIN { exit !(m > 0.02) }'; then painted=1; break; fi
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
if [ "$painted" = 1 ]; then log "screenshot saved to $VEXMORA_SHOT"; else log "the installer showed no window"; fi

if [ "$mode" = unattended ]; then
  "$WINE" taskkill /IM VexmoraSetup.exe >/dev/null 2>&1 || true
fi
rc=0
wait "$pid" || rc=$?
log "the installer exited with code $rc"
"$WINESERVER" -k 2>/dev/null || true
[ "$painted" = 1 ] && [ "$rc" = 0 ]
