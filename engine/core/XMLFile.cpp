#include "engine/core/XMLFile.h"

#include "engine/core/AbstractFile.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"

#include <expat.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

namespace {

// Shared string buffers found by their bytes: an open-addressed table, so a
// look-up hashes once and compares in place, without a node per entry.
// Entries stay until the table goes; a table holding its limit adds no more.
class CSharedStrings
{
public:
    explicit CSharedStrings(size_t limit) : m_limit(limit) {}

    // The shared string with these bytes, added when it is new; null when it
    // is new and the table is full.
    const CString* Get(const char* text, size_t length) { return Find(text, length, Hash(text, length)); }

    // The same for a terminated text of at most limit bytes, measured while
    // it is hashed; null, with the length, for a longer one.
    const CString* GetTerminated(const char* text, size_t limit, size_t& length)
    {
        uint32_t hash = kHashBasis;
        size_t i = 0;
        for (; text[i] != '\0'; ++i) {
            if (i == limit) {
                length = i + std::strlen(text + i);
                return nullptr;
            }
            hash = (hash ^ uint8_t(text[i])) * kHashPrime;
        }
        length = i;
        return Find(text, length, hash);
    }

private:
    static constexpr uint32_t kHashBasis = 2166136261u; // FNV-1a
    static constexpr uint32_t kHashPrime = 16777619u;

    const CString* Find(const char* text, size_t length, uint32_t hash)
    {
        if (m_slots.empty() || (m_count + 1) * 2 > m_slots.size())
            Grow();
        size_t i = hash & (m_slots.size() - 1);
        for (;; i = (i + 1) & (m_slots.size() - 1)) {
            SSlot& slot = m_slots[i];
            if (!slot.IsUsed())
                break;
            if (slot.hash == hash && slot.length == length && std::memcmp(slot.value.c_str(), text, length) == 0)
                return &slot.value;
        }
        if (m_count >= m_limit)
            return nullptr;
        SSlot& slot = m_slots[i];
        slot.value = CString(text, int(length));
        slot.hash = hash;
        slot.length = uint32_t(length);
        ++m_count;
        return &slot.value;
    }

    static constexpr uint32_t kUnused = UINT32_MAX;
    struct SSlot
    {
        CString value;
        uint32_t hash = 0;
        uint32_t length = kUnused;
        bool IsUsed() const { return length != kUnused; }
    };

    static uint32_t Hash(const char* text, size_t length)
    {
        uint32_t hash = kHashBasis;
        for (size_t i = 0; i < length; ++i)
            hash = (hash ^ uint8_t(text[i])) * kHashPrime;
        return hash;
    }

    void Grow()
    {
        if (!m_slots.empty() && m_count >= m_limit)
            return; // full: no entry comes any more, the load stays as it is
        std::vector<SSlot> old(m_slots.empty() ? 256 : m_slots.size() * 2);
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (SSlot& slot : old) {
            if (!slot.IsUsed())
                continue;
            size_t i = slot.hash & mask;
            while (m_slots[i].IsUsed())
                i = (i + 1) & mask;
            m_slots[i] = std::move(slot);
        }
    }

    std::vector<SSlot> m_slots;
    size_t m_count = 0;
    size_t m_limit;
};

// Bump allocation for a tree's elements and its attribute and child arrays:
// nothing in it is destroyed one by one, so a tree of any depth goes at once
// and without recursion.
class CArena
{
public:
    CArena() = default;
    CArena(const CArena&) = delete;
    CArena& operator=(const CArena&) = delete;
    ~CArena()
    {
        while (m_blocks) {
            SBlock* next = m_blocks->next;
            ::operator delete(m_blocks);
            m_blocks = next;
        }
    }

    // Pointer-aligned; throws std::bad_alloc when the heap is exhausted.
    void* Allocate(size_t bytes)
    {
        bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
        if (size_t(m_end - m_next) >= bytes) {
            void* p = m_next;
            m_next += bytes;
            return p;
        }
        // A large array (the children of a long list) gets a block of its
        // own, so the rest of the current block is not wasted.
        if (bytes > kBlockSize / 4)
            return NewBlock(bytes) + 1;
        const size_t size = kBlockSize;
        SBlock* block = NewBlock(size);
        char* start = reinterpret_cast<char*>(block + 1);
        m_next = start + bytes;
        m_end = start + size;
        return start;
    }

private:
    static constexpr size_t kAlign = alignof(void*);
    // Below the allocator's threshold for mapping memory of its own: blocks
    // freed with one tree are reused by the next without page faults.
    static constexpr size_t kBlockSize = size_t(32) << 10;

    struct SBlock
    {
        SBlock* next;
    };
    static_assert(sizeof(SBlock) % kAlign == 0, "blocks keep their contents aligned");

    SBlock* NewBlock(size_t bytes)
    {
        if (bytes > SIZE_MAX - sizeof(SBlock))
            throw std::bad_alloc();
        auto* block = static_cast<SBlock*>(::operator new(sizeof(SBlock) + bytes));
        block->next = m_blocks;
        m_blocks = block;
        return block;
    }

    SBlock* m_blocks = nullptr;
    char* m_next = nullptr;
    char* m_end = nullptr;
};

} // namespace

// Builds one tree and then keeps it: the elements and their arrays in an
// arena, and one counted reference to every string buffer the tree uses.
// The tree's own strings point at those buffers uncounted and are never
// destroyed; a string copied out of the tree counts as usual and outlives
// the document.
class CXMLTreeBuilder
{
public:
    // A new element with expat's name and attribute pairs, appended to the
    // children of parent (the root when parent is null).
    CXMLElement* AddElement(CXMLElement* parent, const char* name, const char** attrs)
    {
        auto* element = new (m_arena.Allocate(sizeof(CXMLElement))) CXMLElement();
        element->m_name.PointUncountedAt(Intern(name));
        int count = 0;
        while (attrs[2 * count] && attrs[2 * count + 1])
            ++count;
        if (count > 0) {
            auto* list = static_cast<CXMLAttr*>(m_arena.Allocate(sizeof(CXMLAttr) * size_t(count)));
            for (int i = 0; i < count; ++i) {
                CXMLAttr* attr = new (list + i) CXMLAttr();
                attr->m_name.PointUncountedAt(Intern(attrs[2 * i]));
                attr->m_value.PointUncountedAt(Value(attrs[2 * i + 1]));
            }
            element->m_attrs.m_attrs = list;
            element->m_attrs.m_count = count;
            element->m_attrs.m_capacity = count;
        }
        if (parent)
            AddChild(*parent, element);
        return element;
    }

    void SetText(CXMLElement& element, const char* text, size_t length)
    {
        element.m_text.PointUncountedAt(Value(text, length));
    }

private:
    void AddChild(CXMLElement& parent, CXMLElement* child)
    {
        // The children array starts at 8 slots and doubles.
        if (parent.m_childCount == parent.m_childCapacity) {
            if (parent.m_childCapacity > INT_MAX / 2)
                throw std::bad_alloc();
            const int capacity = parent.m_childCapacity == 0 ? 8 : parent.m_childCapacity * 2;
            auto** children = static_cast<CXMLElement**>(m_arena.Allocate(sizeof(CXMLElement*) * size_t(capacity)));
            if (parent.m_childCount > 0)
                std::memcpy(children, parent.m_children, sizeof(CXMLElement*) * size_t(parent.m_childCount));
            parent.m_children = children;
            parent.m_childCapacity = capacity;
        }
        parent.m_children[parent.m_childCount++] = child;
    }

    // Short values repeat throughout a document (numbers, flags, item names,
    // the indentation between elements): up to a bound, each distinct one
    // gets one shared buffer. Longer ones, and all once the table is full,
    // get their own.
    const CString& Value(const char* text, size_t length)
    {
        if (length <= kMaxSharedLength) {
            if (const CString* shared = m_values.Get(text, length))
                return *shared;
        }
        return Own(text, length);
    }
    const CString& Value(const XML_Char* text)
    {
        size_t length = 0;
        if (const CString* shared = m_values.GetTerminated(text, kMaxSharedLength, length))
            return *shared;
        return Own(text, length);
    }

    const CString& Own(const char* text, size_t length)
    {
        if (length > size_t(INT_MAX))
            throw std::bad_alloc();
        m_owned.emplace_back(text, int(length));
        return m_owned.back();
    }

    // Tag and attribute names repeat throughout a document: each distinct
    // name gets one shared string buffer instead of one per use.
    const CString& Intern(const XML_Char* name)
    {
        size_t length = 0;
        return *m_names.GetTerminated(name, SIZE_MAX, length);
    }

    static constexpr size_t kMaxSharedLength = 24;
    static constexpr size_t kMaxSharedValues = 4096;
    CArena m_arena;
    CSharedStrings m_names{SIZE_MAX};
    CSharedStrings m_values{kMaxSharedValues};
    std::vector<CString> m_owned; // the buffers of values and texts not shared
};

// One expat run building one tree. The handlers are C callbacks: nothing may
// be thrown through expat, so a failure inside them stops the parser and is
// reported as an error instead.
class CXMLFile::CParser
{
public:
    CParser() : m_tree(new CXMLTreeBuilder)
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

    CXMLElement* GetRoot() const { return m_pRoot; }
    std::unique_ptr<CXMLTreeBuilder> TakeTree() { return std::move(m_tree); }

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
        if (self->m_open.empty())
            return;
        try {
            self->EndElement();
        } catch (...) {
            self->Fail();
        }
    }
    static void XMLCALL OnText(void* user, const XML_Char* text, int length)
    {
        auto* self = static_cast<CParser*>(user);
        if (self->m_open.empty() || length <= 0)
            return;
        try {
            self->m_pending[self->m_open.size() - 1].append(text, size_t(length));
        } catch (...) {
            self->Fail();
        }
    }

    void StartElement(const XML_Char* name, const XML_Char** attrs)
    {
        CXMLElement* parent = m_open.empty() ? nullptr : m_open.back();
        CXMLElement* element = m_tree->AddElement(parent, name, attrs);
        if (!parent)
            m_pRoot = element;
        m_open.push_back(element);
        if (m_pending.size() < m_open.size())
            m_pending.emplace_back();
    }

    // An element's character data arrives in pieces (expat reports every
    // line break on its own, and the text around children separately); it
    // is gathered in a buffer kept for its depth and stored once, at its end.
    void EndElement()
    {
        std::string& text = m_pending[m_open.size() - 1];
        if (!text.empty()) {
            m_tree->SetText(*m_open.back(), text.data(), text.size());
            text.clear();
        }
        m_open.pop_back();
    }

    void Fail()
    {
        m_failed = true;
        XML_StopParser(m_parser, XML_FALSE);
    }

    XML_Parser m_parser = nullptr;
    std::unique_ptr<CXMLTreeBuilder> m_tree;
    CXMLElement* m_pRoot = nullptr;
    std::vector<CXMLElement*> m_open; // innermost open element last
    std::vector<std::string> m_pending; // character data by depth, for the open elements
    bool m_failed = false;
};

CXMLFile::CXMLFile() = default;
CXMLFile::~CXMLFile() = default;

void CXMLFile::Clear()
{
    m_pRoot = nullptr;
    m_tree.reset();
    m_lastError.Empty();
}

bool CXMLFile::Finish(CParser& parser, bool ok)
{
    if (!ok) {
        m_lastError = parser.DescribeError();
        CLog::GetInstance().WriteLine("CXMLFile::Load(...) : FAILED : %s", m_lastError.c_str());
        return false;
    }
    if (!parser.GetRoot()) {
        m_lastError = "no root element";
        CLog::GetInstance().WriteLine("CXMLFile::Load(...) : FAILED : %s", m_lastError.c_str());
        return false;
    }
    m_tree = parser.TakeTree();
    m_pRoot = parser.GetRoot();
    return true;
}

bool CXMLFile::Load(CAbstractFile& stream)
{
    Clear();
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
    Clear();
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
