#!/usr/bin/env bash
# Ctrl-C during a call in an interactive Python session:
#
#   bash ctrl_c.sh <path to python3> <folder of the package vemba (build/python)>
#
# Python runs in a detached tmux session on a socket of its own, so no terminal is needed. For
# vembarect, vembarect_p, synfoc_p and mtconv on several threads: a call of many seconds is
# started, Ctrl-C is sent after about 2 s, and the call must end with
# "KeyboardInterrupt: CTRL-C pressed!" (each worker of a threaded call saying it bails out) with
# the prompt back within 5 s; short calls must then give the results they gave before any
# interrupt. Then a call on another thread: Ctrl-C ends it and reaches the main thread. Last,
# Python's own Ctrl-C must still stop a loop of its own and a blocking read of the terminal (which
# it would not if the handler had come back with other flags).
# Exits 0 on success, 1 with the pane's text on failure, 2 for a bad command line.
set -u

if [[ $# -ne 2 ]]; then
  echo "usage: ctrl_c.sh <path to python3> <folder of the package vemba>" >&2
  exit 2
fi
python=$1
package=$(cd "$2" 2>/dev/null && pwd) || { echo "ctrl_c: no folder $2" >&2; exit 2; }
command -v tmux >/dev/null || { echo "ctrl_c: tmux not found" >&2; exit 2; }
command -v "$python" >/dev/null || { echo "ctrl_c: no python at $python" >&2; exit 2; }
[[ -d "$package/vemba" ]] || { echo "ctrl_c: no package vemba in $package" >&2; exit 2; }

socket="vemba-py-ctrl-c-$$-$RANDOM"
session=python
prompt='>>>'
answer_wait=5      # seconds from Ctrl-C until the exception and the prompt must be shown
start_wait=30      # seconds for Python to start and for short commands

work=$(mktemp -d)
socket_path=""
label=Python
run_suffix=''
source "$(dirname "${BASH_SOURCE[0]}")/../tmux_session.sh"

# What the session uses, defined once. Markers are printed from two words ('%s:%s'), so that
# the typed command never shows them.
cat > "$work/setup.py" <<'EOF'
import sys, threading, time
import numpy as np
import vemba
# 800 points facing a 10 x 10 mm piston of 2 um cells: some 0.1 s per point and thread here, so
# that even the threaded calls outlast the 2 s many times over.
PL = np.column_stack([np.zeros(800), np.zeros(800), np.full(800, 20.0)])
args = (PL, [10, 10], [0.002, 0.002, 0.01, 3000], 0, [1, 1500, 0])
PS = [[0, 0, 20], [3, 0, 20], [5, 5, 20], [12, 0, 20]]
sargs = (PS, [10, 10], [0.05, 0.05, 0.01, 2000], 0, [1, 1500, 0])
hs = vemba.vembarect(*sargs)
SA = np.random.default_rng(1).random((300, 7)); sb = np.random.default_rng(2).random(16)
SC = vemba.mtconv(SA, sb, 3)
def short_ok():
    return (np.array_equal(vemba.vembarect(*sargs), hs)
            and np.array_equal(vemba.vembarect_p(*sargs, 3), hs)
            and np.array_equal(vemba.mtconv(SA, sb, 3), SC)
            and np.array_equal(vemba.mtconv(SA, sb, 1), SC))
# The image reconstruction: 8,000 points each reached by 3,000,000 positions.
SB = np.zeros((4, 3_000_000), order="F"); ST = np.zeros((3_000_000, 3), order="F")
SP = np.column_stack([np.zeros(8000), np.zeros(8000), np.ones(8000)])
# The time-domain convolution: 320 columns of 25,000 samples with a kernel of 200,000 (some
# 0.25 s per column and thread here, 20 s in all).
LA = np.ones((25000, 320), order="F"); lb = np.ones(200000)
seen = []
def in_background():
    try:
        vemba.vembarect(*args)
    except BaseException as e:
        seen.append(e)
print("%s:%s=%d" % ("BASE", "EQUAL", np.array_equal(vemba.vembarect_p(*sargs, 1), hs)))
EOF

env -u TMUX tmux -L "$socket" -f /dev/null new-session -d -s "$session" -x 220 -y 50 \
  "env PYTHONPATH=$(printf '%q' "$package") VEMBA_CELL_MODEL=point $(printf '%q' "$python") -q; echo \"python exit status \$?\"; sleep 600" \
  </dev/null || fail "tmux could not start a session"
socket_path=$(tm display-message -p '#{socket_path}')
tm set-option -t "$session" history-limit 10000 >/dev/null

run "exec(open('$work/setup.py').read())"
check "BASE:EQUAL" "Python did not start, or the short calls differ between the twins"

slices=("1 -> 200" "201 -> 400" "401 -> 600" "601 -> 800")
bail_line='Thread for observation points %s bailing out!'
bail_out() { printf "$bail_line\n" "$1"; }
ki="KeyboardInterrupt: CTRL-C pressed!"

# interrupt <name> <call> [threaded]: starts the long call, sends Ctrl-C after about 2 s, checks
# the exception and the prompt (and with "threaded" one more bail-out line of each of the 4
# workers), then the short calls.
interrupt() {
  local name=$1 call=$2 threaded=${3:-} before slice i
  local -a bailed=()
  before=$(count "$ki")
  for slice in "${slices[@]}"; do bailed+=("$(count "$(bail_out "$slice")")"); done
  run "print('%s:%s' % ('$name', 'RUNNING')); h = $call; print('%s:%s' % ('$name', 'FINISHED'))"
  poll 10 shows "$name:RUNNING" || fail "$name: the long call did not start"
  sleep 2
  prompt_back && fail "$name: the long call ended before Ctrl-C (make it longer)"
  tm send-keys -t "$session" C-c
  await_prompt "$name"
  (( $(count "$ki") == before + 1 )) || fail "$name: no '$ki' after Ctrl-C"
  shows "$name:FINISHED" && fail "$name: the long call finished despite Ctrl-C"
  if [[ -n "$threaded" ]]; then
    i=0
    for slice in "${slices[@]}"; do
      (( $(count "$(bail_out "$slice")") == bailed[i] + 1 )) \
        || fail "$name: no 'bailing out' line of the worker for points $slice"
      i=$((i + 1))
    done
  fi
  run "print('%s:%s=%d' % ('$name', 'SHORT', short_ok()))"
  check "$name:SHORT" "$name: the short calls after the interrupt differ from before"
}

interrupt vembarect "vemba.vembarect(*args)"
echo "ctrl_c: vembarect interrupted"

interrupt vembarect_p "vemba.vembarect_p(*args, 4)" threaded
echo "ctrl_c: vembarect_p interrupted"

slices=("1 -> 2000" "2001 -> 4000" "4001 -> 6000" "6001 -> 8000")
interrupt synfoc_p "vemba.synfoc_p(SB, ST, 0, 1, 1500, SP, np.inf, 4)" threaded
echo "ctrl_c: synfoc_p interrupted"

slices=("1 -> 80" "81 -> 160" "161 -> 240" "241 -> 320")
bail_line='mtconv: thread for column %s bailing out!'
interrupt mtconv "vemba.mtconv(LA, lb, 4)" threaded
echo "ctrl_c: mtconv interrupted"

# A call on another thread while the main thread waits for it: Ctrl-C ends the call (which
# raises in its thread) and the main thread's wait (as it would without the call).
before=$(count "KeyboardInterrupt")
run "t = threading.Thread(target=in_background); t.start(); print('%s:%s' % ('THREAD', 'RUNNING')); t.join(); print('%s:%s' % ('THREAD', 'JOINED'))"
poll 10 shows "THREAD:RUNNING" || fail "the call on a thread did not start"
sleep 2
prompt_back && fail "the call on a thread ended before Ctrl-C"
tm send-keys -t "$session" C-c
await_prompt "the call on a thread"
(( $(count "KeyboardInterrupt") > before )) || fail "the main thread got no KeyboardInterrupt"
shows "THREAD:JOINED" && fail "the main thread's join ended without KeyboardInterrupt"
run "t.join(10); print('%s:%s=%d' % ('THREAD', 'ENDED', not t.is_alive() and len(seen) == 1 and str(seen[0]) == 'CTRL-C pressed!'))"
check "THREAD:ENDED" "the call on the thread did not end with 'CTRL-C pressed!'"
echo "ctrl_c: a call on another thread interrupted"

# The calls gave Python its handlers back: Ctrl-C still stops a loop of Python's own, and a read
# of the terminal.
run "print('%s:%s' % ('LOOP', 'RUNNING')); t0 = time.time()"
run "exec('while time.time() - t0 < 30: pass')"
sleep 1
tm send-keys -t "$session" C-c
await_prompt "Python's own Ctrl-C no longer stops a loop"
run "print('%s:%s=%d' % ('LOOP', 'STOPPED', time.time() - t0 < 20))"
check "LOOP:STOPPED" "Python's loop ran to its end despite Ctrl-C"
run "print('%s:%s' % ('READ', 'WAITING')); line = sys.stdin.readline(); print('%s:%s' % ('READ', 'RETURNED'))"
poll 10 shows "READ:WAITING" || fail "the read did not start"
sleep 1
tm send-keys -t "$session" C-c
await_prompt "Ctrl-C no longer ends a read of the terminal"
shows "READ:RETURNED" && fail "the read returned instead of raising KeyboardInterrupt"
echo "ctrl_c: Python's own interrupt still works"

run "exit()"
poll "$start_wait" shows "python exit status 0" || fail "Python did not quit cleanly"
echo "ctrl_c: PASS"
exit 0
