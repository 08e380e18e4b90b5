# The window on screens of three sizes, each its own Xvfb: the window fits the screen, every
# text of the title is on it, a click on the drawn "Options" and on the drawn "Start" works, F11
# fills the screen and comes back, a resized window is remembered for the next start, and
# Video_Fullscreen=1 starts in full screen. With VK_WINDOW_SHOTS set to a folder, the
# screenshots of the title are kept there.
source "$(dirname "$0")/lib.sh"

OPTIONS="$HOME/.config/quillmoss/options"
XVFB_PID=
stop_xvfb() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  fi
}
trap 'cleanup; stop_xvfb' EXIT

# Starts a private Xvfb with a screen of $1 x $2 and points DISPLAY at it.
start_xvfb() {
  local fifo num=""
  fifo="$E2E_TMP/displayfd"
  rm -f "$fifo"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${1}x${2}x24" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  read -r -t 30 num <"$fifo" || true
  rm -f "$fifo"
  [ -n "$num" ] || fail "Xvfb ${1}x${2} did not start"
  export DISPLAY=":$num"
  for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "Xvfb ${1}x${2} did not answer"
}

# Waits for the program's window to take the size $1 and remembers its id. SDL names a small
# window before it sets the video mode, so a window of another size may show first.
wait_window_of() {
  local size=""
  for _ in $(seq 1 300); do
    kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended before its window appeared"
    for id in $(xdotool search --name '^Vaultkeep$' 2>/dev/null || true); do
      GAME_WINDOW=$id
      size=$(window_size)
      [ "$size" = "$1" ] && return 0
    done
    sleep 0.1
  done
  fail "on ${SCREEN_W}x$SCREEN_H the window is ${size:-missing}, not $1"
}

# Sets FX FY FW FH to where a 1280 x 768 picture lands in a window of $1 x $2: the largest
# rectangle of its shape that fits, centred (the window's own arithmetic, done again here).
fit() {
  if [ $(($1 * 768)) -le $(($2 * 1280)) ]; then
    FW=$1 FH=$(((2 * $1 * 768 + 1280) / 2560))
  else
    FH=$2 FW=$(((2 * $2 * 1280 + 768) / 1536))
  fi
  FX=$((($1 - FW) / 2)) FY=$((($2 - FH) / 2))
}

# Prints "x y w h" in screen pixels for a rectangle given in picture pixels.
on_screen() {
  echo "$((FX + $1 * FW / 1280)) $((FY + $2 * FH / 768)) $(($3 * FW / 1280)) $(($4 * FH / 768))"
}

shoot() {
  import -window root "$SHOT" 2>/dev/null
}

# True when more than a fraction $5 of a picture rectangle is text on screen: white or red,
# or what the expression $6 accepts.
text_in() {
  local x y w h
  read -r x y w h < <(on_screen "$1" "$2" "$3" "$4")
  shoot
  awk -v f="$(region_fraction "$x" "$y" "$w" "$h" "${6:-$WHITE || $RED}")" -v min="$5" 'BEGIN { exit !(f > min) }'
}
GREY='r > 0.5 && g > 0.5 && b > 0.5'

# True when the screen's two outer columns are black (no picture there: the bars, or the
# black border of the title) and something is drawn inside.
black_edges() {
  shoot
  local left right
  left=$(region_fraction 0 0 2 "$SCREEN_H" 'r < 0.05 && g < 0.05 && b < 0.05')
  right=$(region_fraction $((SCREEN_W - 2)) 0 2 "$SCREEN_H" 'r < 0.05 && g < 0.05 && b < 0.05')
  awk -v l="$left" -v r="$right" 'BEGIN { exit !(l > 0.99 && r > 0.99) }'
}

# Prints the screen-pixel centre "x y" of the drawn text inside a picture rectangle.
drawn_center() {
  local x y w h
  read -r x y w h < <(on_screen "$1" "$2" "$3" "$4")
  shoot
  convert "$SHOT" -crop "${w}x${h}+${x}+${y}" +repage -fx "($WHITE || $RED) ? 1 : 0" \
    -format '%@' info: 2>/dev/null |
    awk -v ox="$x" -v oy="$y" -F'[x+]' 'NF == 4 && $1 > 0 && $1 < 10000 { printf "%d %d\n", ox + $3 + $1 / 2, oy + $4 + $2 / 2 }'
}

# The title's texts in picture pixels: the name, Start, Options, Mute Music (top right) and
# the controls line along the bottom.
title_on_screen() {
  poll 20 "the title's name" text_in 440 200 400 110 0.02
  text_in 540 480 200 64 0.02 || fail "Start is not on the screen"
  text_in 540 570 200 64 0.02 || fail "Options is not on the screen"
  text_in 1080 0 200 44 0.02 || fail "Mute Music is not on the screen"
  text_in 240 730 800 36 0.01 "$GREY" || fail "the controls line is not on the screen"
}

# Clicks the centre of the drawn text in a picture rectangle (screen coordinates: in full
# screen the window is the screen).
click_drawn() {
  local cx cy
  read -r cx cy < <(drawn_center "$1" "$2" "$3" "$4")
  [ -n "${cx:-}" ] || fail "could not find the drawn $5"
  xdotool mousemove "$cx" "$cy"
  sleep 0.3
  xdotool click 1
}

# True when the level screen shows: the map covers most of the picture with colour.
level_shows() {
  local x y w h
  read -r x y w h < <(on_screen 32 64 1216 640)
  shoot
  awk -v f="$(region_fraction "$x" "$y" "$w" "$h" 'r > 0.1 || g > 0.1 || b > 0.1')" 'BEGIN { exit !(f > 0.5) }'
}

# One screen: $1 x $2, where the window must open at $3 x $4.
check_screen() {
  SCREEN_W=$1 SCREEN_H=$2
  local want="${3}x${4}"
  start_xvfb "$1" "$2"
  rm -f "$OPTIONS"
  start_game
  wait_window_of "$want"
  fit "$3" "$4"
  title_on_screen
  if [ -n "${VK_WINDOW_SHOTS:-}" ]; then
    cp "$SHOT" "$VK_WINDOW_SHOTS/title-${1}x${2}.png"
  fi

  # A click on the drawn Options opens the options screen.
  click_drawn 540 570 200 64 "Options"
  poll 10 "the options heading" text_in 540 60 200 100 0.02
  key Escape
  poll 10 "the title again" text_in 440 200 400 110 0.02

  # F11 fills the screen: the window takes the screen's size, the title is scaled into it.
  key F11
  poll 10 "the full-screen window" eval '[ "$(window_size)" = "${SCREEN_W}x${SCREEN_H}" ]'
  fit "$1" "$2"
  title_on_screen
  if [ "$1" = 1920 ]; then
    # Bars at both sides; a click there reaches nothing, on Options it opens the options.
    poll 5 "black bars" black_edges
    xdotool mousemove 20 $((FY + 599 * FH / 768)) click 1
    sleep 1
    text_in 540 60 200 100 0.02 && fail "a click on a bar opened the options"
    if [ -n "${VK_WINDOW_SHOTS:-}" ]; then
      cp "$SHOT" "$VK_WINDOW_SHOTS/fullscreen-${1}x${2}.png"
    fi
  fi
  key F11
  poll 10 "the window back at $want" eval '[ "$(window_size)" = "$want" ]'
  fit "$3" "$4"
  title_on_screen

  # Start opens the level.
  click_drawn 540 480 200 64 "Start"
  poll 20 "the level" level_shows
  if [ "$1" = 1920 ]; then
    # A resize by the window manager (none runs here: xdotool resizes the window itself): the
    # picture follows, and the next start opens at that size.
    key Escape
    poll 10 "the title before the resize" text_in 440 200 400 110 0.02
    xdotool windowsize "$GAME_WINDOW" 1600 700
    poll 10 "the resized window" eval '[ "$(window_size)" = 1600x700 ]'
    fit 1600 700
    title_on_screen
  fi
  kill "$GAME_PID"
  wait_exit 20
  [ "$GAME_STATUS" = 0 ] || fail "the program ended with status $GAME_STATUS"
  if [ "$1" = 1920 ]; then
    grep -qx 'Video_WindowWidth=1600' "$OPTIONS" && grep -qx 'Video_WindowHeight=700' "$OPTIONS" ||
      fail "the resized window's size was not saved: $(cat "$OPTIONS" 2>/dev/null)"
    start_game
    wait_window_of 1600x700
    title_on_screen
    kill "$GAME_PID"
    wait_exit 20
  fi

  # Video_Fullscreen=1 starts in full screen, and a click on the drawn Options works there.
  printf 'Video_Fullscreen=1\n' >"$OPTIONS"
  start_game
  wait_window_of "${SCREEN_W}x${SCREEN_H}"
  fit "$1" "$2"
  title_on_screen
  click_drawn 540 570 200 64 "Options"
  poll 10 "the options heading in full screen" text_in 540 60 200 100 0.02
  kill "$GAME_PID"
  wait_exit 20
  [ "$GAME_STATUS" = 0 ] || fail "the program ended with status $GAME_STATUS"
  stop_xvfb
}

check_screen 1024 600 1000 600
check_screen 1280 768 1280 768
check_screen 1920 1080 1280 768
echo "PASS"
