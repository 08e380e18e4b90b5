# "--level FILE" of the real program: a level the checker refuses gives its error lines on
# standard error and status 1 before any window opens; a good one (any name, any folder) is
# played at once, a loss and a click play it again, Escape returns to the title. The run's
# recording names the file with its checksum, and its replay finds the file where it was or
# beside the recording, or says which file it needs.
source "$(dirname "$0")/lib.sh"

# A level that an idle squad loses within seconds: an entry door on open ground, a door into
# the room, the secret just inside.
make_quick_level() {
  convert -size 9x7 xc:black -fill lime -draw 'rectangle 1,1 7,1' -draw 'point 1,2' \
    -draw 'rectangle 5,2 7,2' -fill blue -draw 'point 3,2' -fill 'rgb(85,47,0)' \
    -draw 'point 5,3' -fill white -draw 'rectangle 1,4 7,5' -fill red -draw 'rectangle 3,4 4,4' \
    -fill 'rgb(0,131,5)' -draw 'point 1,5' "PNG32:$1"
}

folder="$E2E_TMP/some levels"
mkdir -p "$folder"
level="$folder/quick one.png"
make_quick_level "$level"

# Refused files: nothing but the checker's error lines, status 1, and no display needed (a
# window would need one).
convert -size 6x4 xc:white "PNG32:$folder/nobody.png"
echo "no picture" >"$folder/junk.png"
for bad in nobody junk; do
  status=0
  env -u DISPLAY "$VK_BINARY" --level "$folder/$bad.png" >"$GAME_OUT" 2>"$GAME_ERR" || status=$?
  [ "$status" = 1 ] || fail "$bad: status $status"
  [ -s "$GAME_ERR" ] || fail "$bad: nothing on standard error"
  grep -qv '^error: ' "$GAME_ERR" && fail "$bad: standard error holds more than error lines"
  [ -s "$GAME_OUT" ] && fail "$bad: the program printed on standard output"
  # The very lines the checker prints for the file.
  "$VK_BINARY" --check-level "$folder/$bad.png" >"$E2E_TMP/check" || true
  grep '^error: ' "$E2E_TMP/check" | diff - "$GAME_ERR" >&2 || fail "$bad: not the checker's error lines"
done
grep -q '^error: the level has no unit' "$GAME_ERR" && fail "junk.png: the wrong verdict"

# The good level, recorded.
rec="$E2E_TMP/run.rec"
start_game --level "$level" --record "$rec"
wait_window
poll 20 "the HUD line" region_has 300 20 700 35 "$WHITE" 0.02
poll 90 "the end message of the lost level" region_has 340 340 600 90 "$WHITE" 0.02
click_at 640 600
poll 20 "the level played again (the message gone)" region_lacks 340 340 600 90 "$WHITE" 0.005
key Escape
poll 20 "the title after Escape" region_has 440 200 400 110 "$WHITE" 0.02
key Escape
wait_exit 20
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
# Loaded twice: at the start and after the click.
[ "$(grep -c '^#o      #$' "$GAME_OUT")" = 2 ] || fail "the level was not loaded twice"

# The recording names the file and its checksum.
grep -q "^play [0-9a-f]\{16\} $level\$" "$rec" || fail "the recording does not name the level file"
replay() {
  status=0
  "$VK_BINARY" --replay "$1" --headless >"$GAME_OUT" 2>"$GAME_ERR" || status=$?
}
replay "$rec"
[ "$status" = 0 ] || fail "replay: status $status: $(cat "$GAME_ERR")"
grep '^replay: digest' "$GAME_OUT" >"$E2E_TMP/digest" || fail "replay: no digest"

# Moved beside the recording, the file is found there and the replay ends the same.
moved="$E2E_TMP/moved"
mkdir -p "$moved"
mv "$level" "$moved/"
cp "$rec" "$moved/run.rec"
replay "$moved/run.rec"
[ "$status" = 0 ] || fail "replay beside: status $status: $(cat "$GAME_ERR")"
grep '^replay: digest' "$GAME_OUT" | diff - "$E2E_TMP/digest" >&2 || fail "replay beside: another end"

# Another file under the name is not the one recorded; with none, the message names the file.
convert "$moved/quick one.png" -fill white -draw 'point 7,5' "PNG32:$moved/quick one.png"
replay "$moved/run.rec"
[ "$status" = 1 ] || fail "replay with a changed file: status $status"
grep -q "level file $level (checksum [0-9a-f]\{16\})" "$GAME_ERR" ||
  fail "replay with a changed file: the message does not name the file: $(cat "$GAME_ERR")"
echo "ok"
