#!/usr/bin/env python3
"""Wraps raw 16-bit mono 44.1 kHz samples into the clip's WAVE layout.

    wav_layout.py SAMPLES.pcm OUT.wav [--silence SECONDS]

The layout is fixed: "fmt " of 16 bytes, a LIST/INFO chunk holding one ISFT
entry of 13 bytes (plus its pad byte), then "data" at offset 78. No audio tool
writes exactly this, so the header is written here. Digital silence (exact
zeros) is added at both ends so the clip starts and stops without a click.
"""

import argparse
import struct
import sys

SAMPLE_RATE = 44100
CHANNELS = 1
BITS = 16
BLOCK_ALIGN = CHANNELS * BITS // 8
SOFTWARE = b"Korvane v1.0\0"  # the ISFT entry: 12 characters and the zero byte
DATA_OFFSET = 78
LONGEST_SECONDS = 4.0


def wave_image(samples: bytes) -> bytes:
    if len(SOFTWARE) != 13:
        raise ValueError("the ISFT entry must be 13 bytes with its zero")
    if len(samples) % BLOCK_ALIGN:
        raise ValueError("the samples end in half a sample")

    fmt = struct.pack("<4sIHHIIHH", b"fmt ", 16, 1, CHANNELS, SAMPLE_RATE,
                      SAMPLE_RATE * BLOCK_ALIGN, BLOCK_ALIGN, BITS)
    entry = struct.pack("<4sI", b"ISFT", len(SOFTWARE)) + SOFTWARE + b"\0"  # pad to even
    info = struct.pack("<4sI4s", b"LIST", 4 + len(entry), b"INFO") + entry
    data = struct.pack("<4sI", b"data", len(samples)) + samples
    body = b"WAVE" + fmt + info + data
    image = struct.pack("<4sI", b"RIFF", len(body)) + body

    if image[DATA_OFFSET - 8:DATA_OFFSET - 4] != b"data":
        raise ValueError("the samples do not start at offset 78")
    return image


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("samples", help="raw signed 16-bit little-endian mono samples at 44.1 kHz")
    parser.add_argument("output", help="the WAVE file to write")
    parser.add_argument("--silence", type=float, default=0.05,
                        help="seconds of exact zeros added at each end (default 0.05)")
    args = parser.parse_args()

    with open(args.samples, "rb") as f:
        spoken = f.read()
    quiet = bytes(round(args.silence * SAMPLE_RATE) * BLOCK_ALIGN)
    samples = quiet + spoken + quiet

    seconds = len(samples) / BLOCK_ALIGN / SAMPLE_RATE
    if seconds >= LONGEST_SECONDS:
        print(f"wav_layout.py: the clip lasts {seconds:.3f} s; it must stay under {LONGEST_SECONDS} s",
              file=sys.stderr)
        return 1

    image = wave_image(samples)
    with open(args.output, "wb") as f:
        f.write(image)
    print(f"{args.output}: {len(image)} bytes, {len(samples) // BLOCK_ALIGN} samples, {seconds:.3f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
