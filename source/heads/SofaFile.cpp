#include "SofaFile.h"

#include "Hdf5Signature.h"

#include <mysofa.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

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

// What a position's coordinates are in: the factors turning its two angles
// (spherical) into degrees.
struct AngleUnits
{
    double azimuth = 1.0, elevation = 1.0;
};

std::vector<std::string> unitNames(const std::string& units)
{
    std::vector<std::string> names(1);
    for (char c : units)
    {
        if (c == ',' || c == ' ' || c == '\t')
        {
            if (! names.back().empty())
                names.emplace_back();
        }
        else
            names.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (names.back().empty())
        names.pop_back();
    return names;
}

// Degrees per unit of angle, or 0 for a unit that is none of these.
double degreesPer(const std::string& unit)
{
    if (unit == "degree" || unit == "degrees")
        return 1.0;
    if (unit == "radian" || unit == "radians")
        return 180.0 / std::acos(-1.0);
    return 0.0;
}

bool isMetres(const std::string& unit)
{
    return unit == "metre" || unit == "metres" || unit == "meter" || unit == "meters";
}

// "" when the positions' Units are ones the reader takes (spherical: an
// angle unit for each angle and metres for the distance; cartesian: metres,
// once or for each coordinate), with the angles' factors in `angles`;
// otherwise the refusal, naming the unit. `what` is what the positions are.
std::string unitsFault(const MYSOFA_ARRAY& positions, bool cartesian, const std::string& name, const std::string& what,
                       AngleUnits& angles)
{
    const auto given = attribute(positions.attributes, "Units");
    const auto units = unitNames(given);
    if (units.empty())
        return name + " does not say in what units its " + what + " are given.";
    const auto as = " are given in \"" + given + "\": ";
    if (cartesian)
    {
        if (units.size() != 1 && units.size() != 3)
            return name + "'s " + what + as + "a unit for each of three coordinates, or one for all, is needed.";
        for (const auto& unit : units)
            if (! isMetres(unit))
                return name + "'s " + what + as + "they can be read in metres, not in " + unit + ".";
        return {};
    }
    if (units.size() != 3)
        return name + "'s " + what + as + "a unit for each of three coordinates is needed.";
    for (int i = 0; i < 2; ++i)
        if (degreesPer(units[static_cast<std::size_t>(i)]) == 0.0)
            return name + "'s " + what + as + "their angles can be read in degrees or radians, not in "
                   + units[static_cast<std::size_t>(i)] + ".";
    if (! isMetres(units[2]))
        return name + "'s " + what + as + "their distances can be read in metres, not in " + units[2] + ".";
    angles = { degreesPer(units[0]), degreesPer(units[1]) };
    return {};
}

// Degrees, negative to the left, and metres, from a position of the file:
// spherical (azimuth anticlockwise, to the left) or cartesian (x ahead, y to
// the left, z up).
struct Position
{
    MeasuredDirection direction;
    double distance = 0.0;
};

Position positionOf(double a, double b, double c, bool cartesian, const AngleUnits& units)
{
    if (! cartesian)
        return { { -a * units.azimuth, b * units.elevation }, c };
    const double toDegrees = 180.0 / std::acos(-1.0);
    const double horizontal = std::hypot(a, b);
    return { { -std::atan2(b, a) * toDegrees, std::atan2(c, horizontal) * toDegrees }, std::hypot(horizontal, c) };
}

// How far to the left a position lies, in its own units: the sign tells the
// side, the size which of two on one side is farther out.
double leftwardOf(const Position& p)
{
    const double toRadians = std::acos(-1.0) / 180.0;
    return -std::sin(p.direction.azimuth * toRadians) * std::cos(p.direction.elevation * toRadians) * p.distance;
}

// Which receiver is the left ear, read from the receivers' positions
// (AES69's ReceiverPosition: cartesian or spherical, given once for the file
// or for each measurement), measurement by measurement: the one lying
// farther to the left. A file whose positions do not tell its ears apart is
// refused rather than taken in the order AES69 expects, as it may not be.
struct EarOrder
{
    std::string fault;
    std::vector<bool> swapped; // one for the file, or one per measurement
};

EarOrder earOrderOf(const MYSOFA_HRTF& h, const std::string& name)
{
    const auto& p = h.ReceiverPosition;
    const std::size_t m = h.M;
    if (p.values == nullptr || p.elements == 0)
        return { name + " does not say where its ears are: it has no receiver positions.", {} };
    const auto type = attribute(p.attributes, "Type");
    if (type != "cartesian" && type != "spherical")
        return { name + " gives its ears' positions in coordinates that are neither spherical nor cartesian.", {} };
    if (p.elements != 6 && p.elements != 6 * m)
        return { name + " is damaged: its ears' positions do not match its measurements.", {} };
    AngleUnits units;
    if (auto fault = unitsFault(p, type == "cartesian", name, "ears' positions", units); ! fault.empty())
        return { fault, {} };

    // [receiver][coordinate][measurement], the last of size 1 when given once.
    const std::size_t count = p.elements / 6;
    EarOrder order;
    for (std::size_t i = 0; i < count; ++i)
    {
        double leftward[2];
        for (std::size_t r = 0; r < 2; ++r)
        {
            const auto at = [&](std::size_t c) { return static_cast<double>(p.values[(r * 3 + c) * count + i]); };
            leftward[r] = leftwardOf(positionOf(at(0), at(1), at(2), type == "cartesian", units));
        }
        const std::string which = count == 1 ? "" : " in measurement " + std::to_string(i + 1);
        if (! std::isfinite(leftward[0]) || ! std::isfinite(leftward[1]))
            return { name + " is damaged: its ears' positions are not numbers" + which + ".", {} };
        if (leftward[0] == leftward[1])
            return { name + "'s ears lie as far to the left as each other" + which
                         + ": their positions do not say which ear is which.",
                     {} };
        order.swapped.push_back(leftward[1] > leftward[0]);
    }
    return order;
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
    AngleUnits units;
    if (auto fault = unitsFault(h.SourcePosition, positionType == "cartesian", name, "directions", units); ! fault.empty())
        return refused(fault);
    if (! holds(h.DataDelay, 2) && ! holds(h.DataDelay, m * 2))
        return refused(name + " is damaged: its delays do not match its measurements.");
    const auto ears = earOrderOf(h, name);
    if (! ears.fault.empty())
        return refused(ears.fault);

    std::vector<Position> positions;
    double farthest = 0.0;
    for (std::size_t i = 0; i < m; ++i)
    {
        const float* p = h.SourcePosition.values + 3 * i;
        positions.push_back(positionOf(p[0], p[1], p[2], positionType == "cartesian", units));
        if (std::isfinite(positions.back().distance))
            farthest = std::max(farthest, positions.back().distance);
    }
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
            const bool swapped = ears.swapped[ears.swapped.size() == 1 ? 0 : i];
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
