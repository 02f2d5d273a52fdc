#pragma once

// The editor's three pages, one per mode, in the order of the mode choices.
enum EditorPage : int
{
    channelsPage = 0,
    tapsPage = 1,
    particlesPage = 2
};
