#!/usr/bin/env python3
"""Writes the starting corpus: small dictzip files of every header shape, a
gzip file without a chunk table and a plain text file."""
import os
import random
import struct
import zlib

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def dictzip(text, chunk, name=None, comment=None, hcrc=False, ident=b"RA"):
    pieces = [text[i:i + chunk] for i in range(0, len(text), chunk)] or [b""]
    z = zlib.compressobj(9, zlib.DEFLATED, -15)
    sizes, body = [], b""
    for i, piece in enumerate(pieces):
        out = z.compress(piece) + z.flush(zlib.Z_FINISH if i == len(pieces) - 1 else zlib.Z_FULL_FLUSH)
        sizes.append(len(out))
        body += out
    flags = 4 | (8 if name else 0) | (16 if comment else 0) | (2 if hcrc else 0)
    head = b"\x1f\x8b\x08" + bytes([flags]) + struct.pack("<I", 1234567890) + b"\x02\x03"
    head += struct.pack("<H", 10 + 2 * len(sizes)) + ident + struct.pack("<HHHH", 6 + 2 * len(sizes), 1, chunk, len(sizes))
    head += b"".join(struct.pack("<H", s) for s in sizes)
    if name:
        head += name + b"\0"
    if comment:
        head += comment + b"\0"
    if hcrc:
        head += b"\0\0"
    return head + body + struct.pack("<II", zlib.crc32(text), len(text))


def text(size, seed):
    rng = random.Random(seed)
    words = [b"house", b"Haus", b"tree", b"Baum", b"\n", b"<b>", b"</b>", b"1."]
    out = b""
    while len(out) < size:
        out += rng.choice(words) + b" "
    return out[:size]


os.makedirs(here, exist_ok=True)
seeds = {
    "dictzip-small": dictzip(text(300, 1), 64),
    "dictzip-one-chunk": dictzip(text(50, 2), 100),
    "dictzip-name-comment-hcrc": dictzip(text(500, 3), 128, b"a.dict", b"note", True),
    "dictzip-exact-chunks": dictzip(text(256, 4), 64),
    "dictzip-chunk-1": dictzip(text(20, 5), 1),
    "gzip-other-extra": dictzip(text(200, 6), 100, ident=b"XY"),
    "plain": text(400, 7),
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
