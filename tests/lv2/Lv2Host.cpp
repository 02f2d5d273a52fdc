/*
 * Loads a plug-in's binary and drives one instance of it through the LV2 C interface. The
 * constructor goes from description to descriptor, options, features, instance, ports and
 * activation, and returns early with a null handle when a step fails. After that, the events of a
 * block are written between beginEvents and endEvents, through one forge into one input buffer,
 * and offerOutputSpace prepares the output buffer before run. The plug-in holds pointers into this
 * object's buffers, so these must not be resized while the instance lives. State is saved to and
 * restored from a string in memory.
 */
#include "Lv2Host.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/time/time.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace orvane::lv2check
{
namespace
{
// Room for every URI a plug-in and this host map, so the table never grows.
constexpr std::size_t uridCapacity = 4096;

// Larger than the rsz:minimumSize the plug-ins ask for (27 200 bytes).
constexpr uint32_t atomBufferBytes = 1u << 16;

// The C interface takes plain functions, so the handle carries the UridMap whose member is called.
LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*>(handle)->map(uri); }
const char* unmapUrid(LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    return static_cast<const UridMap*>(handle)->unmap(urid);
}

// Reports success, so that the plug-in's save sees its store calls succeed.
LV2_State_Status keepNothing(LV2_State_Handle, uint32_t, const void*, size_t, uint32_t, uint32_t)
{
    return LV2_STATE_SUCCESS;
}
} // namespace

UridMap::UridMap()
{
    // As long as the vector does not reallocate, the pointers that unmap hands out stay valid too.
    uris.reserve(uridCapacity);
    // Both features point back at this object, so a copy of it would still map through the
    // original.
    mapFeature = { this, mapUri };
    unmapFeature = { this, unmapUrid };
}

LV2_URID UridMap::map(const char* uri)
{
    // A URID is the position in the table plus one, because LV2 keeps 0 for "no URID": the first
    // URI gets 1. Mapping the same URI again finds the same number.
    for (std::size_t i = 0; i < uris.size(); ++i)
        if (std::strcmp(uris[i].c_str(), uri) == 0)
            return (LV2_URID) (i + 1);
    uris.emplace_back(uri);
    return (LV2_URID) uris.size();
}

const char* UridMap::unmap(LV2_URID urid) const
{
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

Lv2Host::Lv2Host(const std::string& bundleFolder, double sampleRate, int maxBlock, std::string& error)
    : maxBlockLength(maxBlock), nominalBlockLength(maxBlock), sampleRateOption((float) sampleRate),
      sequenceSize(atomBufferBytes)
{
    desc = readDescription(bundleFolder, error);
    if (desc.uri.empty())
        return;

    const auto binary = bundleFolder + "/ZellwinOrvaneTavrine.so";
    // RTLD_NOW resolves the symbols at loading, so a missing function fails here and not in the
    // middle of a block; RTLD_LOCAL keeps the plug-in's symbols from serving libraries loaded
    // later.
    library = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        error = dlerror();
        return;
    }
    auto* entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(library, "lv2_descriptor"));
    // Only the first descriptor is asked for, and its URI has to equal the one in dsp.ttl, or the
    // ports connected below would be those of another plug-in.
    descriptor = entry != nullptr ? entry(0) : nullptr;
    if (descriptor == nullptr || desc.uri != descriptor->URI)
    {
        error = binary + " has no lv2_descriptor for " + desc.uri;
        return;
    }

    auto map = [this](const char* uri) { return urids.map(uri); };
    // Filled by position, so the order must follow the members of Urids; two swapped entries would
    // still compile.
    u = { map(LV2_ATOM__Int), map(LV2_ATOM__Float), map(LV2_ATOM__Long), map(LV2_ATOM__Double),
          map(LV2_ATOM__String), map(LV2_ATOM__Chunk), map(LV2_ATOM__Sequence), map(LV2_PATCH__Set),
          map(LV2_PATCH__property), map(LV2_PATCH__value), map(LV2_TIME__Position), map(LV2_TIME__frame),
          map(LV2_TIME__speed), map(LV2_TIME__bar), map(LV2_TIME__barBeat), map(LV2_TIME__beat),
          map(LV2_TIME__beatUnit), map(LV2_TIME__beatsPerBar), map(LV2_TIME__beatsPerMinute),
          map(LV2_BUF_SIZE__maxBlockLength), map(LV2_BUF_SIZE__minBlockLength),
          map(LV2_BUF_SIZE__nominalBlockLength), map(LV2_BUF_SIZE__sequenceSize), map(LV2_PARAMETERS__sampleRate) };

    // Each option points at a member of this object and does not hold the value itself. The entry
    // of zeros ends the list.
    options = {
        { LV2_OPTIONS_INSTANCE, 0, u.bufMax, sizeof(int32_t), u.atomInt, &maxBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, u.bufMin, sizeof(int32_t), u.atomInt, &minBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, u.bufNominal, sizeof(int32_t), u.atomInt, &nominalBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, u.bufSequenceSize, sizeof(int32_t), u.atomInt, &sequenceSize },
        { LV2_OPTIONS_INSTANCE, 0, u.paramSampleRate, sizeof(float), u.atomFloat, &sampleRateOption },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    const LV2_Feature mapFeature { LV2_URID__map, &urids.mapFeature };
    const LV2_Feature unmapFeature { LV2_URID__unmap, &urids.unmapFeature };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, options.data() };
    const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[] { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };
    // The range stops at 4 to leave out the closing null pointer, which the lambda would
    // dereference.
    for (const auto& required : desc.requiredFeatures)
        if (std::none_of(features, features + 4, [&](const LV2_Feature* f) { return required == f->URI; }))
        {
            error = desc.uri + " requires " + required + ", which this host does not offer";
            return;
        }

    handle = descriptor->instantiate(descriptor, sampleRate, bundleFolder.c_str(), features);
    if (handle == nullptr)
    {
        error = desc.uri + " refused to instantiate";
        return;
    }
    // Without a state interface the pointer stays null, and saveState and restoreState return
    // false.
    if (descriptor->extension_data != nullptr)
        stateInterface = static_cast<const LV2_State_Interface*>(descriptor->extension_data(LV2_STATE__interface));
    // The forge looks up its atom types through the map and must be ready before connectPorts,
    // which writes a first sequence with it. Activation comes last, once the ports have their
    // buffers.
    lv2_atom_forge_init(&forge, &urids.mapFeature);
    connectPorts();
    if (descriptor->activate != nullptr)
        descriptor->activate(handle);
}

Lv2Host::~Lv2Host()
{
    // The handle is null when the constructor gave up early; then at most the library is left to
    // close.
    if (handle != nullptr)
    {
        if (descriptor->deactivate != nullptr)
            descriptor->deactivate(handle);
        descriptor->cleanup(handle);
    }
    // Closed last, because deactivate, cleanup and the descriptor itself live in the library.
    if (library != nullptr)
        dlclose(library);
}

void Lv2Host::connectPorts()
{
    const auto numPorts = desc.ports.size();
    // Sized for all ports before the first is connected: growing controls later would move the
    // floats the plug-in points to.
    audioBuffers.resize(numPorts);
    controls.resize(numPorts);
    atomIn.assign(atomBufferBytes / sizeof(uint64_t), 0);
    atomOut.assign(atomBufferBytes / sizeof(uint64_t), 0);
    for (const auto& port : desc.ports)
    {
        const auto index = (uint32_t) port.index;
        switch (port.kind)
        {
            case PortKind::audio:
                // Holds maxBlockLength samples, so run must not be asked for more.
                audioBuffers[index].assign((std::size_t) maxBlockLength, 0.0f);
                (port.isInput ? audioInputs : audioOutputs).push_back(port.index);
                descriptor->connect_port(handle, index, audioBuffers[index].data());
                break;
            case PortKind::control:
                controls[index] = port.defaultValue;
                descriptor->connect_port(handle, index, &controls[index]);
                break;
            case PortKind::atom:
                // Atom ports of the same direction share one buffer.
                descriptor->connect_port(handle, index, port.isInput ? atomIn.data() : atomOut.data());
                break;
        }
    }
    // Leaves a valid sequence without events, so a run before the first beginEvents reads nothing.
    beginEvents();
    endEvents();
}

float& Lv2Host::controlValue(const std::string& designation)
{
    // Takes the write when the plug-in has no such input port, so setEnabled and setFreeWheeling
    // then change nothing in the plug-in.
    static float unconnected = 0.0f;
    const auto* port = desc.portDesignated(designation, true);
    return port != nullptr ? controls[(std::size_t) port->index] : unconnected;
}

void Lv2Host::beginEvents()
{
    // Starts again at the front of the buffer, which drops the events of the previous block. The
    // sequence stays open until endEvents.
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(atomIn.data()), atomBufferBytes);
    lv2_atom_forge_sequence_head(&forge, &sequenceFrame, 0);
}

void Lv2Host::setParameter(const Parameter& parameter, float plainValue, uint32_t frame)
{
    LV2_Atom_Forge_Frame object;
    // Events are appended in the order of the calls, and a sequence must run forward in time, so
    // frames must not decrease from call to call. setPosition writes at frame 0 and therefore goes
    // before any later event.
    lv2_atom_forge_frame_time(&forge, frame);
    lv2_atom_forge_object(&forge, &object, 0, u.patchSet);
    lv2_atom_forge_key(&forge, u.patchProperty);
    lv2_atom_forge_urid(&forge, urids.map(parameter.uri.c_str()));
    lv2_atom_forge_key(&forge, u.patchValue);
    // Sent in the parameter's own units, neither scaled nor held to its range.
    lv2_atom_forge_float(&forge, plainValue);
    lv2_atom_forge_pop(&forge, &object);
}

void Lv2Host::setPosition(const Transport& t)
{
    // At 48000 Hz and 120 beats per minute, frame 240000 is 5 s, or 10 beats. With 4 beats to the
    // bar that gives bar 2 below, and 10 - 4 * 2 = 2 as the beat within it.
    const double beats = (double) t.frame / sampleRateOption * t.beatsPerMinute / 60.0;
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time(&forge, 0);
    lv2_atom_forge_object(&forge, &object, 0, u.timePosition);
    lv2_atom_forge_key(&forge, u.timeFrame);
    lv2_atom_forge_long(&forge, t.frame);
    lv2_atom_forge_key(&forge, u.timeSpeed);
    lv2_atom_forge_float(&forge, t.playing ? 1.0f : 0.0f);
    lv2_atom_forge_key(&forge, u.timeBeatsPerMinute);
    lv2_atom_forge_float(&forge, t.beatsPerMinute);
    if (t.everyField)
    {
        lv2_atom_forge_key(&forge, u.timeBar);
        lv2_atom_forge_long(&forge, (int64_t) (beats / t.beatsPerBar));
        lv2_atom_forge_key(&forge, u.timeBarBeat);
        lv2_atom_forge_float(&forge, (float) (beats - t.beatsPerBar * (double) (int64_t) (beats / t.beatsPerBar)));
        lv2_atom_forge_key(&forge, u.timeBeat);
        lv2_atom_forge_double(&forge, beats);
        lv2_atom_forge_key(&forge, u.timeBeatUnit);
        lv2_atom_forge_int(&forge, t.beatUnit);
        lv2_atom_forge_key(&forge, u.timeBeatsPerBar);
        lv2_atom_forge_float(&forge, t.beatsPerBar);
    }
    lv2_atom_forge_pop(&forge, &object);
}

// Frames close in reverse order, so the events' own objects must have been popped before this.
void Lv2Host::endEvents() { lv2_atom_forge_pop(&forge, &sequenceFrame); }

void Lv2Host::offerOutputSpace()
{
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(atomOut.data());
    // Before a run, the size tells the plug-in how much room follows the atom's header: 65536 - 8
    // = 65528 bytes. The plug-in writes its own size and type over these, so the offer has to be
    // renewed.
    sequence->atom.size = atomBufferBytes - (uint32_t) sizeof(LV2_Atom);
    sequence->atom.type = u.atomChunk;
}

bool Lv2Host::outputSequenceIsWhole() const
{
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(atomOut.data());
    // A type still at Chunk means that no sequence was written. The size is checked before the
    // walk, which relies on it to know where to stop.
    if (sequence->atom.type != u.atomSequence || sequence->atom.size > atomBufferBytes - sizeof(LV2_Atom))
        return false;
    const auto* end = reinterpret_cast<const uint8_t*>(&sequence->body) + sequence->atom.size;
    LV2_ATOM_SEQUENCE_FOREACH(sequence, event)
    {
        // An event takes a 16-byte header plus its body: with 24 bytes left, a body of 12 needs 28
        // and fails.
        if (reinterpret_cast<const uint8_t*>(event) + sizeof(LV2_Atom_Event) + event->body.size > end)
            return false;
    }
    return true;
}

bool Lv2Host::saveState()
{
    if (stateInterface == nullptr)
        return false;
    // Emptied first, so that a save that stores nothing is told from one that does by the check at
    // the end.
    savedState.clear();
    auto store = [](LV2_State_Handle h, uint32_t, const void* value, size_t size, uint32_t, uint32_t) {
        // A store call replaces what the one before it left, and neither key nor type is kept.
        static_cast<std::string*>(h)->assign(static_cast<const char*>(value), size);
        return LV2_STATE_SUCCESS;
    };
    return stateInterface->save(handle, store, &savedState, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr)
               == LV2_STATE_SUCCESS
        && ! savedState.empty();
}

bool Lv2Host::restoreState()
{
    if (stateInterface == nullptr || savedState.empty())
        return false;
    struct Saved
    {
        std::string* text;
        uint32_t type;
    } saved { &savedState, u.atomString };
    // Answers with the saved text whatever key is asked for, typed as an atom:String. The lambda
    // captures nothing, as it must to become a C function pointer, so text and type reach it
    // through the handle.
    auto retrieve = [](LV2_State_Handle h, uint32_t, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
        auto* s = static_cast<Saved*>(h);
        *size = s->text->size();
        *type = s->type;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return s->text->data();
    };
    return stateInterface->restore(handle, retrieve, &saved, 0, nullptr) == LV2_STATE_SUCCESS;
}

void Lv2Host::saveStateKeepingNothing()
{
    // The store handle can be null because keepNothing does not use it.
    if (stateInterface != nullptr)
        stateInterface->save(handle, keepNothing, nullptr, LV2_STATE_IS_POD, nullptr);
}
} // namespace orvane::lv2check
