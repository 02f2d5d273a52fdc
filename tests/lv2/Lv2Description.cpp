/*
 * Turns the text of a bundle's dsp.ttl into a Description by searching for fixed strings.
 * readDescription loads the text, collects the prefixes, cuts the rest into statements and sorts
 * these by the type they contain: a parameter's statement becomes a Parameter at once, while the
 * plug-in's is kept until the end for its ports and required features. The helpers share no state
 * and pass strings along. What they look for depends on the spacing of the text, such as "] , ["
 * between two ports.
 */
#include "Lv2Description.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace orvane::lv2check
{
namespace
{
using Prefixes = std::map<std::string, std::string>;

std::string fileText(const std::string& path)
{
    // A file that cannot be opened gives an empty string, which readDescription reports as a
    // missing dsp.ttl.
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Prefixes readPrefixes(const std::string& ttl)
{
    Prefixes prefixes;
    std::istringstream lines(ttl);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("@prefix ", 0) != 0)
            continue;
        const auto colon = line.find(':');
        const auto open = line.find('<'), close = line.find('>');
        if (colon == std::string::npos || open == std::string::npos || close == std::string::npos)
            continue;
        // "@prefix " is 8 characters long, so the name runs from there to the first colon:
        // "@prefix urid: <X> ." stores X under "urid".
        prefixes[line.substr(8, colon - 8)] = line.substr(open + 1, close - open - 1);
    }
    return prefixes;
}

// "urid:map" as the IRI it abbreviates; "<...>" as what it encloses.
std::string expand(const Prefixes& prefixes, const std::string& name)
{
    if (! name.empty() && name.front() == '<')
        return name.substr(1, name.size() - 2);
    // A name without a colon, or with a prefix the file did not declare, comes back unchanged.
    const auto colon = name.find(':');
    const auto found = colon == std::string::npos ? prefixes.end() : prefixes.find(name.substr(0, colon));
    return found == prefixes.end() ? name : found->second + name.substr(colon + 1);
}

// The word after `key` in `text` (up to white space, ';' or ','), or empty.
std::string wordAfter(const std::string& text, const std::string& key)
{
    const auto at = text.find(key);
    if (at == std::string::npos)
        return {};
    // Line breaks are not skipped here, so a value has to stand on the same line as its key;
    // otherwise the result is empty.
    auto begin = text.find_first_not_of(" \t", at + key.size());
    if (begin == std::string::npos)
        return {};
    // A quoted value loses its quotes and may hold spaces, ';' and ','.
    if (text[begin] == '"')
        return text.substr(begin + 1, text.find('"', begin + 1) - begin - 1);
    const auto end = text.find_first_of(" \t\n;,", begin);
    return text.substr(begin, end - begin);
}

float numberAfter(const std::string& text, const std::string& key, float otherwise)
{
    // The added space makes the key match as a whole word at its end, so a longer name that begins
    // the same way is passed over.
    const auto word = wordAfter(text, key + " ");
    return word.empty() ? otherwise : std::strtof(word.c_str(), nullptr);
}

bool contains(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// Top-level statements: each starts at the beginning of a line and ends
// with " ." at the end of a line.
std::vector<std::string> statements(const std::string& ttl)
{
    std::vector<std::string> found;
    std::istringstream lines(ttl);
    std::string current;
    for (std::string line; std::getline(lines, line);)
    {
        // Blank lines and prefix lines stay out of the statements, so that the first word of each
        // is its subject.
        if (line.empty() || line.front() == '@')
            continue;
        current += line + '\n';
        const auto last = line.find_last_not_of(" \t");
        // The dot has to stand alone: a line ending in "0." goes on, one ending in "0 ." closes
        // the statement.
        if (last != std::string::npos && line[last] == '.' && (last == 0 || line[last - 1] == ' ' || line[last - 1] == '\t'))
        {
            found.push_back(current);
            current.clear();
        }
    }
    return found;
}

std::string subjectOf(const std::string& statement) { return statement.substr(0, statement.find_first_of(" \t\n")); }

Port readPort(const std::string& text)
{
    Port port;
    // A port without an index gets -1, which the numbering check in readDescription then rejects.
    port.index = (int) numberAfter(text, "lv2:index", -1.0f);
    port.symbol = wordAfter(text, "lv2:symbol ");
    port.isInput = contains(text, "lv2:InputPort");
    // A port that is neither audio nor atom counts as a control port.
    port.kind = contains(text, "lv2:AudioPort") ? PortKind::audio
              : contains(text, "atom:AtomPort") ? PortKind::atom
                                                : PortKind::control;
    const auto designation = wordAfter(text, "lv2:designation ");
    // Designations outside the lv2: prefix are left empty; "lv2:latency" is kept as "latency".
    if (designation.rfind("lv2:", 0) == 0)
        port.designation = designation.substr(4);
    port.defaultValue = numberAfter(text, "lv2:default", 0.0f);
    return port;
}

std::vector<Port> readPorts(const std::string& plugin)
{
    std::vector<Port> ports;
    auto at = plugin.find("lv2:port [");
    if (at == std::string::npos)
        return ports;
    at += 10;
    for (;;)
    {
        // Ports are parted by "] , [", 5 characters that the step below skips; the last one ends
        // at "] ;".
        const auto next = plugin.find("] , [", at);
        const auto end = next == std::string::npos ? plugin.find("] ;", at) : next;
        ports.push_back(readPort(plugin.substr(at, end - at)));
        if (next == std::string::npos)
            break;
        at = next + 5;
    }
    std::sort(ports.begin(), ports.end(), [](const Port& a, const Port& b) { return a.index < b.index; });
    return ports;
}

std::vector<std::string> readFeatures(const Prefixes& prefixes, const std::string& plugin)
{
    std::vector<std::string> features;
    auto at = plugin.find("lv2:requiredFeature");
    if (at == std::string::npos)
        return features;
    const auto end = plugin.find(';', at);
    // The list ends at the first ';' and is split at white space, so "urid:map , opts:options"
    // gives three words, of which the comma is dropped. 19 is the length of "lv2:requiredFeature".
    std::istringstream words(plugin.substr(at + 19, end - at - 19));
    for (std::string word; words >> word;)
        if (word != ",")
            features.push_back(expand(prefixes, word));
    return features;
}
} // namespace

const Port* Description::portDesignated(const std::string& designation, bool isInput) const
{
    // The direction is part of the match, since an input and an output may share a designation.
    // The pointer stays valid only while the ports vector is unchanged.
    for (const auto& port : ports)
        if (port.designation == designation && port.isInput == isInput)
            return &port;
    return nullptr;
}

const Parameter* Description::parameterNamed(const std::string& name) const
{
    for (const auto& parameter : parameters)
        if (parameter.name == name)
            return &parameter;
    return nullptr;
}

Description readDescription(const std::string& bundleFolder, std::string& error)
{
    const auto ttl = fileText(bundleFolder + "/dsp.ttl");
    Description description;
    if (ttl.empty())
    {
        error = "no dsp.ttl in " + bundleFolder;
        return description;
    }
    const auto prefixes = readPrefixes(ttl);
    std::string pluginStatement;
    for (const auto& statement : statements(ttl))
    {
        if (contains(statement, "a lv2:Plugin"))
        {
            description.uri = expand(prefixes, subjectOf(statement));
            pluginStatement = statement;
        }
        else if (contains(statement, "a lv2:Parameter"))
        {
            Parameter parameter;
            const auto subject = subjectOf(statement);
            parameter.uri = expand(prefixes, subject);
            // Without a colon, find gives npos, and npos + 1 wraps to 0, so the whole subject
            // becomes the name.
            parameter.name = subject.substr(subject.find(':') + 1);
            parameter.minimum = numberAfter(statement, "lv2:minimum", 0.0f);
            parameter.maximum = numberAfter(statement, "lv2:maximum", 1.0f);
            // The minimum must be read first, as it stands in for a missing default.
            parameter.defaultValue = numberAfter(statement, "lv2:default", parameter.minimum);
            description.parameters.push_back(parameter);
        }
    }
    description.ports = readPorts(pluginStatement);
    description.requiredFeatures = readFeatures(prefixes, pluginStatement);
    // The ports are sorted by now, so a gap or a duplicate shows as a mismatch: 0, 1, 3 fails at
    // the third port. Lv2Host uses the index as a subscript into vectors of that length.
    for (std::size_t i = 0; i < description.ports.size(); ++i)
        if (description.ports[i].index != (int) i)
        {
            error = "ports of " + description.uri + " are not numbered 0 to " + std::to_string(description.ports.size() - 1);
            description.uri.clear();
        }
    if (! description.uri.empty() && description.ports.empty())
    {
        error = description.uri + " has no ports";
        description.uri.clear();
    }
    return description;
}
} // namespace orvane::lv2check
