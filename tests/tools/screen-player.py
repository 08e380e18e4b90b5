#!/usr/bin/python3
"""Plays a level of the real game window with a person's limits, from screenshots only (see
players/screenplayer.py for what it sees, how it plays and its options)."""
import os
import sys

sys.dont_write_bytecode = True  # no byte code in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from players import screenplayer  # noqa: E402

if __name__ == "__main__":
    sys.exit(screenplayer.main())
