"""Reads a bitmap that SaveAsBmp wrote with Pillow and checks that it shows the
simulator's ramp scene as the palette mapping gives it.

usage: check_bitmap.py FILE LEFT RIGHT BOTTOM TOP HBIN VBIN FIRST LAST LOWER UPPER

The palette is the one the test wrote to its palette file: colour i is
(i, 255 - i, 7i mod 256). The area is the detector rectangle (columns LEFT..RIGHT, rows BOTTOM..TOP,
binned HBIN x VBIN) exposed in exposures FIRST..LAST; LOWER and UPPER are the
limits given to the save. Pixel (x, y) collects (x + 3y + 7k) mod 251 counts
in exposure k. Prints each difference and exits 1 when there is one.
"""
import sys

from PIL import Image


def ramp(area, i, j):
    left, right, bottom, top, hbin, vbin, first, last = area
    total = 0
    for k in range(first, last + 1):
        for y in range(bottom + j * vbin, bottom + (j + 1) * vbin):
            for x in range(left + i * hbin, left + (i + 1) * hbin):
                total += (x + 3 * y + 7 * k) % 251
    return total


def index_of(value, lower, upper):
    if value < lower:
        return 10
    if value > upper:
        return 245
    return int((value - lower) * 200 // (upper - lower + 1)) + 28


def main():
    path = sys.argv[1]
    left, right, bottom, top, hbin, vbin, first, last, lower, upper = map(int, sys.argv[2:12])
    area = (left, right, bottom, top, hbin, vbin, first, last)
    width = (right - left + 1) // hbin
    height = (top - bottom + 1) // vbin
    image = Image.open(path)
    problems = []
    if image.format != "BMP" or image.mode != "P":
        problems.append(f"format {image.format} mode {image.mode}, expected BMP P")
    if image.size != (width, height):
        problems.append(f"size {image.size}, expected {(width, height)}")
    palette = (image.getpalette() or [])[: 3 * 256]
    if palette != [c for i in range(256) for c in (i, 255 - i, 7 * i % 256)]:
        problems.append("the palette is not the one of the palette file")
    if not problems:
        for row in range(height):  # Pillow's row 0 is the top row
            j = height - 1 - row
            for i in range(width):
                want = index_of(ramp(area, i, j), lower, upper)
                got = image.getpixel((i, row))
                if got != want and len(problems) < 10:
                    problems.append(f"pixel ({i}, {row}): {got}, expected {want}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
