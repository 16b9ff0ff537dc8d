# Sourced by the scripts that build. build_tree TRIPLET configures (once) and builds one architecture
# under $VEXMORA_BUILD/TRIPLET; set BUILD_TARGET to build one target only. Only the x86_64 tree can run
# its programs here (under Wine), so only it registers the tests.
build_tree() {
  local triplet=$1
  local dir=$VEXMORA_BUILD/$triplet
  local args=(-DVEXMORA_RUN_TESTS=OFF)
  [ "$triplet" = x86_64-w64-mingw32 ] && args=(-DVEXMORA_RUN_TESTS=ON -DCMAKE_CROSSCOMPILING_EMULATOR="$WINE")
  if [ ! -f "$dir/build.ninja" ]; then
    log "configuring $triplet"
    cmake -S "$VEXMORA_ROOT" -B "$dir" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$VEXMORA_ROOT/cmake/toolchain-$triplet.cmake" \
      -DVEXMORA_DEPS="$VEXMORA_CACHE/deps-$triplet.cmake" "${args[@]}" >/dev/null
  fi
  log "building $triplet${BUILD_TARGET:+ ($BUILD_TARGET)}"
  cmake --build "$dir" -j "$(nproc)" ${BUILD_TARGET:+--target "$BUILD_TARGET"}
}
