#include "SofaFile.h"

#include "Hdf5Signature.h"

#include <mysofa.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

namespace orvane::heads
{
namespace
{
struct FreeSofa
{
    void operator()(MYSOFA_HRTF* hrtf) const { mysofa_free(hrtf); }
};
using SofaHandle = std::unique_ptr<MYSOFA_HRTF, FreeSofa>;

SofaRead refused(std::string message)
{
    return { false, std::move(message), {} };
}

std::string attribute(MYSOFA_ATTRIBUTE* attributes, const char* name)
{
    for (auto* a = attributes; a != nullptr; a = a->next)
        if (a->name != nullptr && std::string(a->name) == name)
            return a->value != nullptr ? a->value : "";
    return {};
}

std::string wholeFile(const std::string& path, const std::string& name, std::vector<unsigned char>& bytes)
{
    // A folder would open as a file does, with a nonsense length, and a pipe
    // would keep the reader waiting for ever.
    std::error_code error;
    if (! std::filesystem::is_regular_file(path, error))
        return name + " cannot be read.";
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (! in)
        return name + " cannot be read.";
    const auto size = static_cast<std::size_t>(in.tellg());
    if (size > largestSofaFileBytes)
        return name + " is too large to be a head's responses.";
    bytes.resize(size);
    in.seekg(0);
    if (! in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return name + " cannot be read.";
    return {};
}

std::string containerFault(const unsigned char* bytes, std::size_t size, const std::string& name)
{
    const long at = hdf5SignatureAt(bytes, size);
    if (at < 0)
        return name + " is not a SOFA file.";
    // The shortest superblock (version 2, 4-byte addresses) is 32 bytes.
    if (size < static_cast<std::size_t>(at) + 32)
        return name + " is cut short: it ends inside its header.";
    const auto declared = hdf5DeclaredLength(bytes, size, at);
    if (declared > size)
        return name + " is cut short: it holds " + std::to_string(size) + " of its " + std::to_string(declared)
               + " bytes.";
    return {};
}

std::string loadFault(int error, const std::string& name)
{
    switch (error)
    {
        case MYSOFA_NO_MEMORY: return name + " is too large to load.";
        case MYSOFA_INVALID_FORMAT:
        case MYSOFA_UNSUPPORTED_FORMAT: return name + " is not a SOFA file of a head's responses that can be read.";
        default: return name + " is damaged and cannot be read (libmysofa error " + std::to_string(error) + ").";
    }
}

bool holds(const MYSOFA_ARRAY& array, std::size_t count)
{
    return array.values != nullptr && array.elements == count;
}

// Degrees, negative to the left, and metres, from the file's source
// positions: spherical (azimuth anticlockwise, to the left) or cartesian
// (x ahead, y to the left, z up).
struct Position
{
    MeasuredDirection direction;
    double distance = 0.0;
};

Position positionOf(const float* p, bool cartesian)
{
    if (! cartesian)
        return { { -static_cast<double>(p[0]), static_cast<double>(p[1]) }, static_cast<double>(p[2]) };
    const double x = p[0], y = p[1], z = p[2];
    const double toDegrees = 180.0 / std::acos(-1.0);
    const double horizontal = std::hypot(x, y);
    return { { -std::atan2(y, x) * toDegrees, std::atan2(z, horizontal) * toDegrees }, std::hypot(horizontal, z) };
}

// Whether receiver 0 is the right ear: AES69 puts the left first, but the
// receivers' positions say which is which.
bool receiversSwapped(const MYSOFA_HRTF& h)
{
    if (h.ReceiverPosition.values == nullptr || h.ReceiverPosition.elements < 6
        || attribute(h.ReceiverPosition.attributes, "Type") != "cartesian")
        return false;
    return h.ReceiverPosition.values[1] < h.ReceiverPosition.values[4];
}

SofaRead measurementsOf(const MYSOFA_HRTF& h, const std::string& name)
{
    SofaRead read;
    auto& head = read.head;
    head.name = name;
    head.receivers = static_cast<int>(std::min<unsigned>(h.R, 1u << 30));
    head.emitters = static_cast<int>(std::min<unsigned>(h.E, 1u << 30));
    head.dataType = attribute(h.attributes, "DataType");
    if (h.DataSamplingRate.values == nullptr || h.DataSamplingRate.elements < 1)
        return refused(name + " is damaged: it has no sample rate.");
    head.sampleRate = h.DataSamplingRate.values[0];
    head.length = static_cast<int>(std::min<unsigned>(h.N, 1u << 30));
    read.ok = true;
    if (h.R != 2 || h.E != 1 || head.dataType != "FIR" || h.N == 0 || h.N > (1u << 30) || h.M == 0)
        return read; // the checks name what is wrong

    const std::size_t m = h.M, n = h.N;
    const auto positionType = attribute(h.SourcePosition.attributes, "Type");
    if (! holds(h.DataIR, m * 2 * n) || ! holds(h.SourcePosition, m * 3) || h.C != 3)
        return refused(name + " is damaged: its measurements and their directions do not match in number.");
    if (positionType != "spherical" && positionType != "cartesian")
        return refused(name + " gives its directions in coordinates that are neither spherical nor cartesian.");
    if (! holds(h.DataDelay, 2) && ! holds(h.DataDelay, m * 2))
        return refused(name + " is damaged: its delays do not match its measurements.");

    std::vector<Position> positions;
    double farthest = 0.0;
    for (std::size_t i = 0; i < m; ++i)
    {
        positions.push_back(positionOf(h.SourcePosition.values + 3 * i, positionType == "cartesian"));
        if (std::isfinite(positions.back().distance))
            farthest = std::max(farthest, positions.back().distance);
    }
    const bool swapped = receiversSwapped(h);
    for (std::size_t i = 0; i < m; ++i)
    {
        // Within 5 %: one field measured at one distance, give or take how
        // the positions were written down. NaN distances are kept for the
        // checks to name.
        if (positions[i].distance < 0.95 * farthest)
            continue;
        head.directions.push_back(positions[i].direction);
        for (std::size_t ear = 0; ear < 2; ++ear)
        {
            const std::size_t receiver = swapped ? 1 - ear : ear;
            const float* ir = h.DataIR.values + (i * 2 + receiver) * n;
            head.responses.insert(head.responses.end(), ir, ir + n);
            head.delays.push_back(h.DataDelay.values[(h.DataDelay.elements == 2 ? 0 : i * 2) + receiver]);
        }
    }
    return read;
}
} // namespace

SofaRead readSofa(const std::string& path, const std::string& name)
{
    std::vector<unsigned char> bytes;
    if (auto fault = wholeFile(path, name, bytes); ! fault.empty())
        return refused(fault);
    if (auto fault = containerFault(bytes.data(), bytes.size(), name); ! fault.empty())
        return refused(fault);
    // From the file, not from the bytes read above: libmysofa 1.3's reader
    // of a file in memory copies a negative length when the file's own
    // addresses point past its end (a copy cut short whose header was
    // mended, say), where its reader of files only reads nothing.
    int error = MYSOFA_OK;
    SofaHandle hrtf(mysofa_load(path.c_str(), &error));
    if (hrtf == nullptr || error != MYSOFA_OK)
        return refused(loadFault(error == MYSOFA_OK ? MYSOFA_READ_ERROR : error, name));
    if (attribute(hrtf->attributes, "Conventions") != "SOFA")
        return refused(name + " is not a SOFA file.");
    return measurementsOf(*hrtf, name);
}

} // namespace orvane::heads
