#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz harnesses (tests/fuzz): a few valid files of every kind
each parser reads and a few at its edges. Run it from any folder; it writes beside itself.
New inputs that fuzzing finds stay in build-fuzz/corpus; past findings are kept by hand in
<harness>-findings/."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(harness, name, data):
    folder = os.path.join(HERE, harness)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


# --- the list file (Tamberlink.dat) -----------------------------------------------------------

def desc(size, type_code, name, length=None):
    raw = name.encode("ascii") + b"\0"
    return struct.pack("<ihh", size, type_code, len(raw) if length is None else length) + raw


def header(version):
    return b"Ver" + struct.pack("<d", version)


def counted(data):
    return struct.pack("<i", len(data)) + data


def fixed(value, fmt="<i", flagged=True, present=True):
    flag = bytes([1 if present else 0]) if flagged else b""
    return flag + struct.pack(fmt, value if present else 0)


def written(paths):
    """As the program writes it: 1.91, FileName and Attributes, every value flagged."""
    out = header(1.91) + struct.pack("<i", 2) + desc(1024, 1, "FileName") + desc(4, 3, "Attributes")
    for path, attributes in paths:
        out += b"\1" + counted(path.encode()) if path is not None else b"\0"
        out += fixed(attributes, present=attributes is not None)
    return out


write("listfile", "written-1.91", written([
    ("/home/ann/notes.txt", 32), ("/home/ann", 16), (None, None), ("", -1),
    ("/srv/\u00e9t\u00e9/\u20ac \U0001F600.txt", 0x21)]))
write("listfile", "written-empty-list", written([]))

fields = struct.pack("<i", 2) + desc(1025, 1, "FileName") + desc(4, 3, "Attributes")
write("listfile", "no-signature", fields
      + counted(b"C:\\Temp\0") + fixed(16, flagged=False)
      + counted(b"\0") + fixed(-1, flagged=False)
      + counted(b"/home/ann/x\0") + fixed(0x20, flagged=False))
write("listfile", "unflagged-1.5", header(1.5) + fields
      + counted(b"/tmp/ab\0") + fixed(32) + counted(b"") + fixed(0, present=False)
      + counted(b"xyz\0") + fixed(7, present=False))
write("listfile", "flagged-1.9", header(1.9) + fields
      + b"\1" + counted(b"hello") + fixed(16) + b"\0" + fixed(7)
      + b"\1" + counted(b"/srv/x\0") + fixed(-1))

# Fields of other types and names, in other order: a blob, a wide text, a GUID as FileName, a
# 64-bit and a byte Attributes, a lower-case name padded with NUL bytes.
write("listfile", "other-fields", header(1.91) + struct.pack("<i", 5)
      + desc(0, 13, "Icon") + desc(8, 21, "attributes") + desc(20, 20, "Title")
      + desc(38, 22, "FILENAME") + desc(1, 28, "Flags", length=12) + b"\0" * 6
      + counted(b"\x89PNG") + fixed(-2, "<q") + b"\1" + counted("t\u00eftle".encode("utf-16-le"))
      + b"\1" + counted(b"{00000000-0000-0000-0000-000000000000}") + fixed(255, "<B")
      + counted(b"") + fixed(2**40, "<q") + b"\0" + b"\0" + fixed(1, "<B", present=False))
# A memo FileName, a word Attributes, and a name beyond 1,024 bytes with a character across
# byte 1,024, kept whole.
write("listfile", "memo-and-long-name", header(1.91) + struct.pack("<i", 2)
      + desc(0, 14, "FileName") + desc(2, 4, "Attributes")
      + counted(b"/" + b"a" * 1022 + "\u20ac".encode() + b"/tail") + fixed(65535, "<H")
      + counted(b"") + fixed(1, "<H"))
# FileName declaring 8192: a path of the system's longest, 4095 bytes, kept; a text of 4096
# bytes, longer than any path, leaves its row without a FileName.
write("listfile", "names-at-the-path-limit", header(1.91) + struct.pack("<i", 2)
      + desc(8192, 1, "FileName") + desc(4, 3, "Attributes")
      + b"\1" + counted(b"/" + b"p" * 4094) + fixed(32)
      + b"\1" + counted(b"/" + b"q" * 4095) + fixed(16))
write("listfile", "name-length-255", header(1.91) + struct.pack("<i", 1)
      + struct.pack("<ihh", 4, 3, 255) + b"Attributes" + b"\0" * 245 + fixed(16) + fixed(17))
# Without signature fixed values have no flag: fields of size 0 take no bytes.
write("listfile", "records-of-no-bytes", struct.pack("<i", 3) + desc(0, 3, "Attributes")
      + desc(0, 2, "Other") + desc(1, 28, "FileName") + b"abcdefgh")
write("listfile", "header-cut", written([("/a", 1)])[:40])

# --- the rename list --------------------------------------------------------------------------

def utf16(text, little):
    return (b"\xff\xfe" if little else b"\xfe\xff") + text.encode("utf-16-le" if little else "utf-16-be")


write("renamelist", "crlf", b"/home/ann/a.txt\r\n/home/ann/b folder\r\n/home/ann/c\r\n")
write("renamelist", "mixed-line-ends", b"/a\n/b\r/c\r\n\r\n/d\n\r/e")
write("renamelist", "utf8-mark", b"\xef\xbb\xbf/d/\xc3\xa9t\xc3\xa9\r\n/d/\xe2\x82\xac")
write("renamelist", "utf16le", utf16("/d/\u00e9t\u00e9\r\n/d/\U0001F600\n/x\r", True))
write("renamelist", "utf16be", utf16("/a\r\n/\u20ac/b", False))
write("renamelist", "utf16-odd-and-lone-half", b"\xff\xfe/\x00a\x00\x00\xd8\r\x00\n\x00b")
write("renamelist", "nul-ends-text", b"/a\r\n/b\x00/c\r\n")
write("renamelist", "not-utf8", b"/caf\xe9\r\n\xff\xfe\r\n")
write("renamelist", "empty", b"")
write("renamelist", "line-beyond-path-limit", b"/a\r\n/" + b"b/" * 3000 + b"c\r\n/d")
write("renamelist", "utf16-line-beyond-path-limit",
      utf16("/a\n/" + "\u00e9" * 2047 + "\U0001F600" * 3 + "\n/d", True))

# --- the settings file (Tamberlink.ini) -------------------------------------------------------

write("tinifile", "program", b"[WinPos]\r\nLeft=100\r\nTop=80\r\nWidth=640\r\nHeight=480\r\nState=0\r\n"
      b"[Export]\r\nFileName=/home/ann/Desktop/ExportList.txt\r\nInitialDir=/home/ann/Desktop\r\n")
write("tinifile", "hand-written", b"; settings\n  [ winpos ]  \n left = -20 \nTOP=$FFFFFFFF\n"
      b"width=0x7fffffff\nheight=-2147483648\nstate=1x\n\n[WinPos]\nLeft=5\n[export]\r"
      b"FileName = /tmp/a=b.txt \rInitialDir=\r")
write("tinifile", "no-final-line-end", b"[Export]\nInitialDir=/srv/\xc3\xa9t\xc3\xa9")
write("tinifile", "odd-lines", b"[]\n[[x]]\n=value\n[a]b]\nkey\n;k=v\n[\xff\xfe]\n\xff=\xfe\n[\n]\n")
write("tinifile", "long-value", b"[Export]\r\nFileName=" + b"/" + b"x" * 2100 + b"\r\n")
write("tinifile", "empty", b"")
# Thousands of short lines: the heap of a read or a write must follow the bytes, not the lines.
write("tinifile", "many-empty-lines", b"\n" * 4096 + b"[WinPos]\r\nLeft=1\r\n")
write("tinifile", "many-keys", b"[WinPos]\r\n" + b"k=v\r\n" * 1600)

# --- LIKE: pattern, NUL, text -------------------------------------------------------------------

like = {
    "prefix": "C:\\Users%\0C:\\Users\\ann\\a.txt",
    "percent-percent": "ab%%\0ab",
    "percent-percent-more": "ab%%\0abc",
    "runs": "%a_%b%\0xxaybzzb",
    "any-chars": "%_%_%_%\0abc",
    "surrogate-pair": "/_\0/\U0001F600",
    "empty-pattern": "\0",
    "wildcards-in-text": "100%\0100%",
    "only-pattern": "%%%",
}
for name, data in like.items():
    write("likematch", name, data.encode())
