#!/usr/bin/env python3
"""Rewrites a PNG as IHDR, IDAT and IEND only, for the logo and the icons.

    png_strip.py IN.png OUT.png

The input must be 8-bit RGBA (colour type 6) without interlacing, which is what
rsvg-convert writes. Gamma, colour-profile and text chunks are dropped; the
pixels are filtered again row by row and compressed with zlib at level 9, and
the smaller of that and the input's own filtering is kept. The image data is
split into IDAT chunks of at most 65,536 bytes. The same input always gives
the same bytes.
"""
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
IDAT_LIMIT = 65536
CHANNELS = 4


def read_chunks(data):
    if data[:8] != SIGNATURE:
        raise ValueError("not a PNG file")
    chunks, pos = [], 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) != crc:
            raise ValueError("bad CRC in chunk %r" % kind)
        chunks.append((kind, body))
        pos += 12 + length
        if kind == b"IEND":
            break
    return chunks


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(raw, width, height):
    stride = width * CHANNELS
    rows, prior, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - CHANNELS] if i >= CHANNELS else 0
            b = prior[i]
            c = prior[i - CHANNELS] if i >= CHANNELS else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif kind == 4:
                line[i] = (line[i] + paeth(a, b, c)) & 255
            elif kind != 0:
                raise ValueError("unknown filter type %d" % kind)
        rows.append(bytes(line))
        prior = line
    return rows


def filtered(line, prior, kind):
    out = bytearray(len(line))
    for i, x in enumerate(line):
        a = line[i - CHANNELS] if i >= CHANNELS else 0
        b = prior[i]
        c = prior[i - CHANNELS] if i >= CHANNELS else 0
        predictor = (0, a, b, (a + b) >> 1, paeth(a, b, c))[kind]
        out[i] = (x - predictor) & 255
    return out


def refilter(rows):
    """Per row, the filter with the smallest sum of absolute signed bytes."""
    out, prior = bytearray(), bytes(len(rows[0]))
    for line in rows:
        best = None
        for kind in range(5):
            candidate = filtered(line, prior, kind)
            cost = sum(v if v < 128 else 256 - v for v in candidate)
            if best is None or cost < best[0]:
                best = (cost, kind, candidate)
        out.append(best[1])
        out += best[2]
        prior = line
    return bytes(out)


def strip(data):
    chunks = read_chunks(data)
    if chunks[0][0] != b"IHDR":
        raise ValueError("IHDR is not the first chunk")
    ihdr = chunks[0][1]
    width, height, depth, colour, compression, filtering, interlace = struct.unpack(">IIBBBBB", ihdr)
    if (depth, colour, compression, filtering, interlace) != (8, 6, 0, 0, 0):
        raise ValueError("expected 8-bit RGBA without interlacing, got depth %d colour type %d interlace %d"
                         % (depth, colour, interlace))
    raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    candidates = [zlib.compress(raw, 9), zlib.compress(refilter(unfilter(raw, width, height)), 9)]
    compressed = min(candidates, key=len)
    out = SIGNATURE + chunk(b"IHDR", ihdr)
    for pos in range(0, len(compressed), IDAT_LIMIT):
        out += chunk(b"IDAT", compressed[pos:pos + IDAT_LIMIT])
    return out + chunk(b"IEND", b"")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: png_strip.py IN.png OUT.png")
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    result = strip(data)
    with open(sys.argv[2], "wb") as f:
        f.write(result)


if __name__ == "__main__":
    main()
