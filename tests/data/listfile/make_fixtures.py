#!/usr/bin/env python3
"""Writes the list files of every format version that tst_listfile reads.

Each file holds the same kinds of rows as its version can express: a text with a value,
null texts, fixed values with and without a value. Run it from this folder.
"""
import struct


def desc(size, type_code, name):
    raw = name.encode("ascii")
    return struct.pack("<ihh", size, type_code, len(raw) + 1) + raw + b"\0"


def header(version):
    return b"Ver" + struct.pack("<d", version)


def counted(data):
    return struct.pack("<i", len(data)) + data


def fixed(value, flagged=True, present=True):
    flag = bytes([1 if present else 0]) if flagged else b""
    return flag + struct.pack("<i", value if present else 0)


def fields(text_size):
    return struct.pack("<i", 2) + desc(text_size, 1, "FileName") + desc(4, 3, "Attributes")


# No signature: texts carry their terminator, length 0 or 1 is null, fixed values have no flag.
nosig = fields(1025)
nosig += counted(b"C:\\Temp\0") + fixed(16, flagged=False)
nosig += counted(b"\0") + fixed(-1, flagged=False)
nosig += counted(b"") + fixed(32, flagged=False)
nosig += counted(b"/home/ann/notes.txt\0") + fixed(0x21, flagged=False)

# 1.0 to below 1.85: texts as without signature, fixed values flagged.
def unflagged(version):
    data = header(version) + fields(1025)
    data += counted(b"/tmp/ab\0") + fixed(32)
    data += counted(b"") + fixed(0, present=False)
    data += counted(b"\0") + fixed(-1)
    data += counted(b"xyz\0") + fixed(7, present=False)
    return data

# 1.85 to below 1.905: texts flagged too; the text size still counts a terminator.
v1_9 = header(1.9) + fields(1025)
v1_9 += b"\1" + counted(b"hello") + fixed(16)
v1_9 += b"\0" + fixed(7)
v1_9 += b"\1" + counted(b"") + fixed(0, present=False)
v1_9 += b"\1" + counted(b"/srv/x\0") + fixed(-1)

# 1.905 and above: what the program writes.
v1_91 = header(1.91) + fields(1024)
v1_91 += b"\1" + counted(b"C:\\Temp") + fixed(16)
v1_91 += b"\0" + fixed(0, present=False)
v1_91 += b"\1" + counted(b"") + fixed(32)
v1_91 += b"\1" + counted("/home/ann/\u00e9t\u00e9.txt".encode("utf-8")) + fixed(-1)

files = {
    "nosig.dat": nosig,
    "v1_0.dat": unflagged(1.0),
    "v1_5.dat": unflagged(1.5),
    "v1_9.dat": v1_9,
    "v1_91.dat": v1_91,
}
for name, data in files.items():
    with open(name, "wb") as out:
        out.write(data)
