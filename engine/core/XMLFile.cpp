#include "engine/core/XMLFile.h"

#include "engine/core/AbstractFile.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"

#include <expat.h>

#include <climits>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Engine {

// One expat run building one tree. The handlers are C callbacks: nothing may
// be thrown through expat, so a failure inside them stops the parser and is
// reported as an error instead.
class CXMLFile::CParser
{
public:
    CParser()
    {
        m_parser = XML_ParserCreate(nullptr);
        if (!m_parser)
            return;
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &CParser::OnStart, &CParser::OnEnd);
        XML_SetCharacterDataHandler(m_parser, &CParser::OnText);
    }
    ~CParser()
    {
        if (m_parser)
            XML_ParserFree(m_parser);
    }
    CParser(const CParser&) = delete;
    CParser& operator=(const CParser&) = delete;

    bool IsValid() const { return m_parser != nullptr; }

    // Hands the next bytes to expat; false once the document is known bad.
    bool Feed(const char* data, int size, bool last)
    {
        return XML_Parse(m_parser, data, size, last ? 1 : 0) == XML_STATUS_OK && !m_failed;
    }
    // A buffer of up to kChunkSize bytes inside expat, to read into directly.
    void* GetBuffer(int size) { return XML_GetBuffer(m_parser, size); }
    bool FeedBuffer(int size, bool last)
    {
        return XML_ParseBuffer(m_parser, size, last ? 1 : 0) == XML_STATUS_OK && !m_failed;
    }

    CString DescribeError() const
    {
        const char* reason =
            m_failed ? "out of memory while building the tree" : XML_ErrorString(XML_GetErrorCode(m_parser));
        return FormatString("%s at line %lu", reason ? reason : "unknown error",
                            static_cast<unsigned long>(XML_GetCurrentLineNumber(m_parser)));
    }

    std::unique_ptr<CXMLElement> TakeRoot() { return std::move(m_pRoot); }

private:
    static void XMLCALL OnStart(void* user, const XML_Char* name, const XML_Char** attrs)
    {
        auto* self = static_cast<CParser*>(user);
        try {
            self->StartElement(name, attrs);
        } catch (...) {
            self->Fail();
        }
    }
    static void XMLCALL OnEnd(void* user, const XML_Char*)
    {
        auto* self = static_cast<CParser*>(user);
        if (!self->m_open.empty())
            self->m_open.pop_back();
    }
    static void XMLCALL OnText(void* user, const XML_Char* text, int length)
    {
        auto* self = static_cast<CParser*>(user);
        if (self->m_open.empty() || length <= 0)
            return;
        try {
            self->m_open.back()->AppendText(text, length);
        } catch (...) {
            self->Fail();
        }
    }

    void StartElement(const XML_Char* name, const XML_Char** attrs)
    {
        auto element = std::make_unique<CXMLElement>(Intern(name));
        int count = 0;
        while (attrs[count] && attrs[count + 1])
            count += 2;
        element->ReserveAttrs(count / 2);
        for (int i = 0; attrs[i] && attrs[i + 1]; i += 2)
            element->AddAttr(Intern(attrs[i]), CString(attrs[i + 1]));
        CXMLElement* added = nullptr;
        if (m_open.empty()) {
            m_pRoot = std::move(element);
            added = m_pRoot.get();
        } else {
            added = m_open.back()->AddChild(std::move(element));
        }
        m_open.push_back(added);
    }

    // Tag and attribute names repeat throughout a document: each distinct
    // name gets one shared string buffer instead of one per use.
    // The key views the characters of the stored string, so a look-up
    // copies nothing.
    const CString& Intern(const XML_Char* name)
    {
        auto it = m_names.find(std::string_view(name));
        if (it == m_names.end()) {
            CString stored(name);
            const std::string_view key(stored.c_str(), size_t(stored.GetLength()));
            it = m_names.emplace(key, std::move(stored)).first;
        }
        return it->second;
    }

    void Fail()
    {
        m_failed = true;
        XML_StopParser(m_parser, XML_FALSE);
    }

    XML_Parser m_parser = nullptr;
    std::unique_ptr<CXMLElement> m_pRoot;
    std::vector<CXMLElement*> m_open; // innermost open element last
    std::unordered_map<std::string_view, CString> m_names;
    bool m_failed = false;
};

bool CXMLFile::Finish(CParser& parser, bool ok)
{
    if (!ok) {
        m_lastError = parser.DescribeError();
        CLog::GetInstance().WriteLine("CXMLFile::Load(...) : FAILED : %s", m_lastError.c_str());
        return false;
    }
    m_pRoot = parser.TakeRoot();
    if (!m_pRoot) {
        m_lastError = "no root element";
        CLog::GetInstance().WriteLine("CXMLFile::Load(...) : FAILED : %s", m_lastError.c_str());
        return false;
    }
    return true;
}

bool CXMLFile::Load(CAbstractFile& stream)
{
    m_pRoot.reset();
    m_lastError.Empty();
    const int32_t size = stream.GetSize();
    const int32_t position = stream.Tell();
    if (size < 0 || position < 0) {
        m_lastError = "cannot tell the stream's size";
        CLog::GetInstance().WriteLine("CXMLFile::Load(...) : FAILED : %s", m_lastError.c_str());
        return false;
    }
    int32_t remaining = size - position;
    if (remaining <= 0)
        return true;
    CParser parser;
    if (!parser.IsValid())
        return false;
    bool ok = true;
    while (ok && remaining > 0) {
        const int32_t step = remaining > kChunkSize ? kChunkSize : remaining;
        void* buffer = parser.GetBuffer(step);
        const int32_t read = buffer ? stream.Read(buffer, step) : -1;
        if (read != step) {
            // A stream that ends early is a truncated document, not a short one.
            m_lastError = FormatString("cannot read %d bytes, %d read", step, read);
            CLog::GetInstance().WriteLine("CXMLFile::Load(...) : FAILED : %s", m_lastError.c_str());
            return false;
        }
        remaining -= step;
        ok = parser.FeedBuffer(step, remaining == 0);
    }
    return Finish(parser, ok);
}

void CXMLFile::Parse(CAbstractFile& stream)
{
    if (!Load(stream))
        throw CException("CXMLFile::Parse(...) : FAILED : Can't parse xml file");
}

bool CXMLFile::LoadFromMemory(const void* data, size_t size)
{
    m_pRoot.reset();
    m_lastError.Empty();
    if (size == 0)
        return true;
    CParser parser;
    if (!parser.IsValid())
        return false;
    const char* bytes = static_cast<const char*>(data);
    bool ok = true;
    // The bytes are all here: expat scans them in place in one call (a call
    // per slice would have it copy every token cut by a slice's end and scan
    // it again). Only what an int cannot count goes in more than one.
    constexpr size_t kMaxStep = static_cast<size_t>(INT_MAX) / 2;
    while (ok && size > 0) {
        int step = size > kMaxStep ? static_cast<int>(kMaxStep) : static_cast<int>(size);
        size -= static_cast<size_t>(step);
        ok = parser.Feed(bytes, step, size == 0);
        bytes += step;
    }
    return Finish(parser, ok);
}

void CXMLFile::ParseFromMemory(const void* data, size_t size)
{
    if (!LoadFromMemory(data, size))
        throw CException("CXMLFile::Parse(...) : FAILED : Can't parse xml file");
}

} // namespace Engine
