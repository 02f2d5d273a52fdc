#pragma once

// The plug-in's UI toolkit in one include.
#include "BrandPanel.h"
#include "Knob.h"
#include "LookAndFeel.h"
#include "Style.h"
#include "Toggle.h"
#include "TopBar.h"
