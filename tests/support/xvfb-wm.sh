#!/usr/bin/env bash
# Runs a command under its own X server (Xvfb, on a display it picks free) with the openbox
# window manager, then stops both. The command's exit status is returned.
#   xvfb-wm.sh [--size WxHxD] command [args...]
# Exits 77 (a skip for CTest's SKIP_RETURN_CODE) when Xvfb or openbox is not installed.
# In the command's environment: DISPLAY, QT_QPA_PLATFORM=xcb.
set -u
size=1280x1024x24
if [ "${1:-}" = "--size" ]; then size=$2; shift 2; fi
if [ $# -eq 0 ]; then echo "usage: $0 [--size WxHxD] command [args...]" >&2; exit 2; fi
for tool in Xvfb openbox xprop; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/deps.sh installs it)" >&2
    exit 77
  fi
done

work=$(mktemp -d)
xvfb_pid=""; wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# -displayfd lets the server take the first free display number and tell it back.
Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$work/display" ]; then
  echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1
fi
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

# An empty configuration folder keeps the user's own openbox settings out.
mkdir -p "$work/config"
XDG_CONFIG_HOME="$work/config" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
# The window manager is ready once it names itself on the root window.
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  kill -0 "$wm_pid" 2>/dev/null || break
  sleep 0.05
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  echo "openbox did not start:" >&2; cat "$work/openbox.log" >&2; exit 1
fi

export QT_QPA_PLATFORM=xcb
"$@"
