#!/usr/bin/env bash
# A SIGTERM during a plug-in call ends Octave as it ends it without one:
#
#   bash sigterm.sh <path to octave-cli> <toolbox dir>
#
# For vembarect and vembarect_p, Octave runs a script whose call takes many seconds, in a folder of
# its own (Octave saves its variables there as it stops); the script's process is sent SIGTERM
# after about 2 s. Octave must stop with its own "fatal: caught signal Terminated" and a failing
# exit status, and the script must not go on past the call. Then the same with a script that only
# waits, as the reference of what Octave does.
# Exits 0 on success, 1 with the output on failure, 2 for a bad command line.
set -u

if [[ $# -ne 2 ]]; then
  echo "usage: sigterm.sh <path to octave-cli> <toolbox dir>" >&2
  exit 2
fi
octave=$1
toolbox=$(cd "$2" 2>/dev/null && pwd) || { echo "sigterm: no toolbox folder $2" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # name, the script's lines
  local name=$1
  printf '%s\n' "addpath('$toolbox');" "P = [(0:3)' zeros(4, 1) 30 * ones(4, 1)];" \
    'printf ("started\n"); fflush (stdout);' "$2" 'printf ("went on\n");' > "$work/$name.m"
  (cd "$work" && exec "$octave" --no-gui --norc --quiet --no-history "$name.m") \
    > "$work/$name.out" 2>&1 &
  local pid=$!
  for _ in $(seq 100); do
    grep -q started "$work/$name.out" 2>/dev/null && break
    sleep 0.1
  done
  sleep 2
  kill -TERM "$pid"
  wait "$pid"
  local status=$?
  if [[ $status -eq 0 ]] || ! grep -q 'fatal: caught signal Terminated' "$work/$name.out" ||
     grep -q 'went on' "$work/$name.out"; then
    echo "sigterm: $name: exit status $status, output:" >&2
    cat "$work/$name.out" >&2
    return 1
  fi
}

failed=0
run waiting 'pause (20);' || failed=1
run serial "vembarect (P, [40 40], [0.001 0.001 0.01 4000], 0, [1 1500 0]);" || failed=1
run threaded "vembarect_p (P, [40 40], [0.001 0.001 0.01 4000], 0, [1 1500 0], 4);" || failed=1
exit $failed
