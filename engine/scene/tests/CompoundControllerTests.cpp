/*
 * Checks controllers that assemble a vector or rotation from one float key table per component,
 * and the names and properties of the colour controller. A value set on a vector compound is split
 * into one key per component table, and reading the compound interpolates those tables and joins
 * the results. Plain properties such as X and W are stored apart from the keys, and the Euler
 * controller computes its rotation from them. Component() reaches into the tables, so the tests
 * can compare what went into the compound with what each part holds.
 */
#include "engine/reflection/AXYZ.h"
#include "engine/reflection/CastValue.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Vector2.h"
#include "engine/reflection/Vector3.h"
#include "engine/reflection/Vector4.h"
#include "engine/scene/ClassDir.h"
#include "engine/scene/Euler3Controller.h"
#include "engine/scene/LinearFloatCtrl.h"
#include "engine/scene/RGBAController.h"
#include "engine/scene/SceneState.h"
#include "engine/scene/StepBoolCtrl.h"
#include "engine/scene/Vector2Controller.h"
#include "engine/scene/Vector3Controller.h"
#include "engine/scene/tests/SceneProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace SceneTest {
namespace {

using Engine::Geometry::CAXYZ;
using Engine::Geometry::CVector2;
using Engine::Geometry::CVector3;
using Engine::Geometry::CVector4;
using Engine::Reflection::CastValue;
using Engine::Reflection::CValue;
using Engine::Reflection::GetType;

// Null when the sub-controller is not a linear float table, which the first vector test checks
// before using the result. The raw pointer keeps nothing alive, so the compound has to outlive it.
CLinearFloatCtrl* Component(CAnimatable& compound, int i)
{
    return dynamic_cast<CLinearFloatCtrl*>(compound.GetController(i).get_raw());
}

TEST(SceneControllers, EveryValueTypeHasItsDefaultController)
{
    ResetSceneState();
    const struct
    {
        Engine::Reflection::CTypeInfo* valueType;
        Engine::Reflection::CTypeInfo* controller;
    } expected[] = {
        {GetType<float>(), GetType<CLinearFloatCtrl>()},      {GetType<bool>(), GetType<CStepBoolCtrl>()},
        {GetType<CVector2>(), GetType<CVector2Controller>()}, {GetType<CVector3>(), GetType<CVector3Controller>()},
        {GetType<CAXYZ>(), GetType<CEuler3Controller>()},     {GetType<CVector4>(), GetType<CRGBAController>()},
    };
    for (const auto& entry : expected)
        EXPECT_EQ(CClassDir::Get().FindDefaultController(entry.valueType), entry.controller)
            << entry.valueType->GetFullName();
}

TEST(SceneControllers, NewVectorControllerHasLinearComponents)
{
    CUnlinkAtEnd unlink;
    auto vector = unlink(new CVector3Controller);
    // An assertion that stops the test, since the loop below dereferences one component per index.
    ASSERT_EQ(vector->GetControllerCount(), 3);
    for (int i = 0; i < 3; ++i) {
        CLinearFloatCtrl* component = Component(*vector, i);
        ASSERT_NE(component, nullptr);
        ASSERT_EQ(component->GetKeyCount(), 1);
        EXPECT_EQ(component->GetKeyTime(0), 0.0);
        EXPECT_EQ(component->GetTypedKey(0)->value, 0.0f);
    }
    EXPECT_STREQ(vector->GetSubAnimName(2).c_str(), "Z");
    CValue value;
    vector->GetValue(5.0, value);
    EXPECT_EQ(CastValue<CVector3>(value), CVector3(0, 0, 0));
    EXPECT_TRUE(vector->IsConstant());
    EXPECT_STREQ(vector->GetName().c_str(), "Controller");
}

TEST(SceneControllers, CompoundChangeIsAnnouncedOnce)
{
    CUnlinkAtEnd unlink;
    auto vector = unlink(new CVector3Controller);
    auto listener = unlink(new CListener);
    listener->AddReference(vector, 0);
    // Each of the three component tables gains a key here, yet the listener must hear a single
    // message rather than one per component.
    vector->SetValue(2.0, CValue(CVector3(1, 2, 3)), 1);
    EXPECT_EQ(listener->m_messages, std::vector<int>{16});
    EXPECT_FALSE(vector->IsDirty());
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Component(*vector, i)->GetKeyCount(), 2);
        EXPECT_EQ(Component(*vector, i)->GetTypedKey(1)->value, float(i + 1));
    }
    CValue value;
    vector->GetValue(1.0, value);
    // Time 1 lies halfway between the default keys at 0 and the new ones at 2, so each part is
    // half of its end value: 0.5, 1 and 1.5.
    EXPECT_EQ(CastValue<CVector3>(value), CVector3(0.5f, 1.0f, 1.5f));
    EXPECT_FALSE(vector->IsConstant());

    // A value that does not convert leaves the flags as they were, so that
    // later changes are still heard.
    listener->m_messages.clear();
    EXPECT_ANY_THROW(vector->SetValue(3.0, CValue(std::string("nope")), 1));
    EXPECT_EQ(vector->GetFlags() & CAnimatable::kFlagHold, 0);
    // A change made directly on a component still has to travel up through the compound to its
    // listener.
    Component(*vector, 0)->SetValue(4.0, CValue(1.0f), 1);
    EXPECT_EQ(listener->m_messages, std::vector<int>{16});
}

TEST(SceneControllers, OffsetShiftsEachComponentByItsPart)
{
    CUnlinkAtEnd unlink;
    auto vector = unlink(new CVector2Controller);
    vector->SetX(7.0f);
    // The offset goes to the keys alone: the first component's key moves from 0 to 1, the second
    // adds 0, and the X property keeps its 7.
    vector->OffsetKeyValues(CValue(CVector2(1.0f, 0.0f)), false);
    EXPECT_EQ(Component(*vector, 0)->GetTypedKey(0)->value, 1.0f);
    EXPECT_EQ(Component(*vector, 1)->GetTypedKey(0)->value, 0.0f);
    EXPECT_EQ(vector->GetX(), 7.0f);
}

TEST(SceneControllers, EulerAnglesBecomeARotation)
{
    CUnlinkAtEnd unlink;
    auto euler = unlink(new CEuler3Controller);
    // The property is in degrees while the resulting angle is in radians, so 90 has to come out as
    // half of pi.
    euler->SetX(90.0f);
    const CAXYZ rotation = euler->GetTypedValue();
    EXPECT_NEAR(rotation.angle, M_PI / 2.0, 1e-5);
    // For an axis of length one, the absolute parts add up to 1 just when it lies along a
    // coordinate axis. The check leaves open which axis that is and its sign.
    EXPECT_NEAR(std::fabs(rotation.x) + std::fabs(rotation.y) + std::fabs(rotation.z), 1.0, 1e-5);

    // Setting a value stores the current angles.
    euler->SetValue(1.0, CValue(CAXYZ()), 1);
    // Key 1 is the one recorded at time 1.0. It holds the 90 degrees of the X property although
    // the value passed in was a default rotation.
    EXPECT_EQ(Component(*euler, 0)->GetTypedKey(1)->value, 90.0f);
}

TEST(SceneControllers, ColourControllerNamesItsChannels)
{
    CUnlinkAtEnd unlink;
    auto colour = unlink(new CRGBAController);
    // The last entry stands for an index past the four channels, which yields an empty name
    // instead of an error.
    const char* const names[] = {"r", "g", "b", "a", ""};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(colour->GetSubAnimName(i).c_str(), names[i]) << i;
    ASSERT_EQ(colour->GetPairCount(), 4);
    EXPECT_EQ(colour->GetValueType().type, GetType<CVector4>());
    colour->SetW(0.25f);
    CValue w;
    // Property 3 reads the same storage that SetW writes, so the order of the properties has to
    // match that of the channels.
    colour->GetProperty(3)->GetValue(w, colour->GetTargetValue());
    EXPECT_EQ(CastValue<float>(w), 0.25f);
}

} // namespace
} // namespace SceneTest
