#!/usr/bin/env bash
# Runs a command with an X display: the current one if DISPLAY is set, otherwise a private
# Xvfb on a free display number that is stopped when the command ends.
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
num=90
while [ -e "/tmp/.X${num}-lock" ] || [ -e "/tmp/.X11-unix/X${num}" ]; do
  num=$((num + 1))
done
# -noreset: otherwise Xvfb resets when its last client leaves and the next one can fail to connect.
Xvfb ":$num" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; wait $xvfb_pid 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  if DISPLAY=":$num" xdpyinfo >/dev/null 2>&1; then break; fi
  sleep 0.1
done
export DISPLAY=":$num"
"$@"
