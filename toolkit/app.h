// The engine reference that the entry point holds for the whole run.
#pragma once

#include "engine/hge.h"

extern HGE* hge;
