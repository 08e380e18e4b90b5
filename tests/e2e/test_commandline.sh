# The command line of the real program: --help and --version (or -h and -V) exit 0 at once
# (no display needed), --version prints the project's version, and a usage error prints its
# reason and the usage to standard error with exit status 2.
source "$(dirname "$0")/lib.sh"
: "${VK_VERSION:?VK_VERSION must name the project version}"

run() {
  status=0
  env -u DISPLAY "$VK_BINARY" "$@" >"$GAME_OUT" 2>"$GAME_ERR" || status=$?
}

for help in --help -h; do
  run $help
  [ "$status" = 0 ] || fail "$help: status $status"
  for option in "-c FOLDER" "-s ADDRESS" "--check-level FILE" "--record FILE" "--replay FILE" \
    "--headless" "-h, --help" "-V, --version"; do
    grep -q -- "^  $option " "$GAME_OUT" || fail "$help does not list $option on a line of its own"
  done
  [ ! -s "$GAME_ERR" ] || fail "$help wrote to standard error"
done

for version in --version -V; do
  run $version
  [ "$status" = 0 ] || fail "$version: status $status"
  [ "$(cat "$GAME_OUT")" = "vaultkeep $VK_VERSION" ] || fail "$version printed '$(cat "$GAME_OUT")'"
done

# Each usage error: status 2, the reason on the first line of standard error, then the usage.
while IFS='|' read -r args reason; do
  # shellcheck disable=SC2086 # the arguments are words
  run $args
  [ "$status" = 2 ] || fail "'$args': status $status"
  [ "$(head -n 1 "$GAME_ERR")" = "vaultkeep: $reason" ] || fail "'$args': first line '$(head -n 1 "$GAME_ERR")'"
  grep -q '^usage: vaultkeep' "$GAME_ERR" || fail "'$args': no usage on standard error"
  grep -q -- '^  --replay FILE ' "$GAME_ERR" || fail "'$args': the usage lacks the options"
  [ ! -s "$GAME_OUT" ] || fail "'$args': wrote to standard output"
done <<'CASES'
--bogus|unknown option --bogus
-x|unknown option -x
level3.png|unexpected argument level3.png
--record|option --record needs FILE
--replay|option --replay needs FILE
-c|option -c needs FOLDER
--headless|--headless needs --replay FILE
--record a.rec --replay b.rec|--record and --replay cannot be used together
CASES
echo "ok"
