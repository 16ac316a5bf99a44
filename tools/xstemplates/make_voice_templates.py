#!/usr/bin/env python3
"""Writes the initial voice and drum kit data of the XS voice files,
shared/resources/data/x0v_voice.bin and x0v_drumkit.bin.

The layout is the voice data of a YSFC "DVCE" item: blocks of 124, 168, 48
and 48 bytes, each led by its big-endian byte count, the element count, the
elements (each led by its byte count) and three closing blocks of 8, 12 and
48 bytes. Only the name, the categories, the element switches, wave memories
and wave numbers carry values; every other byte is zero (docs/xs-voice-files.md).

Usage:
    make_voice_templates.py            write both files
    make_voice_templates.py --check    exit 1 when a committed file is stale
"""

import os
import struct
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DATA = os.path.join(ROOT, "shared", "resources", "data")

ELEMENT_SIZE = 140
HEAD_BLOCKS = (124, 168, 48, 48)
TAIL_BLOCKS = (8, 12, 48)


def block(payload):
    return struct.pack(">I", len(payload)) + bytes(payload)


def voice_data(name, categories, waves):
    """name: up to 20 characters, filled with blanks; categories: four bytes
    (main 1, sub 1, main 2, sub 2); waves: one wave number per element, all
    elements switched on and playing preset waves (memory 0)."""
    first = bytearray(HEAD_BLOCKS[0])
    first[0:20] = name.ljust(20).encode("ascii")[:20]
    first[28:32] = bytes(categories)
    out = bytearray(block(first))
    for size in HEAD_BLOCKS[1:]:
        out += block(bytearray(size))
    out += struct.pack(">I", len(waves))
    for wave in waves:
        element = bytearray(ELEMENT_SIZE)
        element[0] = 1                      # switched on
        element[1] = 0                      # preset wave memory
        element[ELEMENT_SIZE - 4:ELEMENT_SIZE - 2] = struct.pack("<H", wave)
        out += block(element)
    for size in TAIL_BLOCKS:
        out += block(bytearray(size))
    return bytes(out)


def templates():
    voice = voice_data("Full Concert Grand", (0, 0, 16, 0), (3, 3, 3, 9, 9, 15, 15, 21))
    drumkit = voice_data("Power Standard Kit 1", (0, 0, 0, 0), (0,) * 73)
    assert len(voice) == 1640 and len(drumkit) == 11000
    return {"x0v_voice.bin": voice, "x0v_drumkit.bin": drumkit}


def main(argv):
    stale = False
    for name, content in templates().items():
        path = os.path.join(DATA, name)
        if "--check" in argv:
            try:
                with open(path, "rb") as f:
                    if f.read() != content:
                        print("%s is out of date; run %s" % (path, argv[0]))
                        stale = True
            except OSError:
                print("%s is missing" % path)
                stale = True
        else:
            with open(path, "wb") as f:
                f.write(content)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
