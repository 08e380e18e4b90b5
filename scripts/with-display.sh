#!/usr/bin/env bash
# Runs a command with an X display: the current one if DISPLAY is set, otherwise a private
# Xvfb that is stopped when the command ends. Xvfb picks a free display number itself
# (-displayfd), so several runs on one machine never share or fight over a server.
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
fifo=$(mktemp -u)
mkfifo "$fifo"
# -noreset: otherwise Xvfb resets when its last client leaves and the next one can fail to connect.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; wait $xvfb_pid 2>/dev/null || true; rm -f "$fifo"' EXIT
num=""
read -r -t 30 num <"$fifo" || true
rm -f "$fifo"
[ -n "$num" ] || { echo "with-display: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$num"
for _ in $(seq 1 100); do
  if xdpyinfo >/dev/null 2>&1; then break; fi
  sleep 0.1
done
"$@"
