# Which per-user folder the game uses: "$XDG_CONFIG_HOME/quillmoss" when that variable is set,
# unless only the older "$HOME/.config/quillmoss" exists (then that one, with its options); with
# the variable unset or empty, "$HOME/.config/quillmoss" as ever. Each case starts the game
# with a fresh HOME and base folder, quits it with Escape and checks which folder was made and
# whose options were read.
source "$(dirname "$0")/lib.sh"

old="$HOME/.config/quillmoss"
# Starts the game, lets the title appear, quits; the exit status must be 0.
run_once() {
  start_game
  wait_window
  key Escape
  wait_exit 20
  [ "$GAME_STATUS" = 0 ] || fail "$1: exit status $GAME_STATUS"
}
# The music volume the game read from an options file, or "none".
volume_read() {
  sed -n 's/^Adding key: MusicVolume with value: \([0-9]*\) to section Sound$/\1/p' "$GAME_OUT" |
    tail -n 1 | grep . || echo none
}

# case name | XDG_CONFIG_HOME (X: a fresh folder, - unset) | old folder's volume (- none) |
# new folder's volume (- none) | folder expected in use (old or new) | volume expected read
while IFS='|' read -r name xdg old_volume new_volume used volume; do
  rm -rf "$HOME" "$E2E_TMP/xdg"
  mkdir -p "$HOME" "$E2E_TMP/xdg"
  case "$xdg" in
    X) export XDG_CONFIG_HOME="$E2E_TMP/xdg" ;;
    -) unset XDG_CONFIG_HOME ;;
    E) export XDG_CONFIG_HOME= ;;
  esac
  new="$E2E_TMP/xdg/quillmoss"
  if [ "$old_volume" != - ]; then
    mkdir -p "$old"
    echo "Sound_MusicVolume=$old_volume" >"$old/options"
  fi
  if [ "$new_volume" != - ]; then
    mkdir -p "$new"
    echo "Sound_MusicVolume=$new_volume" >"$new/options"
  fi
  run_once "$name"
  [ "$(volume_read)" = "$volume" ] || fail "$name: read the music volume $(volume_read), not $volume"
  if [ "$used" = new ]; then
    [ -d "$new" ] || fail "$name: $new was not made"
    [ "$old_volume" != - ] || [ ! -e "$HOME/.config" ] || fail "$name: $HOME/.config was made"
  else
    [ -d "$old" ] || fail "$name: $old was not made"
    [ "$new_volume" != - ] || [ ! -e "$new" ] || fail "$name: $new was made"
  fi
  echo "$name: the $used folder, music volume $volume"
done <<'CASES'
unset: the designed folder|-|-|-|old|none
unset: the old folder's options|-|20|-|old|20
empty counts as unset|E|20|-|old|20
set: a fresh folder|X|-|-|new|none
set: only the old folder is kept|X|20|-|old|20
set: both, the new one wins|X|20|33|new|33
set: only the new folder|X|-|33|new|33
CASES
echo "ok"
