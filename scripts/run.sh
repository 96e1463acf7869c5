#!/usr/bin/env bash
# Builds the toolbox and then runs the demo ("demo"), the whole test suite ("test"), the
# benchmarks ("bench", further arguments going to the benchmark, e.g. --benchmark_filter=vembacirc)
# or the Octave-side benchmarks ("bench-octave": every bench/*.m against the toolbox, in Octave).
# Installs the Debian packages it needs when any is missing (as root).
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VEMBA_BUILD:-$top/build}
what=${1:-test}

packages=(build-essential cmake clang libclang-rt-dev octave liboctave-dev libfftw3-dev
          libgtest-dev libbenchmark-dev tmux gnuplot-nox fonts-freefont-otf ghostscript)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages need root (apt-get install ${missing[*]})" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
mkdir -p "$build"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release > "$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$jobs"

case "$what" in
  demo)
    octave-cli --no-gui --norc --quiet --no-history "$top/examples/demo_rect.m" \
      "$build/toolbox" "$build/demo_rect.png"
    ;;
  test)
    ctest --test-dir "$build" --output-on-failure --timeout 900 -j "$jobs"
    ;;
  bench)
    "$build/bench_sir" "${@:2}"
    ;;
  bench-octave)
    for script in "$top"/bench/*.m; do
      octave-cli --no-gui --norc --quiet --no-history "$script" "$build/toolbox"
    done
    ;;
  *)
    echo "usage: $0 demo|test|bench|bench-octave" >&2
    exit 2
    ;;
esac
