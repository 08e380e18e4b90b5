# Without a display (DISPLAY unset or empty, no SDL_VIDEODRIVER asked for) the game says so in
# one line and exits with status 1 before SDL starts: on a terminal, nothing but that line
# comes out (no escape sequences of a text-mode video driver: alternate screen, hidden cursor,
# mouse tracking). An SDL_VIDEODRIVER given by the caller is left to SDL, and a headless replay
# needs no display.
source "$(dirname "$0")/lib.sh"
command -v script >/dev/null || fail "script (bsdutils) is not installed"

message="no display: set DISPLAY or run on a desktop"
# Runs the program on a terminal of its own (script gives it one) with the given environment
# changes; its terminal output goes to $E2E_TMP/tty, its status to $status.
on_terminal() {
  status=0
  env "$@" SDL_AUDIODRIVER=dummy timeout 30 script -qec "'$VK_BINARY'" /dev/null \
    </dev/null >"$E2E_TMP/tty" 2>&1 || status=$?
}

for display in unset empty; do
  if [ "$display" = unset ]; then
    on_terminal -u DISPLAY -u SDL_VIDEODRIVER
  else
    on_terminal -u SDL_VIDEODRIVER DISPLAY=
  fi
  [ "$status" = 1 ] || fail "DISPLAY $display: exit status $status, not 1"
  # The terminal turns the newline into carriage return and newline.
  [ "$(tr -d '\r' <"$E2E_TMP/tty")" = "$message" ] || {
    od -c "$E2E_TMP/tty" | head -n 20 >&2
    fail "DISPLAY $display: the terminal got more or other than the message"
  }
  if grep -q $'\e' "$E2E_TMP/tty"; then fail "DISPLAY $display: escape sequences on the terminal"; fi
  echo "DISPLAY $display: the message alone, status 1"
done

# Outside a terminal too, on standard error, and the same through the replay's window.
status=0
env -u DISPLAY -u SDL_VIDEODRIVER "$VK_BINARY" >"$GAME_OUT" 2>"$GAME_ERR" || status=$?
[ "$status" = 1 ] || fail "no terminal: exit status $status"
[ "$(cat "$GAME_ERR")" = "$message" ] || fail "no terminal: standard error is not the message"
status=0
env -u DISPLAY -u SDL_VIDEODRIVER "$VK_BINARY" --replay "$VK_SOURCE_DIR/tests/data/replays/lost1.rec" \
  >"$GAME_OUT" 2>"$GAME_ERR" || status=$?
[ "$status" = 1 ] && grep -qxF "$message" "$GAME_ERR" || fail "a windowed replay without a display"

# A driver the caller names is SDL's business: no such message (the dummy driver has no GL,
# so the start fails later, in its own words).
status=0
env -u DISPLAY SDL_VIDEODRIVER=dummy timeout 30 "$VK_BINARY" >"$GAME_OUT" 2>"$GAME_ERR" || status=$?
if grep -qF "$message" "$GAME_ERR"; then fail "the message although SDL_VIDEODRIVER is set"; fi
[ "$status" != 0 ] || fail "a GL window opened on the dummy driver"

# The headless replay and the level checker need no display.
env -u DISPLAY -u SDL_VIDEODRIVER "$VK_BINARY" --replay "$VK_SOURCE_DIR/tests/data/replays/lost1.rec" \
  --headless >"$GAME_OUT" 2>"$GAME_ERR" || fail "the headless replay failed without a display"
grep -q '^replay: outcome lost' "$GAME_OUT" || fail "the headless replay printed no outcome"
env -u DISPLAY -u SDL_VIDEODRIVER "$VK_BINARY" --check-level "$VK_SOURCE_DIR/assets/level1.png" \
  >"$GAME_OUT" 2>"$GAME_ERR" || fail "the level checker failed without a display"
echo "ok"
