#!/usr/bin/python3
"""Defends the levels of a running game window for the golden-replay recordings (see
players/recordplayer.py; scripts/record-replays.sh runs it)."""
import os
import sys

sys.dont_write_bytecode = True  # no byte code in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from players import recordplayer  # noqa: E402

if __name__ == "__main__":
    sys.exit(recordplayer.main())
