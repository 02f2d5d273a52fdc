#pragma once

// What a SOFA file's container (HDF5) says about itself before libmysofa
// reads it, so a file that is not one, or has lost its end, is told apart
// from one that is damaged inside.

#include <cstddef>
#include <cstdint>

namespace orvane::heads
{

// Where the container's signature starts (at 0, or after a user block of
// 512, 1024, 2048... bytes), or -1 when it has none.
long hdf5SignatureAt(const unsigned char* bytes, std::size_t size);

// The length the container's superblock says the file has, or 0 when it
// does not say (an undefined address, a superblock version or field size
// this does not know).
std::uint64_t hdf5DeclaredLength(const unsigned char* bytes, std::size_t size, long signatureAt);

} // namespace orvane::heads
