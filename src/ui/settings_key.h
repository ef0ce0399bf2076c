#pragma once
// The settings key is the platform layer's, shared with the report; this name of it stays
// for the branches that still include it here.
#include "platform/settings_key.h"
