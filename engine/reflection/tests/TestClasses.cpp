/*
 * Registers the test hierarchies and their base links, with CDelta deliberately ahead of its base.
 */
#include "engine/reflection/tests/TestClasses.h"

namespace ReflectionTest {

void RegisterTestClasses()
{
    // A completed type registered again gets a fresh entry, which would displace the one already
    // linked to its bases.
    static bool s_done = false;
    if (s_done)
        return;
    s_done = true;
    using Engine::Reflection::AddBaseWithConverters;
    // The derived class first: its base entries are filled in later.
    RegisterTestType<CDelta>("ReflectionTest::CDelta");
    AddBaseWithConverters<CDelta, CBeta>();
    RegisterTestType<CAlpha>("ReflectionTest::CAlpha");
    RegisterTestType<CBeta>("ReflectionTest::CBeta");
    AddBaseWithConverters<CBeta, CAlpha>();
    RegisterTestType<COther>("ReflectionTest::COther");
    AddBaseWithConverters<COther, CAlpha>();
    RegisterTestType<CLeft>("ReflectionTest::CLeft");
    RegisterTestType<CMulti>("ReflectionTest::CMulti");
    // Bases are listed in the order added, so CLeft must precede CAlpha.
    AddBaseWithConverters<CMulti, CLeft>();
    AddBaseWithConverters<CMulti, CAlpha>();
}

} // namespace ReflectionTest
