# Shared settings of the project's scripts; sourced, never run.
# Everything that is downloaded or built lives outside the work tree, keyed by version.
VEXMORA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VEXMORA_CACHE=${VEXMORA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vexmora}
VEXMORA_BUILD=${VEXMORA_BUILD:-$VEXMORA_ROOT/build}
VEXMORA_TRIPLETS="x86_64-w64-mingw32 i686-w64-mingw32"
# The port of the stand-in service that the x86_64 (test) build of the installer talks to.
VEXMORA_STANDIN_PORT=${VEXMORA_STANDIN_PORT:-47443}

export WINEPREFIX=${WINEPREFIX:-$VEXMORA_CACHE/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

log() { printf '[vexmora] %s\n' "$*" >&2; }
