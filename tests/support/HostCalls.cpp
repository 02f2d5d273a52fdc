/*
 * Plays the host's side of a VST3 exchange from plain memory: a byte stream over a memory block,
 * and a block's parameter changes gathered into one queue per parameter id. A test fills the
 * changes through ParameterChanges::add, and the reader gets them back through getParameterData
 * and then getPoint. Reference counts are not kept, so the caller must keep these objects alive
 * while they are in use. The two lookups at the end go through JUCE to reach a hosted instance's
 * component and parameter ids.
 */
#include "HostCalls.h"

#include <algorithm>
#include <cstring>

using namespace Steinberg;

namespace orvane::hostcalls
{
tresult PLUGIN_API BytesStream::queryInterface(const TUID queried, void** object)
{
    return answer<IBStream>(this, queried, object);
}

tresult PLUGIN_API BytesStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    const auto available = std::max<int64>(0, (int64) bytes.getSize() - cursor);
    // Reading past the end gives a short read, not an error: with 10 bytes and the cursor at 8, a
    // request for 4 copies 2 and still returns kResultOk. A negative request copies none.
    const auto n = (int32) std::clamp<int64>(numBytes, 0, available);
    if (n > 0)
        std::memcpy(buffer, static_cast<const char*>(bytes.getData()) + cursor, (std::size_t) n);
    cursor += n;
    if (numBytesRead != nullptr)
        *numBytesRead = n;
    return kResultOk;
}

tresult PLUGIN_API BytesStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytes < 0)
        return kInvalidArgument;
    const auto end = (std::size_t) cursor + (std::size_t) numBytes;
    if (end > bytes.getSize())
        bytes.setSize(end, true);
    if (numBytes > 0)
        std::memcpy(static_cast<char*>(bytes.getData()) + cursor, buffer, (std::size_t) numBytes);
    cursor += numBytes;
    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult PLUGIN_API BytesStream::seek(int64 position, int32 mode, int64* result)
{
    const int64 base = mode == kIBSeekCur ? cursor : mode == kIBSeekEnd ? (int64) bytes.getSize() : 0;
    const int64 target = base + position;
    // The end itself is a valid target, but nothing beyond it, so a later write leaves no gap. A
    // refused seek leaves the cursor where it was.
    if (target < 0 || target > (int64) bytes.getSize())
        return kInvalidArgument;
    cursor = target;
    if (result != nullptr)
        *result = cursor;
    return kResultOk;
}

tresult PLUGIN_API BytesStream::tell(int64* position)
{
    if (position == nullptr)
        return kInvalidArgument;
    *position = cursor;
    return kResultOk;
}

tresult PLUGIN_API ValueQueue::queryInterface(const TUID queried, void** object)
{
    return answer<Vst::IParamValueQueue>(this, queried, object);
}

tresult PLUGIN_API ValueQueue::getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
    if (index < 0 || index >= (int32) points.size())
        return kInvalidArgument;
    sampleOffset = points[(std::size_t) index].first;
    value = points[(std::size_t) index].second;
    return kResultOk;
}

tresult PLUGIN_API ValueQueue::addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index)
{
    index = (int32) points.size();
    points.emplace_back(sampleOffset, value);
    return kResultOk;
}

void ParameterChanges::add(Vst::ParamID id, int32 sampleOffset, Vst::ParamValue value)
{
    int32 index = 0;
    if (auto* queue = addParameterData(id, index))
        queue->addPoint(sampleOffset, value, index);
}

tresult PLUGIN_API ParameterChanges::queryInterface(const TUID queried, void** object)
{
    return answer<Vst::IParameterChanges>(this, queried, object);
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index)
{
    return index >= 0 && index < (int32) queues.size() ? &queues[(std::size_t) index] : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const Vst::ParamID& id, int32& index)
{
    for (std::size_t i = 0; i < queues.size(); ++i)
        if (queues[i].getParameterId() == id)
        {
            index = (int32) i;
            return &queues[i];
        }
    // Growing past the reserved capacity would move the queues and leave pointers already handed
    // out dangling. A 1025th distinct id therefore gets null, and add drops its change silently,
    // while an id already present is still found above.
    if (queues.size() == capacity)
        return nullptr;
    index = (int32) queues.size();
    return &queues.emplace_back(id);
}

Vst::IComponent* componentOf(juce::AudioPluginInstance& plugin)
{
    struct FindComponent : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override
        {
            component = static_cast<Vst::IComponent*>(client.getIComponentPtr());
        }
        Vst::IComponent* component = nullptr;
    } find;
    plugin.getExtensions(find);
    return find.component;
}

std::vector<Vst::ParamID> parameterIdsOf(juce::AudioPluginInstance& plugin)
{
    std::vector<Vst::ParamID> ids;
    // Parameters of another type are skipped, so positions here can differ from getParameters().
    // The id arrives as text and is parsed as 64 bits, since an unsigned 32-bit id may not fit an
    // int.
    for (auto* p : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p))
            ids.push_back((Vst::ParamID) hosted->getParameterID().getLargeIntValue());
    return ids;
}

} // namespace orvane::hostcalls
