#!/usr/bin/python3
"""Writes a small DNG file: a 16-bit RGGB mosaic in a sub-IFD, and in the
first IFD an 8-bit RGB preview with the camera's make, model, orientation,
colour matrix, as-shot neutral and exposure figures.

  make_dng.py OUT WIDTH HEIGHT [--orientation N] [--no-preview]

The mosaic's red sites ramp from left to right, its blue sites from top to
bottom, and its green sites hold a constant, so that a developed image shows
each channel's gradient where the mosaic put it."""

import argparse

import numpy
import tifffile


def mosaic(width, height):
    y, x = numpy.mgrid[0:height, 0:width]
    red = 4000 + (x * 56000) // max(width - 1, 1)
    blue = 4000 + (y * 56000) // max(height - 1, 1)
    green = numpy.full((height, width), 24000)
    cfa = numpy.where((y % 2 == 0) & (x % 2 == 0), red,
                      numpy.where((y % 2 == 1) & (x % 2 == 1), blue, green))
    return cfa.astype(numpy.uint16)


def rational(value, denominator=10000):
    return [int(round(value * denominator)), denominator]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("width", type=int)
    parser.add_argument("height", type=int)
    parser.add_argument("--orientation", type=int, default=1)
    parser.add_argument("--no-preview", action="store_true")
    args = parser.parse_args()

    identity = []
    for row in ((1, 0, 0), (0, 1, 0), (0, 0, 1)):
        for value in row:
            identity += rational(value)
    camera = [
        (271, "s", 0, "Velmora Test Camera", True),    # Make
        (272, "s", 0, "Mosaic 1", True),               # Model
        (274, "H", 1, args.orientation, True),         # Orientation
        (33434, "2I", 1, (1, 250), True),              # ExposureTime
        (33437, "2I", 1, (56, 10), True),              # FNumber
        (34855, "H", 1, 200, True),                    # ISO
        (37386, "2I", 1, (35, 1), True),               # FocalLength
        (50706, "B", 4, (1, 4, 0, 0), True),           # DNGVersion
        (50708, "s", 0, "Velmora Test Camera Mosaic 1", True),
        (50721, "2i", 9, identity, True),              # ColorMatrix1
        (50778, "H", 1, 21, True),                     # CalibrationIlluminant1 (D65)
        (50728, "2I", 3, rational(0.5) + rational(1.0) + rational(0.8), True),  # AsShotNeutral
    ]
    raw_tags = [
        (33421, "H", 2, (2, 2), True),                 # CFARepeatPatternDim
        (33422, "B", 4, (0, 1, 1, 2), True),           # CFAPattern RGGB
        (50714, "H", 1, 256, True),                    # BlackLevel
        (50717, "H", 1, 65535, True),                  # WhiteLevel
    ]
    cfa = mosaic(args.width, args.height)
    with tifffile.TiffWriter(args.out) as tif:
        if args.no_preview:
            # The first IFD still has to be there for the camera's tags: a
            # one-pixel stand-in that no reader takes for a preview.
            preview = numpy.zeros((1, 1, 3), numpy.uint8)
        else:
            pw, ph = max(args.width // 4, 1), max(args.height // 4, 1)
            y, x = numpy.mgrid[0:ph, 0:pw]
            preview = numpy.stack([(x * 255 // max(pw - 1, 1)), numpy.full((ph, pw), 120),
                                   (y * 255 // max(ph - 1, 1))], axis=-1).astype(numpy.uint8)
        tif.write(preview, photometric="rgb", subfiletype=1, subifds=1, extratags=camera,
                  metadata=None)
        tif.write(cfa, photometric=32803, subfiletype=0, extratags=raw_tags, metadata=None)


if __name__ == "__main__":
    main()
