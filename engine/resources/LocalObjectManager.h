// The per-owner lists of loads live with the renderer, below every module
// that loads files through them.
#pragma once

#include "engine/graphics/LocalObjectManager.h"
