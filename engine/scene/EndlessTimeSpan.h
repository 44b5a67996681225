// CEndlessTimeSpan: a clock without end, the usual root of a screen's or a
// board's time tree.
#pragma once

#include "engine/scene/BaseTimeObject.h"

namespace Engine {
namespace KeyFramer {

class CEndlessTimeSpan : public CBaseTimeObject
{
public:
    CEndlessTimeSpan(Ptr parent, double offset) : CBaseTimeObject(std::move(parent), offset) {}
};

} // namespace KeyFramer
} // namespace Engine
