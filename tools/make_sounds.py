#!/usr/bin/env python3
"""Writes the program's short sounds into data/sounds/ (16-bit mono WAV, 11025 Hz).

Each sound is a few sine tones with a soft attack and release, made here so that the
program ships sounds of its own. Run it again after changing a tone; the output is the
same bytes every time.
"""
import math
import os
import struct
import sys
import wave

RATE = 11025

# name: list of (frequency in Hz, duration in seconds, volume 0..1)
SOUNDS = {
    "wellformed": [(660, 0.08, 0.35), (880, 0.10, 0.35)],
    "valid": [(660, 0.07, 0.35), (880, 0.07, 0.35), (1320, 0.12, 0.35)],
    "bad": [(330, 0.12, 0.4), (247, 0.18, 0.4)],
    "btnp": [(1200, 0.015, 0.2)],
    "btnr": [(900, 0.015, 0.2)],
}


def tone(freq, seconds, volume):
    n = int(RATE * seconds)
    fade = max(1, int(RATE * 0.005))
    out = []
    for i in range(n):
        env = min(1.0, i / fade, (n - 1 - i) / fade)
        out.append(int(32767 * volume * env * math.sin(2 * math.pi * freq * i / RATE)))
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "sounds")
    os.makedirs(folder, exist_ok=True)
    for name, parts in SOUNDS.items():
        samples = []
        for part in parts:
            samples += tone(*part)
        with wave.open(os.path.join(folder, name + ".wav"), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(struct.pack("<%dh" % len(samples), *samples))


if __name__ == "__main__":
    main()
