"""The players of the real game window: the screen player (screenplayer.py, a person-paced
player that knows only screenshots) and the defence of the golden-replay recordings
(recordplayer.py), the screen readers they share (screen.py), the policy thresholds that the
human-paced player of the tests reads too (policy.py, policy.txt), and the reader of the
state a headless replay dumps (statedump.py).

Run the players through the entry scripts next to this folder (tests/tools/screen-player.py,
tests/tools/record-player.py), which put tests/tools on the import path.
"""
