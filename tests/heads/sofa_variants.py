#!/usr/bin/python3
# Copies of a SOFA file written the other ways the format allows, for the
# reader's tests; each holds the same measurements as the original.
# Usage: sofa_variants.py SOURCE.sofa OUTPUT-DIRECTORY
#   right-ear-first.sofa  the receivers listed right ear first (their
#                         positions say so), responses and delays with them
#   cartesian.sofa        the directions in cartesian coordinates, metres
#   two-distances.sofa    every other direction measured again nearer (0.7 m)
#                         and louder, as a file holding two fields would
import os
import shutil
import sys

import h5py
import numpy as np


def right_ear_first(f):
    f["ReceiverPosition"][...] = f["ReceiverPosition"][...][::-1]
    f["Data.IR"][...] = f["Data.IR"][...][:, ::-1, :]
    f["Data.Delay"][...] = f["Data.Delay"][...][:, ::-1]


def cartesian(f):
    p = f["SourcePosition"][...]
    azimuth, elevation, distance = np.radians(p[:, 0]), np.radians(p[:, 1]), p[:, 2]
    f["SourcePosition"][...] = np.stack(
        [distance * np.cos(elevation) * np.cos(azimuth),
         distance * np.cos(elevation) * np.sin(azimuth),
         distance * np.sin(elevation)], axis=1)
    f["SourcePosition"].attrs["Type"] = np.bytes_("cartesian")
    f["SourcePosition"].attrs["Units"] = np.bytes_("metre")


def two_distances(f):
    p = f["SourcePosition"][...]
    p[1::2, 2] = 0.7
    f["SourcePosition"][...] = p
    ir = f["Data.IR"][...]
    ir[1::2] *= 4.0
    f["Data.IR"][...] = ir


def main():
    source, output = sys.argv[1], sys.argv[2]
    os.makedirs(output, exist_ok=True)
    for name, change in (("right-ear-first", right_ear_first), ("cartesian", cartesian),
                         ("two-distances", two_distances)):
        path = os.path.join(output, name + ".sofa")
        shutil.copyfile(source, path)
        with h5py.File(path, "r+") as f:
            change(f)


if __name__ == "__main__":
    main()
