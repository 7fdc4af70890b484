# Shared by scripts/run and scripts/test: install what the build needs,
# configure and build. Sourced, not run.
set -eu
ZELO_ROOT=$(cd "$(dirname "$0")/.." && pwd)
ZELO_BUILD=${ZELO_BUILD:-$ZELO_ROOT/build}
# Release keeps a cold build (CI) short; set ZELO_BUILD_TYPE=RelWithDebInfo
# for debugging symbols.
ZELO_BUILD_TYPE=${ZELO_BUILD_TYPE:-Release}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs every Debian package listed in scripts/packages.d/*.list that is
# not installed yet; lists are refreshed first only when something is missing.
install_packages() {
  wanted=$(cat "$ZELO_ROOT"/scripts/packages.d/*.list | sed 's/#.*//' | tr -s ' \t' '\n' | sort -u | grep -v '^$')
  missing=""
  for p in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing="$missing $p"
    fi
  done
  if [ -n "$missing" ]; then
    echo "Installing:$missing"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
  fi
}

# configure [cmake options]: configures $ZELO_BUILD once; later runs only
# pass the options on.
configure() {
  generator=""
  command -v ninja >/dev/null 2>&1 && generator="-G Ninja"
  if [ ! -f "$ZELO_BUILD/CMakeCache.txt" ]; then
    cmake -S "$ZELO_ROOT" -B "$ZELO_BUILD" $generator -DCMAKE_BUILD_TYPE="$ZELO_BUILD_TYPE" "$@"
  else
    cmake "$ZELO_BUILD" "$@" >/dev/null
  fi
}

# build [targets]: everything when no target is named.
build() {
  targets=""
  for t in "$@"; do targets="$targets --target $t"; done
  cmake --build "$ZELO_BUILD" --parallel "$(nproc)" $targets
}

configure_and_build() {
  configure "$@"
  build
}
