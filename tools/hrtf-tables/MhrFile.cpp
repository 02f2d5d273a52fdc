#include "MhrFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace orvane::hrtftables
{
namespace
{
// Little-endian fields read one after another, with the end of the data
// reported as an error rather than read past.
class ByteReader
{
public:
    ByteReader(std::vector<unsigned char> bytes, std::string name) : data(std::move(bytes)), path(std::move(name)) {}

    std::uint32_t unsignedInt(int bytes)
    {
        need(bytes);
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<std::uint32_t>(data[position + static_cast<std::size_t>(i)]) << (8 * i);
        position += static_cast<std::size_t>(bytes);
        return v;
    }

    // Two's complement of `bytes` bytes, as a fraction of full scale.
    float sample(int bytes)
    {
        const auto raw = unsignedInt(bytes);
        const int bits = 8 * bytes;
        const auto signBit = std::uint32_t { 1 } << (bits - 1);
        const long long value = (raw & signBit) != 0 ? static_cast<long long>(raw) - (1LL << bits) : raw;
        return static_cast<float>(static_cast<double>(value) / static_cast<double>(signBit));
    }

    bool atEnd() const { return position == data.size(); }
    [[noreturn]] void fail(const std::string& what) const { throw std::runtime_error(path + ": " + what); }

private:
    void need(int bytes) const
    {
        if (position + static_cast<std::size_t>(bytes) > data.size())
            fail("ends early; not a complete .mhr file");
    }

    std::vector<unsigned char> data;
    std::string path;
    std::size_t position = 0;
};

std::vector<unsigned char> readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (! in)
        throw std::runtime_error(path + ": cannot be read (is libopenal-data installed? scripts/setup.sh installs it)");
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

struct Field
{
    int distance = 0;
    std::vector<int> azimuthCounts; // per elevation, bottom to top
    int responses = 0;
};

Field readField(ByteReader& in)
{
    Field f;
    f.distance = static_cast<int>(in.unsignedInt(2));
    const int elevations = static_cast<int>(in.unsignedInt(1));
    if (elevations < 5)
        in.fail("a field with fewer than 5 elevations");
    for (int e = 0; e < elevations; ++e)
    {
        const int count = static_cast<int>(in.unsignedInt(1));
        if (count < 1)
            in.fail("an elevation without azimuths");
        f.azimuthCounts.push_back(count);
        f.responses += count;
    }
    return f;
}
} // namespace

MhrFile readMhrFile(const std::string& path)
{
    ByteReader in(readWholeFile(path), path);
    char magic[8];
    for (char& c : magic)
        c = static_cast<char>(in.unsignedInt(1));
    int version = 0;
    if (std::memcmp(magic, "MinPHR02", 8) == 0)
        version = 2;
    else if (std::memcmp(magic, "MinPHR03", 8) == 0)
        version = 3;
    else
        in.fail("not an OpenAL Soft HRTF set of version 2 or 3 (MinPHR02, MinPHR03)");

    MhrFile set;
    set.sampleRate = in.unsignedInt(4);
    // Version 3 always stores 24-bit samples and drops the sample type.
    const int sampleBytes = version == 2 ? (in.unsignedInt(1) == 0 ? 2 : 3) : 3;
    set.channels = in.unsignedInt(1) == 0 ? 1 : 2;
    set.length = static_cast<int>(in.unsignedInt(1));
    const int fieldCount = static_cast<int>(in.unsignedInt(1));
    // Responses come in whole groups of 8 taps, as the format allows and the
    // renderer's loops (four taps at a time) rely on.
    if (set.sampleRate < 8000.0 || set.length < 8 || set.length % 8 != 0 || fieldCount < 1)
        in.fail("implausible header (sample rate, response length or field count)");

    std::vector<Field> fields;
    for (int f = 0; f < fieldCount; ++f)
        fields.push_back(readField(in));

    // Several fields are measurements at several distances; the farthest is
    // the nearest to a far-field source, which is what echoes are.
    int farthest = 0, before = 0, total = 0;
    for (int f = 0; f < fieldCount; ++f)
        if (fields[static_cast<std::size_t>(f)].distance > fields[static_cast<std::size_t>(farthest)].distance)
            farthest = f;
    for (int f = 0; f < fieldCount; ++f)
    {
        if (f < farthest)
            before += fields[static_cast<std::size_t>(f)].responses;
        total += fields[static_cast<std::size_t>(f)].responses;
    }

    const auto& field = fields[static_cast<std::size_t>(farthest)];
    const int elevations = static_cast<int>(field.azimuthCounts.size());
    for (int e = 0, first = 0; e < elevations; ++e)
    {
        const double elevation = -90.0 + 180.0 * e / (elevations - 1);
        set.rings.push_back({ elevation, field.azimuthCounts[static_cast<std::size_t>(e)], first });
        first += field.azimuthCounts[static_cast<std::size_t>(e)];
    }

    const std::size_t perResponse = static_cast<std::size_t>(set.channels) * set.length;
    set.coefficients.resize(static_cast<std::size_t>(field.responses) * perResponse);
    set.delays.resize(static_cast<std::size_t>(field.responses) * set.channels);
    // Stored tap by tap with the channels interleaved; kept ear by ear.
    for (int r = 0; r < total; ++r)
        for (int tap = 0; tap < set.length; ++tap)
            for (int c = 0; c < set.channels; ++c)
            {
                const float v = in.sample(sampleBytes);
                if (r >= before && r < before + field.responses)
                    set.coefficients[static_cast<std::size_t>(r - before) * perResponse
                                     + static_cast<std::size_t>(c * set.length + tap)] = v;
            }
    // Version 3 stores delays in quarter samples, version 2 in whole ones.
    const float delayUnit = version == 3 ? 0.25f : 1.0f;
    for (int r = 0; r < total; ++r)
        for (int c = 0; c < set.channels; ++c)
        {
            const float d = static_cast<float>(in.unsignedInt(1)) * delayUnit;
            if (r >= before && r < before + field.responses)
                set.delays[static_cast<std::size_t>(r - before) * set.channels + c] = d;
        }
    if (! in.atEnd())
        in.fail("has data past the end of the set");
    return set;
}

} // namespace orvane::hrtftables
