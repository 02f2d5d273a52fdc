#pragma once

// What a host hands a VST3 plug-in besides audio: streams for saved states
// and queues of parameter changes, kept as plain as the interfaces allow.
#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <vector>

namespace orvane::hostcalls
{

// A host object's answer when asked for an interface: itself, for the one
// interface it implements and for FUnknown.
template <typename Interface>
Steinberg::tresult answer(Steinberg::FUnknown* self, const Steinberg::TUID queried, void** object)
{
    if (Steinberg::FUnknownPrivate::iidEqual(queried, Interface::iid)
        || Steinberg::FUnknownPrivate::iidEqual(queried, Steinberg::FUnknown::iid))
    {
        *object = self;
        return Steinberg::kResultOk;
    }
    *object = nullptr;
    return Steinberg::kNoInterface;
}

// A stream over bytes in memory, owned by the caller's stack.
class BytesStream final : public Steinberg::IBStream
{
public:
    BytesStream() = default;
    explicit BytesStream(const juce::MemoryBlock& from) : bytes(from) {}

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID queried, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 position, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* position) override;

    juce::MemoryBlock bytes;

private:
    Steinberg::int64 cursor = 0;
};

// One parameter's changes within a block.
class ValueQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
    explicit ValueQueue(Steinberg::Vst::ParamID parameter) : id(parameter) {}

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID queried, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return (Steinberg::int32) points.size(); }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

private:
    Steinberg::Vst::ParamID id;
    std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> points;
};

// The changes of a block, one queue per parameter.
class ParameterChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    ParameterChanges() { queues.reserve(capacity); }

    void add(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value);

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID queried, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return (Steinberg::int32) queues.size(); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

private:
    // Queues are handed out by address, so they never move.
    static constexpr std::size_t capacity = 1024;
    std::vector<ValueQueue> queues;
};

// The VST3 component behind a hosted instance; null when it has none.
Steinberg::Vst::IComponent* componentOf(juce::AudioPluginInstance& plugin);

// The VST3 parameter ids of a hosted instance, in its order.
std::vector<Steinberg::Vst::ParamID> parameterIdsOf(juce::AudioPluginInstance& plugin);

} // namespace orvane::hostcalls
