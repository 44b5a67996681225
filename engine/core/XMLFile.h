// A parsed XML document: CXMLFile reads a whole stream through expat into a
// tree of CXMLElement and owns it.
//
// A document either parses completely or not at all: any expat error
// (malformed or truncated input) and any short read makes Load return false
// with no root, after logging expat's message and line. Only an empty stream
// loads "successfully" without a root, so callers must still expect a null
// root after Load returned true.
#pragma once

#include "engine/core/String.h"
#include "engine/core/XMLElement.h"

#include <cstddef>
#include <memory>

namespace Engine {

class CAbstractFile;

class CXMLFile
{
public:
    // Bytes handed to the parser per step.
    static constexpr int kChunkSize = 65536;

    CXMLFile();
    ~CXMLFile();
    CXMLFile(const CXMLFile&) = delete;
    CXMLFile& operator=(const CXMLFile&) = delete;

    // Parses from the stream's position to its end, replacing any tree.
    [[nodiscard]] bool Load(CAbstractFile& stream);
    // Load; a false result throws
    // "CXMLFile::Parse(...) : FAILED : Can't parse xml file".
    void Parse(CAbstractFile& stream);

    // The same over bytes in memory.
    [[nodiscard]] bool LoadFromMemory(const void* data, size_t size);
    void ParseFromMemory(const void* data, size_t size);

    // Null before a successful parse (and after one of an empty stream).
    CXMLElement* GetRoot() const { return m_pRoot; }
    // expat's message and line of the last failed load, empty after success.
    const CString& GetLastError() const { return m_lastError; }

private:
    class CParser;

    bool Finish(CParser& parser, bool ok);
    void Clear();

    // Every element, attribute and string of the tree, freed at once.
    std::unique_ptr<CXMLTreeBuilder> m_tree;
    CXMLElement* m_pRoot = nullptr;
    CString m_lastError;
};

} // namespace Engine
