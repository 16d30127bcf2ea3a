"""Opens the EDF and TIFF files that SaveAsEDF and SaveAsTiff wrote with
fabio and tifffile, and checks that they hold the simulator's ramp scene as
each format defines it.

usage: check_edf_tiff.py MANIFEST

The manifest (JSON, written by save_edf_tiff_test.cpp) names the directory of
the files and says what was acquired: the read-out areas [left, right,
bottom, top, hbin, vbin], the exposures [first, last] of each frame, whether
it was read out as an image, the detector size, the frame saved as TIFF and
the colours of the palette file. The files are all.edf (every frame),
run_NNNN.edf (one per frame) and pageT.tif for TIFF type T.

Pixel (x, y) collects (x + 3y + 7k) mod 251 counts in exposure k; a binned
pixel holds the sum over its bin. Prints each difference and exits 1 when
there is one.
"""
import json
import os
import sys

import fabio
import numpy as np
import tifffile

problems = []


def problem(text):
    if len(problems) < 20:
        problems.append(text)


def ramp_pixel(area, i, j, first, last):
    left, right, bottom, top, hbin, vbin = area
    total = 0
    for k in range(first, last + 1):
        for y in range(bottom + j * vbin, bottom + (j + 1) * vbin):
            for x in range(left + i * hbin, left + (i + 1) * hbin):
                total += (x + 3 * y + 7 * k) % 251
    return total


def columns(area):
    return (area[1] - area[0] + 1) // area[4]


def rows(area):
    return (area[3] - area[2] + 1) // area[5]


def ramp_area(area, exposures):
    """The binned pixels of an area, rows from the bottom."""
    first, last = exposures
    return np.array([[ramp_pixel(area, i, j, first, last) for i in range(columns(area))]
                     for j in range(rows(area))], dtype=np.float64)


def edf_shape(area):
    """Dim_2 x Dim_1 of a block: both for several rows and columns, else one line."""
    if columns(area) >= 2 and rows(area) >= 2:
        return (rows(area), columns(area))
    return (columns(area) * rows(area),)


def check_edf_blocks(name, frames, areas, exposures):
    """`frames` are fabio's frames of a file; they are the blocks of the file's
    frames in order, each frame's blocks the areas in order."""
    if len(frames) != len(exposures) * len(areas):
        problem(f"{name}: {len(frames)} blocks, expected {len(exposures) * len(areas)}")
        return
    for b, frame in enumerate(frames):
        f, s = divmod(b, len(areas))
        area = areas[s]
        want = ramp_area(area, exposures[f])
        got = np.asarray(frame.data)
        if frame.header.get("DataType") != "Float" or got.dtype != np.float32:
            problem(f"{name} block {b}: {frame.header.get('DataType')} {got.dtype}, expected Float")
        if got.shape != edf_shape(area):
            problem(f"{name} block {b}: shape {got.shape}, expected {edf_shape(area)}")
            continue
        if not np.array_equal(got.astype(np.float64).ravel(), want.ravel()):
            problem(f"{name} block {b}: pixels differ, first {got.ravel()[:4]} "
                    f"expected {want.ravel()[:4]}")
        subimage = " ".join(str(v) for v in (area[0], area[3], area[1], area[2]))
        if frame.header.get("SubImageFormat") != subimage:
            problem(f"{name} block {b}: SubImageFormat {frame.header.get('SubImageFormat')}")


def edf_frames(path):
    image = fabio.open(path)
    return [image] if image.nframes == 1 else list(image.frames())


def check_edf(manifest, areas, exposures):
    folder = manifest["dir"]
    all_frames = edf_frames(os.path.join(folder, "all.edf"))
    check_edf_blocks("all.edf", all_frames, areas, exposures)
    if all_frames and all_frames[0].header.get("NumberImages") != str(len(exposures)):
        problem(f"all.edf: NumberImages {all_frames[0].header.get('NumberImages')}")
    for f, frame_exposures in enumerate(exposures):
        name = f"run_{f + 1:04d}.edf"
        frames = edf_frames(os.path.join(folder, name))
        check_edf_blocks(name, frames, areas, [frame_exposures])
        if frames and frames[0].header.get("Image") != str(f + 1):
            problem(f"{name}: Image {frames[0].header.get('Image')}")
    if os.path.exists(os.path.join(folder, f"run_{len(exposures) + 1:04d}.edf")):
        problem("a file per frame beyond the last frame")


def tiff_values(manifest, areas, exposures):
    """The values of the TIFF page, top row first, before scaling: the binned
    pixels of the first area for an image; otherwise one value per detector
    column and row of the first area, each binned pixel repeated over the
    columns and rows it covers."""
    area = areas[0]
    binned = ramp_area(area, exposures)
    if manifest["image"]:
        return binned[::-1], binned
    left, right, bottom, top, hbin, vbin = area
    assert left == 1 and right == manifest["detector"][0], "the checker knows full-width areas only"
    page = np.zeros((top - bottom + 1, right - left + 1))
    for row in range(page.shape[0]):
        y = top - row
        j = (y - bottom) // vbin
        for x in range(left, right + 1):
            i = (x - left) // hbin
            if i < binned.shape[1] and j < binned.shape[0]:
                page[row, x - left] = binned[j, i]
    return page, binned


def scale(values, lowest, highest, low, span):
    """Linear scale between the frame's extremes, in single precision as the
    format's rules say: low at or below the minimum, low + span at or above the
    maximum, else low + the integer part of (v - min) x (span / (max - min))."""
    minimum, maximum = np.float32(lowest), np.float32(highest)
    factor = np.float32(span) / np.float32(maximum - minimum) if maximum > minimum else np.float32(0)
    out = np.empty(values.shape, dtype=np.int64)
    for index, v in np.ndenumerate(values.astype(np.float32)):
        if v <= minimum:
            out[index] = low
        elif v >= maximum:
            out[index] = low + span
        else:
            out[index] = low + int(np.float32(np.float32(v - minimum) * factor))
    return out


def check_tiff(manifest, areas, exposures):
    frame = manifest["tiff_frame"]
    values, binned = tiff_values(manifest, areas, exposures[frame - 1])
    lowest, highest = binned.min(), binned.max()
    forms = {0: (np.uint8, 0, 255, "MINISBLACK"), 1: (np.uint16, 0, 65535, "MINISBLACK"),
             2: (np.uint8, 28, 199, "PALETTE")}
    for kind, (dtype, low, span, photometric) in forms.items():
        name = f"page{kind}.tif"
        with tifffile.TiffFile(os.path.join(manifest["dir"], name)) as tiff:
            if len(tiff.pages) != 1 or tiff.byteorder != "<":
                problem(f"{name}: {len(tiff.pages)} pages")
                continue
            page = tiff.pages[0]
            got = page.asarray()
            if got.dtype != dtype or page.photometric.name != photometric:
                problem(f"{name}: {got.dtype} {page.photometric.name}, expected {dtype} {photometric}")
            if got.shape != values.shape:
                problem(f"{name}: shape {got.shape}, expected {values.shape}")
                continue
            want = scale(values, lowest, highest, low, span)
            if not np.array_equal(got.astype(np.int64), want):
                where = np.argwhere(got.astype(np.int64) != want)[0]
                problem(f"{name}: sample {tuple(where)} {got[tuple(where)]}, "
                        f"expected {want[tuple(where)]}")
            if kind == 2:
                check_colour_map(name, page.colormap, manifest["palette"])


def check_colour_map(name, colour_map, colours):
    """The palette file's colours, the last one again where its numbers end,
    grey (i, i, i) after that; each 16-bit map value is the colour x 256."""
    want = [(i, i, i) for i in range(256)]
    want[: len(colours)] = [tuple(c) for c in colours]
    want[len(colours)] = tuple(colours[-1])
    want = np.array(want, dtype=np.int64).T * 256
    if colour_map is None or not np.array_equal(np.asarray(colour_map, dtype=np.int64), want):
        problem(f"{name}: the colour map is not the palette file's")


def main():
    with open(sys.argv[1]) as file:
        manifest = json.load(file)
    areas = manifest["areas"]
    exposures = manifest["exposures"]
    check_edf(manifest, areas, exposures)
    check_tiff(manifest, areas, exposures)
    for text in problems:
        print(text)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
