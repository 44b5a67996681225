// Fixtures shared by the platform tests: a scratch folder removed afterwards
// and environment variables restored at the end of a test.
#pragma once

#include "testsupport/ScopedEnvironment.h"
#include "testsupport/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Engine::Platform::Testing {

// Named for the platform's tests.
class CTempFolder : public EngineTest::CTempFolder
{
public:
    CTempFolder() : EngineTest::CTempFolder("engine-platform") {}
};

using EngineTest::CScopedEnvironment;

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace Engine::Platform::Testing
