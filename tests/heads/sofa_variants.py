#!/usr/bin/python3
# Copies of a SOFA file written the other ways the format allows, for the
# reader's tests; each holds the same measurements as the original.
# Usage: sofa_variants.py SOURCE.sofa OUTPUT-DIRECTORY
#   right-ear-first.sofa  the receivers listed right ear first (their
#                         positions say so), responses and delays with them
#   cartesian.sofa        the directions in cartesian coordinates, metres
#   two-distances.sofa    every other direction measured again nearer (0.7 m)
#                         and louder, as a file holding two fields would
#   spherical-receivers.sofa
#                         the receivers in spherical coordinates (degrees),
#                         right ear first
#   receivers-per-measurement.sofa
#                         the receivers given for each measurement, spherical
#                         in radians, every other measurement right ear first
#   radians.sofa          the directions' angles in radians
# and copies that cannot be a head as they are, for the reader to refuse
# (and the heads' fuzzer to start from):
#   grads.sofa            the directions' angles in grads
#   no-units.sofa         the directions without their units
#   ears-together.sofa    both receivers at the same place
#   late-delay.sofa       delays given per measurement, one ear of one
#                         10 million samples late
#   negative-delay.sofa   one ear of one measurement 5 samples early
#   both-ears-late.sofa   both ears of one measurement 6.8 ms late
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


def replaced(f, name, values, dimensions, **attributes):
    """The dataset `name` written anew with another shape, its dimensions
    named as netCDF names them."""
    del f[name]
    d = f.create_dataset(name, data=values)
    for key, value in attributes.items():
        d.attrs[key] = np.bytes_(value)
    for i, dimension in enumerate(dimensions):
        d.dims[i].attach_scale(f[dimension])
    return d


def swap_ears(f, measurements):
    ir = f["Data.IR"][...]
    ir[measurements] = ir[measurements][:, ::-1, :]
    f["Data.IR"][...] = ir


def spherical_receivers(f):
    # Right ear first: azimuth 270 (-90), then the left at 90.
    positions = np.array([[270.0, 0.0, 0.09], [90.0, 0.0, 0.09]]).reshape(2, 3, 1)
    replaced(f, "ReceiverPosition", positions, "RCI", Type="spherical", Units="degree, degree, metre")
    swap_ears(f, slice(None))


def receivers_per_measurement(f):
    m = f["SourcePosition"].shape[0]
    left, right = [np.pi / 2, 0.0, 0.09], [-np.pi / 2, 0.0, 0.09]
    positions = np.empty((2, 3, m))
    positions[0], positions[1] = np.array(left)[:, None], np.array(right)[:, None]
    positions[:, :, 1::2] = positions[::-1, :, 1::2]
    replaced(f, "ReceiverPosition", positions, "RCM", Type="spherical", Units="radian, radian, meter")
    swap_ears(f, slice(1, None, 2))


def radians(f):
    p = f["SourcePosition"][...]
    p[:, :2] = np.radians(p[:, :2])
    f["SourcePosition"][...] = p
    f["SourcePosition"].attrs["Units"] = np.bytes_("radian, radian, meter")


def grads(f):
    p = f["SourcePosition"][...]
    p[:, :2] *= 400.0 / 360.0
    f["SourcePosition"][...] = p
    f["SourcePosition"].attrs["Units"] = np.bytes_("grad, grad, metre")


def no_units(f):
    del f["SourcePosition"].attrs["Units"]


def ears_together(f):
    f["ReceiverPosition"][...] = np.zeros(f["ReceiverPosition"].shape)


def delays(f, change):
    d = np.zeros((f["SourcePosition"].shape[0], 2))
    change(d)
    replaced(f, "Data.Delay", d, "MR")


def late_delay(f):
    delays(f, lambda d: d.__setitem__((100, 0), 1e7))


def negative_delay(f):
    delays(f, lambda d: d.__setitem__((100, 1), -5.0))


def both_ears_late(f):
    # 300 samples at 44.1 kHz: past the 5 ms a head's responses start within.
    delays(f, lambda d: d.__setitem__(100, 300.0))


VARIANTS = (("right-ear-first", right_ear_first), ("cartesian", cartesian), ("two-distances", two_distances),
            ("spherical-receivers", spherical_receivers), ("receivers-per-measurement", receivers_per_measurement),
            ("radians", radians), ("grads", grads), ("no-units", no_units), ("ears-together", ears_together),
            ("late-delay", late_delay), ("negative-delay", negative_delay), ("both-ears-late", both_ears_late))


def main():
    source, output = sys.argv[1], sys.argv[2]
    os.makedirs(output, exist_ok=True)
    for name, change in VARIANTS:
        path = os.path.join(output, name + ".sofa")
        shutil.copyfile(source, path)
        # Objects written anew get version 2 headers, the only ones
        # libmysofa reads (HDF5 1.8's format, as the netCDF files are).
        with h5py.File(path, "r+", libver=("v108", "latest")) as f:
            change(f)


if __name__ == "__main__":
    main()
