# Sourced by the scripts that build. build_tree TRIPLET configures and builds one architecture under
# $VEXMORA_BUILD/TRIPLET; set BUILD_TARGET to build one target only. Only the x86_64 tree can run its
# programs here (under Wine), so only it registers the tests, and its installer talks to the local
# stand-in service on $VEXMORA_STANDIN_PORT, trusts the stand-in's test authority, is signed by the
# stand-in's publisher and pins that publisher's certificate as the setup program's signer. The i686
# tree is the release build with the placeholder service origins, optimised for size, unsigned unless
# configured otherwise.
build_tree() {
  local triplet=$1
  local dir=$VEXMORA_BUILD/$triplet
  # The shipped 32-bit program is optimised for size.
  local args=(-DVEXMORA_RUN_TESTS=OFF -DCMAKE_BUILD_TYPE=MinSizeRel)
  if [ "$triplet" = x86_64-w64-mingw32 ]; then
    local certs publisher authority origin=https://127.0.0.1:$VEXMORA_STANDIN_PORT
    certs=$(python3 "$VEXMORA_ROOT/tools/standin/standin.py" --make-certs --cert-dir "$VEXMORA_CACHE/standin")
    publisher=$(python3 "$VEXMORA_ROOT/tools/standin/certs.py" --cert-dir "$certs" --thumbprint publisher)
    authority=$(python3 "$VEXMORA_ROOT/tools/standin/certs.py" --cert-dir "$certs" --thumbprint ca)
    args=(-DVEXMORA_RUN_TESTS=ON -DCMAKE_CROSSCOMPILING_EMULATOR="$WINE" -DVEXMORA_WEB_ORIGIN="$origin"
      -DVEXMORA_DOWNLOAD_ORIGIN="$origin" -DVEXMORA_IPLOOKUP_ORIGIN="$origin" -DVEXMORA_CA_FILE="$certs/ca.pem"
      -DVEXMORA_SIGN_CERT="$certs/publisher.pem" -DVEXMORA_SIGN_KEY="$certs/publisher.key"
      -DVEXMORA_SETUP_SIGNERS="$publisher" -DVEXMORA_SETUP_SIGNER_NAME="Vexmora Test Publisher"
      -DVEXMORA_TEST_AUTHORITY_PIN="$authority")
  else
    # The placeholder origins are no real service and no maker's certificate is known: setup programs
    # need a signature the system trusts, from any publisher.
    args+=(-DVEXMORA_SETUP_ANY_TRUSTED_PUBLISHER=ON)
  fi
  # A compiler cache shared by every checkout of the project (paths taken relative to the checkout), so
  # a second clone or a warm CI run recompiles only what changed.
  if command -v ccache >/dev/null; then
    export CCACHE_DIR=$VEXMORA_CACHE/ccache CCACHE_BASEDIR=$VEXMORA_ROOT CCACHE_NOHASHDIR=1
    args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  # Configured when the tree is new or these settings changed (another port, certificates made anew),
  # so an existing tree takes them up; otherwise only the build runs.
  local settings stamp=$dir/vexmora-configure.txt
  settings=$(printf '%s\n' "$VEXMORA_ROOT" "${args[@]}")
  if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$settings" ]; then
    log "configuring $triplet"
    cmake -S "$VEXMORA_ROOT" -B "$dir" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$VEXMORA_ROOT/cmake/toolchain-$triplet.cmake" \
      -DVEXMORA_DEPS="$VEXMORA_CACHE/deps-$triplet.cmake" "${args[@]}" >/dev/null || return
    printf '%s\n' "$settings" >"$stamp"
  fi
  log "building $triplet${BUILD_TARGET:+ ($BUILD_TARGET)}"
  cmake --build "$dir" -j "$(nproc)" ${BUILD_TARGET:+--target "$BUILD_TARGET"}
}
