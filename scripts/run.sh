#!/usr/bin/env bash
# Builds the toolbox and then runs the demo ("demo": the table of demo_rect.m, then every example
# drawn to build/gallery/NAME.png), the whole test suite ("test"), the
# benchmarks of the standalone host ("bench", further arguments going to the benchmark, e.g.
# --benchmark_filter=vembacirc), the benchmarks in GNU Octave ("bench-octave": every
# bench/bench_*.m, or with names only those, e.g. "bench-octave mtconv" for bench/bench_mtconv.m)
# or the Python module against Octave ("bench-python"), or the long random search of the fuzz
# target on all cores ("fuzz [SECONDS]", 1800 by default; corpus and findings in
# $VEMBA_FUZZ_DIR, by default ~/.cache/vemba/fuzz).
# Installs the Debian packages it needs when any is missing (as root).
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VEMBA_BUILD:-$top/build}
what=${1:-test}

packages=(build-essential cmake clang libclang-rt-dev octave liboctave-dev libfftw3-dev
          libgtest-dev libbenchmark-dev tmux gnuplot-nox fonts-freefont-otf ghostscript
          pybind11-dev python3-pybind11 python3-dev python3-numpy python3-pytest python3-venv
          python3-dask python3-distributed python3-h5py python3-matplotlib python3-numpydoc
          python3-mypy)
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
    # The demo's table first, then every picture of the gallery.
    gallery="$build/gallery"
    mkdir -p "$gallery"
    examples=(demo_rect closed_forms beam_array annular_focus saft_image attenuated_pulse
              pulse_echo phantom_rf plane_wave_image frame)
    for name in "${examples[@]}"; do
      echo
      echo "== examples/$name.m"
      octave-cli --no-gui --norc --quiet --no-history "$top/examples/$name.m" \
        "$build/toolbox" "$gallery/$name.png"
    done
    echo
    echo "The pictures of the gallery are in $gallery:"
    for name in "${examples[@]}"; do echo "  $gallery/$name.png"; done
    ;;
  test)
    ctest --test-dir "$build" --output-on-failure --timeout 900 -j "$jobs"
    ;;
  bench)
    "$build/bench_sir" "${@:2}"
    ;;
  bench-octave)
    scripts=()
    if [ $# -gt 1 ]; then
      for name in "${@:2}"; do scripts+=("$top/bench/bench_$name.m"); done
    else
      scripts=("$top"/bench/bench_*.m)
    fi
    for script in "${scripts[@]}"; do
      [ -f "$script" ] || { echo "No benchmark $script" >&2; exit 2; }
      octave-cli --no-gui --norc --quiet --no-history "$script" "$build/toolbox"
    done
    ;;
  bench-python)
    # Debian's interpreter, which has the python3-* packages the module is built against.
    /usr/bin/python3 "$top/bench/bench_python.py" "$build" "${@:2}"
    ;;
  fuzz)
    # The long random search: a new seed every run, on every core that the memory allows (each
    # worker may take up to 4 GB), starting from the checked-in seeds and from what earlier runs
    # kept. New inputs go to a corpus outside the tree; inputs that break an invariant, crash,
    # run out of memory or time go to the findings folder, and the search goes on past them.
    seconds=${2:-1800}
    fuzzer="$build/sanitized/fuzz_sir"
    [ -x "$fuzzer" ] || { echo "No $fuzzer (the sanitized build needs clang)" >&2; exit 1; }
    dir=${VEMBA_FUZZ_DIR:-$HOME/.cache/vemba/fuzz}
    mkdir -p "$dir/corpus" "$dir/findings"
    memory_gb=$(awk '/MemTotal/ { print int($2 / 1048576) }' /proc/meminfo)
    workers=$(( jobs < memory_gb / 2 ? jobs : memory_gb / 2 ))
    [ "$workers" -ge 1 ] || workers=1
    log="$dir/fuzz-$(date +%Y%m%d-%H%M%S).log"
    echo "Fuzzing for $seconds s on $workers workers; corpus $dir/corpus, log $log"
    before=$(ls "$dir/findings" | wc -l)
    VEMBA_CELL_MODEL=point "$fuzzer" -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 \
      -ignore_ooms=1 -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=60 \
      -print_final_stats=1 -artifact_prefix="$dir/findings/" "$dir/corpus" "$top/fuzz/seeds" \
      > "$log" 2>&1 || true
    grep -E '^#[0-9]+: cov:' "$log" | tail -1
    echo "Corpus: $(ls "$dir/corpus" | wc -l) inputs"
    found=$(ls "$dir/findings" | wc -l)
    echo "Findings: $((found - before)) new, $found in all in $dir/findings"
    if [ "$found" -gt 0 ]; then
      echo "To see a finding's calls and their outcomes:"
      echo "  VEMBA_CELL_MODEL=point VEMBA_FUZZ_TRACE=1 $fuzzer FILE"
      echo "Once its fault is mended, keep it as a seed: add to fuzz/make_seeds.py, before main(),"
      echo "  # what the input is and what it broke"
      echo "  SEEDS[\"regression_NAME\"] = base64.b64decode(\"<the output of base64 -w0 FILE>\")"
      echo "then run python3 fuzz/make_seeds.py and commit fuzz/make_seeds.py and fuzz/seeds/."
    fi
    ;;
  *)
    echo "usage: $0 demo|test|bench|bench-octave|bench-python|fuzz [name ... | SECONDS]" >&2
    exit 2
    ;;
esac
