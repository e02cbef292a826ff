# The X session of the desktop tests, sourced by each with its bin and out
# set: its tools or exit 77 (skipped), a home of the run's own below out, a
# display of its own (the one ZELK_TEST_DISPLAY names, else a free one the
# server picks) of W x H with a window manager, and what the programs it
# starts leave behind killed at the end.
#
#   source "$(dirname "$0")/x_session.sh"
#   requireTools Xvfb openbox xprop xdotool import
#   startXSession 1280 1024

requireTools() {
  local tool
  for tool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
}

# Processes to kill at the end, the last started first.
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null; done
  wait 2>/dev/null
}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

startXSession() {
  W=$1
  H=$2
  rm -rf "$out"
  mkdir -p "$out/home" "$out/shots"
  work=$out
  export HOME=$out/home XDG_CONFIG_HOME=$out/home/.config XDG_RUNTIME_DIR=$out/home/run
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  trap cleanup EXIT
  trap 'exit 2' INT TERM
  if [ -n "${ZELK_TEST_DISPLAY:-}" ]; then
    Xvfb ":$ZELK_TEST_DISPLAY" -screen 0 "${W}x${H}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    echo "$ZELK_TEST_DISPLAY" >"$work/display"
    sleep 1
  else
    exec 5>"$work/display"
    Xvfb -displayfd 5 -screen 0 "${W}x${H}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    exec 5>&-
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  fi
  export DISPLAY=:$(head -1 "$work/display")
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
  echo "display $DISPLAY"
  export QT_QPA_PLATFORM=xcb
}

shot() { import -window root "$out/shots/$1.png"; }

# Waits until a visible window whose title matches appears, other than the
# one given second; echoes its id.
waitWindow() {
  local id=""
  # Up to a minute: a whole suite running beside can slow a start that long.
  for _ in $(seq 600); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vx "${2:-none}" | head -1)
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}
