"""Opens an EDF file that the C example saved of one full-sensor image of the
simulator's ramp scene, with fabio, and checks every pixel: pixel (x, y), from 1
with row 1 at the bottom, holds (x + 3y + 7) mod 251 counts after the one
exposure of a single scan.

usage: check_saved_ramp.py FILE.edf WIDTH HEIGHT

Prints what differs and exits 1 when anything does.
"""
import sys

import fabio
import numpy as np


def main(path, width, height):
    image = fabio.open(path)
    got = np.asarray(image.data, dtype=np.float64)
    if got.shape != (height, width):
        print(f"{path}: {got.shape[1]} x {got.shape[0]} pixels, expected {width} x {height}")
        return 1
    # The file's first row is the sensor's bottom row.
    y, x = np.mgrid[1:height + 1, 1:width + 1]
    want = (x + 3 * y + 7) % 251
    wrong = np.argwhere(got != want)
    for row, column in wrong[:10]:
        print(f"{path}: pixel ({column + 1}, {row + 1}) holds {got[row, column]}, "
              f"expected {want[row, column]}")
    if len(wrong):
        print(f"{path}: {len(wrong)} of {width * height} pixels differ")
        return 1
    print(f"{path}: all {width} x {height} pixels hold the ramp")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3])))
