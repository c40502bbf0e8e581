"""Writes a list file Tamberlink loads: a header with the FileName and Attributes fields, then
one record a row in the order given, each path's attributes 16 for a folder and 32 otherwise.
Usage: write_list_file.py OUT PATH..."""

import os
import struct
import sys

out = bytearray(b"Ver" + struct.pack("<d", 1.91) + struct.pack("<i", 2))
out += struct.pack("<ihh", 1024, 1, 9) + b"FileName\0"
out += struct.pack("<ihh", 4, 3, 11) + b"Attributes\0"
for path in sys.argv[2:]:
    name = path.encode()
    attributes = 16 if os.path.isdir(path) else 32
    out += b"\x01" + struct.pack("<i", len(name)) + name + b"\x01" + struct.pack("<i", attributes)
with open(sys.argv[1], "wb") as f:
    f.write(out)
