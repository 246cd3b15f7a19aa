# Shared by the set-up scripts (sourced, not run): configure a build folder when it holds no
# complete build system, and build it.
#
#   ensure_configured SOURCE BUILD [cmake arguments...]
#   build_quietly BUILD LABEL [cmake --build arguments...]
#
# A configure that fails leaves no cache behind, so the next run configures again instead of
# finding a CMakeCache.txt and skipping straight to a build with no Makefile.

ensure_configured() {
  local source="$1" build="$2"
  shift 2
  if [ -f "$build/CMakeCache.txt" ] && { [ -f "$build/Makefile" ] || [ -f "$build/build.ninja" ]; }; then
    return 0
  fi
  mkdir -p "$build"
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
  if ! cmake -S "$source" -B "$build" "$@" >"$build/configure.log" 2>&1; then
    tail -n 40 "$build/configure.log" >&2
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles" "$build/Makefile" "$build/build.ninja"
    echo "Configure failed; the whole log is in $build/configure.log (the next run configures again)" >&2
    return 1
  fi
}

build_quietly() {
  local build="$1" label="$2"
  shift 2
  if ! cmake --build "$build" -j "$(nproc)" "$@" >"$build/build.log" 2>&1; then
    tail -n 80 "$build/build.log" >&2
    echo "$label failed; the whole log is in $build/build.log" >&2
    return 1
  fi
}
