#!/usr/bin/env bash
# Ctrl-C during a plug-in call in an interactive Octave session:
#
#   bash ctrl_c.sh <path to octave-cli> <toolbox dir>
#
# Octave runs in a detached tmux session on a socket of its own, so no terminal is needed. For
# vembarect, then vembarect_p, vembacirc_p, synfoc_p and mtconv on several threads: a call of many
# seconds is started, Ctrl-C is sent after about 2 s, and the call must end with "CTRL-C pressed!"
# (each worker of a threaded call saying it bails out) with the prompt back within 5 s; short
# calls must then give the results they gave before any interrupt. Last, Octave's own Ctrl-C must still
# stop a loop.
# Exits 0 on success, 1 with the pane's text on failure, 2 for a bad command line.
set -u

if [[ $# -ne 2 ]]; then
  echo "usage: ctrl_c.sh <path to octave-cli> <toolbox dir>" >&2
  exit 2
fi
octave=$1
toolbox=$(cd "$2" 2>/dev/null && pwd) || { echo "ctrl_c: no toolbox folder $2" >&2; exit 2; }
command -v tmux >/dev/null || { echo "ctrl_c: tmux not found" >&2; exit 2; }
command -v "$octave" >/dev/null || { echo "ctrl_c: no octave-cli at $octave" >&2; exit 2; }

socket="vemba-ctrl-c-$$-$RANDOM"
session=octave
prompt='octave:1>'  # until the first command sets its own
answer_wait=5      # seconds from Ctrl-C until the error and the prompt must be shown
start_wait=30      # seconds for Octave to start and for short commands

socket_path=""
label=Octave
# The trailing space keeps a final ';' from being taken for tmux's command separator.
run_suffix=' '
source "$(dirname "${BASH_SOURCE[0]}")/../tmux_session.sh"

q_toolbox=${toolbox//\'/\'\'}
env -u TMUX tmux -L "$socket" -f /dev/null new-session -d -s "$session" -x 220 -y 50 \
  "$(printf '%q' "$octave") --no-gui --norc --quiet --no-history; echo \"octave exit status \$?\"; sleep 600" \
  </dev/null || fail "tmux could not start a session"
socket_path=$(tm display-message -p '#{socket_path}')
tm set-option -t "$session" history-limit 10000 >/dev/null

# Markers are printed from two words ('%s:%s'), so that the typed command never shows them.
run "PS1('vemba>> '); more off; addpath('$q_toolbox'); printf('%s:%s\n', 'PATH', 'READY');"
prompt='vemba>>'
poll "$start_wait" shows "PATH:READY" || fail "Octave did not start or could not add the toolbox"

# The long calls: 800 points facing a 10 x 10 mm piston or a disc of radius 5 mm, of 2 um cells,
# some 0.1 s per point and thread here, so that even the threaded calls outlast the 2 s many
# times over. The short calls and their results before any interrupt.
run "PL = [zeros(800, 2), 20 * ones(800, 1)]; args = {[10 10], [0.002 0.002 0.01 3000], 0, [1 1500 0]};"
run "cargs = {5, [0.002 0.002 0.01 3000], 0, [1 1500 0]};"
run "PS = [0 0 20; 3 0 20; 5 5 20; 12 0 20]; sargs = {[10 10], [0.05 0.05 0.01 2000], 0, [1 1500 0]};"
run "csargs = {5, [0.05 0.05 0.01 2000], 0, [1 1500 0]};"
run "hs = vembarect(PS, sargs{:}); hp = vembarect_p(PS, sargs{:}, 1); printf('%s:%s=%d\n', 'BASE', 'EQUAL', isequal(hs, hp));"
check "BASE:EQUAL" "the short calls differ between the plug-ins before any interrupt"
run "hc = vembacirc(PS, csargs{:}); hcp = vembacirc_p(PS, csargs{:}, 1); printf('%s:%s=%d\n', 'BASE', 'CEQUAL', isequal(hc, hcp));"
check "BASE:CEQUAL" "the short calls differ between the circular plug-ins before any interrupt"
# On the axis the response is v * cp = 1500 m/s from the first arrival until the edge waves
# (at 13.4 us for the piston and 13.7 us for the disc).
run "printf('%s:%s=%d\n', 'BASE', 'PLATEAU', all(abs(median([hs(1340:1370, 1), hc(1340:1370, 1)]) - 1500) < 15));"
check "BASE:PLATEAU" "the short calls' on-axis plateau is not v * cp"
run "short_ok = @() isequal(vembarect(PS, sargs{:}), hs) && isequal(vembarect_p(PS, sargs{:}, 3), hs) && isequal(vembacirc(PS, csargs{:}), hc) && isequal(vembacirc_p(PS, csargs{:}, 3), hc);"

# The slices of the 800 points among 4 workers, and the line a worker prints for its slice.
slices=("1 -> 200" "201 -> 400" "401 -> 600" "601 -> 800")
bail_line='Thread for observation points %s bailing out!'
bail_out() { printf "$bail_line\n" "$1"; }

# interrupt <name> <call> [threaded]: starts the long call, sends Ctrl-C after about 2 s, checks
# the error and the prompt (and with "threaded" one more bail-out line of each of the 4
# workers), then the short calls.
interrupt() {
  local name=$1 call=$2 threaded=${3:-} before slice i
  local -a bailed=()
  before=$(count "CTRL-C pressed!")
  for slice in "${slices[@]}"; do bailed+=("$(count "$(bail_out "$slice")")"); done
  run "printf('%s:%s\n', '$name', 'RUNNING'); h = $call; printf('%s:%s\n', '$name', 'FINISHED');"
  poll 10 shows "$name:RUNNING" || fail "$name: the long call did not start"
  sleep 2
  prompt_back && fail "$name: the long call ended before Ctrl-C (make it longer)"
  tm send-keys -t "$session" C-c
  await_prompt "$name"
  (( $(count "CTRL-C pressed!") == before + 1 )) || fail "$name: no 'CTRL-C pressed!' after Ctrl-C"
  shows "error: $name: CTRL-C pressed!" || fail "$name: the interrupt is not $name's error"
  shows "$name:FINISHED" && fail "$name: the long call finished despite Ctrl-C"
  if [[ -n "$threaded" ]]; then
    i=0
    for slice in "${slices[@]}"; do
      (( $(count "$(bail_out "$slice")") == bailed[i] + 1 )) \
        || fail "$name: no 'bailing out' line of the worker for points $slice"
      i=$((i + 1))
    done
  fi
  run "printf('%s:%s=%d\n', '$name', 'SHORT', short_ok());"
  check "$name:SHORT" "$name: the short calls after the interrupt differ from before"
}

interrupt vembarect "vembarect(PL, args{:})"
echo "ctrl_c: vembarect interrupted"

interrupt vembarect_p "vembarect_p(PL, args{:}, 4)" threaded
echo "ctrl_c: vembarect_p interrupted"

interrupt vembacirc_p "vembacirc_p(PL, cargs{:}, 4)" threaded
echo "ctrl_c: vembacirc_p interrupted"

# The image reconstruction: 8,000 points each reached by 3,000,000 positions (some seconds per
# thread), on 4 workers.
run "SB = zeros(4, 3e6); ST = zeros(3e6, 3); SP = [zeros(8000, 2), ones(8000, 1)];"
slices=("1 -> 2000" "2001 -> 4000" "4001 -> 6000" "6001 -> 8000")
interrupt synfoc_p "synfoc_p(SB, ST, 0, 1, 1500, SP, Inf, 4)" threaded
echo "ctrl_c: synfoc_p interrupted"

# The time-domain convolution: 320 columns of 25,000 samples with a kernel of 200,000 (some
# 0.25 s per column and thread here, 20 s in all), on 4 workers; the short call's result before any interrupt of
# mtconv, and Octave's conv of the same column.
run "LA = ones(25000, 320); lb = ones(200000, 1); rand('state', 1); SA = rand(300, 7); sb = rand(16, 1);"
run "SC = mtconv(SA, sb, 3); printf('%s:%s=%d\n', 'BASE', 'CONV', max(abs(SC(:, 5) - conv(SA(:, 5), sb))) < 1e-12);"
check "BASE:CONV" "mtconv differs from conv before any interrupt"
run "short_ok = @() isequal(mtconv(SA, sb, 3), SC) && isequal(mtconv(SA, sb, 1), SC);"
slices=("1 -> 80" "81 -> 160" "161 -> 240" "241 -> 320")
bail_line='mtconv: thread for column %s bailing out!'
interrupt mtconv "mtconv(LA, lb, 4)" threaded
echo "ctrl_c: mtconv interrupted"

# The calls gave Octave its signal handlers back: Ctrl-C still stops a loop of Octave's own.
run "tic; while (toc < 30) end; printf('%s:%s\n', 'LOOP', 'FINISHED');"
sleep 1
tm send-keys -t "$session" C-c
await_prompt "Octave's own Ctrl-C no longer stops a loop"
shows "LOOP:FINISHED" && fail "Octave's loop ran to its end despite Ctrl-C"
echo "ctrl_c: Octave's own interrupt still works"

run "exit"
poll "$start_wait" shows "octave exit status 0" || fail "Octave did not quit cleanly"
echo "ctrl_c: PASS"
exit 0
