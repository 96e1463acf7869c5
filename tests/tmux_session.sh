# The driver of an interactive session in a detached tmux server, for the Ctrl-C tests: sourced
# by tests/octave/ctrl_c.sh and tests/python/ctrl_c.sh after they set
#   socket      the tmux server's socket name
#   session     the session's name
#   prompt      the interpreter's prompt as the pane shows it
#   start_wait  seconds for the interpreter to start and for short commands
#   label       the interpreter's name, for the pane dump on failure
#   run_suffix  what run() types after each command line (may be empty)
# and, for the cleanup, socket_path (the server's socket file, once known) and work (a scratch
# folder, or empty). Everything is removed and the server killed on every exit.

tm() { tmux -L "$socket" "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1
  [[ -n "${socket_path:-}" ]] && rm -f -- "$socket_path"
  [[ -n "${work:-}" ]] && rm -rf -- "$work"
}
trap cleanup EXIT
trap 'echo "ctrl_c: stopped by a signal" >&2; exit 1' INT TERM HUP

pane() { tm capture-pane -p -J -t "$session" -S - 2>/dev/null; }
fail() {
  echo "ctrl_c: FAIL: $*" >&2
  echo "----- $label pane -----" >&2
  pane >&2
  echo "-----------------------" >&2
  exit 1
}
# Milliseconds of wall-clock time (EPOCHREALTIME carries the locale's decimal mark).
now_ms() { local t=${EPOCHREALTIME/[.,]/}; echo $((t / 1000)); }
# poll <seconds> <command...>: runs the command every 50 ms until it succeeds (0) or the time is
# up (1), or the session is gone (1).
poll() {
  local deadline=$(( $(now_ms) + $1 * 1000 ))
  shift
  while :; do
    "$@" && return 0
    tm has-session -t "$session" 2>/dev/null || return 1
    (( $(now_ms) >= deadline )) && return 1
    sleep 0.05
  done
}
shows() { pane | grep -qF -- "$1"; }
count() { pane | grep -cF -- "$1"; }
# check <label> <failure text>: waits for the line "<label>=<0 or 1>" a command prints and
# fails unless it is 1.
check() {
  poll "$start_wait" shows "$1=" || fail "$2 (no answer)"
  shows "$1=1" || fail "$2"
}
# The pane's last non-blank line is a bare prompt: the interpreter waits for a command.
prompt_back() { [[ "$(pane | sed -e 's/[[:space:]]*$//' -e '/^$/d' | tail -n 1)" == "$prompt" ]]; }
# await_prompt <what>: after a Ctrl-C the prompt must be back within answer_wait seconds. On a
# failure the wait goes on for up to start_wait seconds more, so that the report tells a late
# answer (and how late) from none at all.
await_prompt() {
  local sent
  sent=$(now_ms)
  poll "$answer_wait" prompt_back && return 0
  poll "$start_wait" prompt_back \
    && fail "$1: the prompt came back only $(( $(now_ms) - sent )) ms after Ctrl-C (at most $answer_wait s)"
  fail "$1: no prompt within $(( answer_wait + start_wait )) s of Ctrl-C"
}
# run <text>: waits for the prompt, types one command line (shorter than the pane is wide) and
# its suffix, and presses Enter.
run() {
  poll "$start_wait" prompt_back || fail "no prompt for the command: $1"
  tm send-keys -t "$session" -l -- "$1$run_suffix" && tm send-keys -t "$session" Enter
}
