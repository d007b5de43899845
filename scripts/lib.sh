# Shared by the scripts: where things are and how trees are configured.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${ORVELLE_JOBS:-$(nproc)}
werror=OFF
[[ ${CI:-} == true ]] && werror=ON

# configure_tree DIR [cmake options...]: configures once, then only builds.
configure_tree() {
  local dir=$1
  shift
  if [[ ! -f $dir/build.ninja ]]; then
    cmake -S "$root" -B "$dir" -G Ninja -DORVELLE_WERROR=$werror "$@" >"$dir.configure.log" 2>&1 ||
      { cat "$dir.configure.log"; return 1; }
  fi
}

# The main tree: application, WebAssembly modules, pages, tests, benchmarks.
build_main() {
  configure_tree "$root/build"
  # The nested WebAssembly build reads its job count from the environment.
  CMAKE_BUILD_PARALLEL_LEVEL=$jobs cmake --build "$root/build" -j "$jobs" "$@"
}
