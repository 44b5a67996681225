// The name-keyed, counted managers live with the renderer, below every module
// that loads files through them.
#pragma once

#include "engine/graphics/ObjectManager.h"
