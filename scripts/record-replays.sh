#!/usr/bin/env bash
# Records the golden replays of tests/data/replays/ from real play of the real program under
# Xvfb, driven by xdotool, and stores with each recording what its replay must give: the
# report of the recorded run itself (NAME.expect: frames, outcome, digest) and the digest
# after every frame of a headless replay (NAME.trace).
#
#   scripts/record-replays.sh [BUILD] [NAME...]
#
# BUILD is the build folder (default build/); NAME is lost1, won1, lost2 or won2 (default: all
# four, side by side, each in its own Xvfb). A won level 1 takes about five minutes of wall
# time, a level 2 game about ten (it wins level 1 first).
#
# Re-run it whenever a change of the level data or of the game's rules is meant to change the
# games; the replay test (tests/e2e/test_replays.sh) names the replay and the first frame that
# differs. Each game starts on the title screen with Return. "lost" games leave the squad idle
# until the level is lost. "won" games defend: every 0.8 s of play (VK_RECORD_SLICE) the level
# is paused with Space, the screen is read for intruders inside the base (their red rings),
# the whole squad is selected with a drag box and sent to attack the intruder nearest the
# squad's medkit, or, with none inside, to heal at that medkit, and play resumes. A recording
# is checked before it is kept: its outcome must be the one asked for and a headless replay of
# it must end with the recorded digest. A game that fails that is played again (up to
# VK_RECORD_TRIES, default 3, times); the script fails if no try gives it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export SDL_AUDIODRIVER=dummy

# --- inside one Xvfb: play one game (internal: --play NAME BINARY FILE) --------------------
if [ "${1:-}" = --play ]; then
  name=$2 binary=$3 file=$4
  home=$(mktemp -d)
  trap 'rm -rf "$home"' EXIT
  export HOME=$home
  cd "$root"
  "$binary" --record "$file" >"$file.out" 2>"$file.err" &
  pid=$!
  window=
  for _ in $(seq 1 300); do
    for id in $(xdotool search --name '^Vaultkeep$' 2>/dev/null || true); do
      [ "$(xdotool getwindowgeometry "$id" | awk '/Geometry/ {print $2}')" = 1280x768 ] && window=$id
    done
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "$name: no window" >&2; kill "$pid"; exit 1; }
  sleep 1
  key() { xdotool key --window "$window" "$@" 2>/dev/null; }
  move() { xdotool mousemove --window "$window" "$1" "$2" 2>/dev/null; }
  click() { move "$1" "$2"; xdotool click 1 2>/dev/null; }
  shot=$home/shot.png
  # The centres "x y" of the intruders on screen, nearest the point ($1, $2) first: red pixels
  # widened into blobs, and of those the ones as large as an intruder's ring (door lights,
  # medkit crosses and the secret are smaller); a blob's box centre is the ring's centre.
  # Only intruders inside the base count ($3: the level's outdoor tiles, "x,y" a line): the
  # squad does not leave the base to chase the ones still outside.
  intruders() {
    import -window root -crop 1248x700+32+64 +repage "$shot" 2>/dev/null
    convert "$shot" -fx 'r > 0.7 && g < 0.3 && b < 0.3' -morphology Dilate Disk:4 \
      -define connected-components:verbose=true -define connected-components:area-threshold=60 \
      -connected-components 8 null: 2>/dev/null |
      awk -v px="$1" -v py="$2" -v outdoor="$3" '
        BEGIN { while ((getline tile < outdoor) > 0) out[tile] = 1 }
        $NF == "srgb(255,255,255)" {
          split($2, box, /[x+]/)
          if (box[1] >= 34 && box[2] >= 34 && box[1] < 200 && box[2] < 200) {
            x = int(box[3] + box[1] / 2 + 32); y = int(box[4] + box[2] / 2 + 64)
            # Its tile and the one above: a ring drawn across the edge of a wall counts outside.
            tx = int((x - 32) / 32); ty = int((y - 64) / 32)
            if (!((tx "," ty) in out) && !((tx "," (ty - 1)) in out))
              printf "%d %d %d\n", (x - px) * (x - px) + (y - py) * (y - py), x, y
          }
        }' | sort -n | awk '{print $2, $3}'
  }
  # The outdoor tiles of a level, "x,y" a line, into the file $2.
  outdoor_of() {
    convert "assets/level$1.png" txt:- | awk -F'[,: ()]+' '$3 == 0 && $4 == 255 && $5 == 0 { print $1 "," $2 }' >"$2"
  }
  # The fraction of white pixels in a region (WxH+X+Y) of a picture.
  white() {
    convert "$1" -crop "$2" +repage -fx 'r > 0.8 && g > 0.8 && b > 0.8' -format '%[fx:mean]' info:
  }
  # The whole map in a drag box: every unit of the squad, none of the intruders.
  select_squad() {
    move 34 66
    xdotool mousedown 1 2>/dev/null
    move 700 400
    move 1278 766
    xdotool mouseup 1 2>/dev/null
    sleep 0.1
  }
  # Seconds of play between two looks at the screen.
  slice=${VK_RECORD_SLICE:-0.8}
  # Plays level $1 until it ends, or for at most $2 seconds of play, defending from its
  # medkit nearest the squad: in every pause the squad attacks the intruder nearest that
  # post, or, with none in sight, goes back to the medkit and heals there.
  defend() {
    local level=$1 seconds=$2 played=0 target mx my
    read -r mx my < <(medkit_of "$level")
    outdoor_of "$level" "$home/outdoor"
    while awk -v p="$played" -v s="$seconds" 'BEGIN { exit !(p < s) }'; do
      # In play, with no pause banner over the map, white text where the end message puts
      # its hint line ("Click for the next level", centred in the window) means the level is
      # over; the next click would leave it.
      import -window root -crop 1248x700+32+64 +repage "$shot" 2>/dev/null
      if awk -v f="$(white "$shot" 120x10+528+341)" 'BEGIN { exit !(f > 0.08) }'; then
        return 0
      fi
      key space
      sleep 0.2
      target=$(intruders "$mx" "$my" "$home/outdoor" | head -n 1)
      select_squad
      # shellcheck disable=SC2086 # "x y"
      if [ -n "$target" ]; then click $target; else click "$mx" "$my"; fi
      sleep 0.1
      key space
      sleep "$slice"
      played=$(awk -v p="$played" -v s="$slice" 'BEGIN { print p + s }')
    done
  }
  # The centre of a level's medkit nearest its squad, in window pixels.
  medkit_of() {
    convert "assets/level$1.png" txt:- | awk -F'[,: ()]+' 'BEGIN { m = 0 }
      $4 == 131 && $5 == 5 { ux += $1; uy += $2; n++ }
      $3 == 255 && $4 == 21 && $5 == 241 { mx[m] = $1; my[m] = $2; m++ }
      END {
        ux /= n; uy /= n; best = 1e9
        for (i = 0; i < m; i++) { d = (mx[i] - ux) ^ 2 + (my[i] - uy) ^ 2; if (d < best) { best = d; k = i } }
        printf "%d %d\n", 32 * mx[k] + 48, 32 * my[k] + 80
      }'
  }
  key Return
  sleep 1
  case "$name" in
  lost1) sleep 110 ;;
  won1) defend 1 240 ;;
  lost2 | won2)
    defend 1 240
    sleep 1
    # The click after a won level loads the next one; on a loaded machine the load can take
    # a while, and the end message must be gone before the next level's defence looks for it.
    click 640 700
    for _ in $(seq 1 200); do
      import -window root -crop 1248x700+32+64 +repage "$shot" 2>/dev/null
      awk -v f="$(white "$shot" 120x10+528+341)" 'BEGIN { exit !(f > 0.08) }' || break
      sleep 0.1
    done
    sleep 1
    if [ "$name" = lost2 ]; then sleep 110; else defend 2 240; fi
    ;;
  esac
  sleep 1
  key Escape
  sleep 1
  key Escape
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  wait "$pid"
  exit 0
fi

# --- the recordings ----------------------------------------------------------------------
build=${1:-build}
shift || true
case "$build" in /*) ;; *) build="$root/$build" ;; esac
binary="$build/vaultkeep"
[ -x "$binary" ] || { echo "no program at $binary (build it first)" >&2; exit 1; }
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(lost1 won1 lost2 won2)
out="$root/tests/data/replays"
tries=${VK_RECORD_TRIES:-3}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

record() {
  local name=$1 want try file
  case "$name" in lost*) want=lost ;; won*) want=won ;; *) echo "unknown game $name" >&2; return 1 ;; esac
  local level=${name: -1}
  for try in $(seq 1 "$tries"); do
    file="$work/$name.$try.rec"
    "$root/scripts/with-display.sh" bash "$root/scripts/record-replays.sh" --play "$name" "$binary" "$file" ||
      { echo "$name: try $try: the game did not run to its end" >&2; continue; }
    grep '^replay: ' "$file.out" >"$file.expect" || true
    if ! grep -q "^replay: outcome $want, level $level," "$file.expect"; then
      echo "$name: try $try gave: $(grep outcome "$file.expect" || echo nothing)" >&2
      continue
    fi
    (cd "$root" && env -u DISPLAY HOME="$work" VAULTKEEP_REPLAY_TRACE="$file.trace" \
      "$binary" --replay "$file" --headless >"$file.replayed" 2>/dev/null) ||
      { echo "$name: try $try: the headless replay failed" >&2; continue; }
    if ! diff <(grep '^replay: ' "$file.replayed") "$file.expect" >/dev/null; then
      echo "$name: try $try: the headless replay ended otherwise than the recorded game" >&2
      continue
    fi
    cp "$file" "$out/$name.rec"
    cp "$file.expect" "$out/$name.expect"
    cp "$file.trace" "$out/$name.trace"
    echo "$name: $(tr '\n' ' ' <"$file.expect")"
    return 0
  done
  echo "$name: no try gave a $want game of level $level" >&2
  return 1
}

pids=()
for name in "${names[@]}"; do
  record "$name" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit $status
