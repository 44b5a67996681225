// The engine's strings: reference-counted, copy-on-write, in two widths.
//
// CString holds 8-bit text (names, paths, messages, UTF-8); CWString holds
// UTF-16 text shown to the player. A string object is one pointer to its
// characters; a 16-byte header (count, length, allocation class, capacity)
// sits in front of them. Every empty string shares one static header, and
// buffers of up to 32 and 64 characters come from block pools. Buffer counts
// are atomic, so strings sharing a buffer may live on different threads; one
// string object is not safe for concurrent use.
//
// An empty string (IsEmpty) equals only a null pointer: GetChars returns null,
// and it compares below any non-null text. A string that owns a buffer of
// length 0 is not empty in that sense.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace Engine {

class CXMLTreeBuilder;

struct CStringData
{
    constexpr CStringData(int32_t refs, int32_t length, int32_t allocClass, int32_t capacity)
        : m_refs(refs), m_length(length), m_allocClass(allocClass), m_capacity(capacity)
    {}

    std::atomic<int32_t> m_refs; // -1 only in the shared empty header
    int32_t m_length; // characters in use
    int32_t m_allocClass; // 32 or 64: pool block; otherwise heap capacity
    int32_t m_capacity; // characters writable before the terminator
};
static_assert(sizeof(CStringData) == 16, "the header is four 32-bit fields");

template <class T> class CStringBase
{
public:
    using Char = T;

    CStringBase();
    CStringBase(const T* text);
    CStringBase(const T* text, int count);
    explicit CStringBase(T ch);
    CStringBase(const CStringBase& other);
    CStringBase(CStringBase&& other) noexcept;
    ~CStringBase();

    CStringBase& operator=(const CStringBase& other);
    CStringBase& operator=(CStringBase&& other) noexcept;
    CStringBase& operator=(const T* text)
    {
        Assign(text);
        return *this;
    }
    CStringBase& operator=(T ch);

    bool IsEmpty() const;
    const T* GetChars() const { return IsEmpty() ? nullptr : m_chars; }
    operator const T*() const { return GetChars(); }
    // Never null: the address of a zero character when the string is empty.
    const T* GetCharsAt(int index) const;
    // Never null; for APIs that want a text even for an empty string.
    const T* c_str() const { return m_chars; }
    int GetLength() const { return GetData()->m_length; }
    int GetCapacity() const { return GetData()->m_capacity; }
    int GetRefCount() const { return GetData()->m_refs.load(std::memory_order_relaxed); }
    T GetAt(int index) const { return m_chars[index]; }
    // Ignored outside the text; a shared buffer is copied first.
    void SetAt(int index, T ch)
    {
        if (index < 0 || index >= GetLength())
            return;
        if (GetData()->m_refs.load(std::memory_order_acquire) > 1)
            MakeUnique();
        m_chars[index] = ch;
    }

    void Empty();
    // A buffer of its own with room for n characters; the old text is not kept.
    void Reserve(int n);
    // A buffer of its own with the same text.
    void MakeUnique();
    // Writes n (or the text length when n < 0) into the capacity field and
    // puts the terminator at n; callers set the length field themselves.
    void SetLength(int n);
    // Writable characters of an unshared buffer (after Reserve or MakeUnique).
    T* GetBuffer() { return m_chars; }
    void SetDataLength(int length);

    void Assign(const T* text);
    void AssignCopy(int count, const T* text);

    CStringBase operator+(const T* text) const;
    CStringBase operator+(const CStringBase& other) const;
    CStringBase& operator+=(const T* text);
    CStringBase& operator+=(const CStringBase& other);
    // Inline while the buffer is this string's alone and has room; the
    // rest (a shared or full buffer, the empty string) goes out of line.
    CStringBase& operator+=(T ch)
    {
        CStringData* data = GetData();
        const int length = data->m_length;
        if (data->m_capacity > length && data->m_refs.load(std::memory_order_acquire) == 1) {
            m_chars[length] = ch;
            m_chars[length + 1] = 0;
            data->m_length = length + 1;
        } else {
            Append(&ch, 1);
        }
        return *this;
    }
    void Append(const T* text, int count);
    void Append(int count, const T* chars) { Append(chars, count); }
    // Appends into a new buffer of capacity the smallest power of two (from 8)
    // above the new length, releasing the old one.
    void AppendToNewBuffer(int count, const T* chars);

    int Replace(const T* oldText, const T* newText);
    CStringBase Mid(int start, int count) const;
    CStringBase Left(int count) const { return Mid(0, count); }
    int Find(T ch, int start = 0) const;
    int Find(const T* text, int start = 0) const;
    int ReverseFind(T ch) const;
    int Delete(int index);
    int Delete(int index, int count);
    int Insert(int index, const CStringBase& text);
    void MakeUpper();
    void MakeLower();

    // printf-style formatting; returns the new length. The arguments may point
    // into this string's own buffer. A 16-bit string gets the UTF-8 result
    // decoded.
    int Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int FormatV(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

    bool operator==(const T* text) const;
    bool operator!=(const T* text) const { return !(*this == text); }
    bool operator==(const CStringBase& other) const { return *this == other.GetChars(); }
    bool operator!=(const CStringBase& other) const { return !(*this == other.GetChars()); }
    bool operator<(const CStringBase& other) const;
    int Compare(const T* text) const;
    // Compares ignoring the case of a to z.
    int CompareNoCase(const T* text) const;

    static const CStringBase& GetEmptyString();

    CStringData* GetData() const
    {
        return reinterpret_cast<CStringData*>(reinterpret_cast<char*>(m_chars) - sizeof(CStringData));
    }

    void Swap(CStringBase& other) noexcept
    {
        T* tmp = m_chars;
        m_chars = other.m_chars;
        other.m_chars = tmp;
    }

    // Exposed for tests and the allocator benchmark: takes a buffer for
    // length n and requested capacity c (c < 0 means n), dropping the old one
    // without releasing it.
    void AllocBuffer(int n, int c);
    void ConcatCopy(int count1, const T* text1, int count2, const T* text2);

private:
    // A parsed XML tree keeps one counted reference to every buffer its
    // names, values and texts use, and never destroys those strings: they
    // point at the buffers uncounted, which spares a count up and down per
    // name and value (locked instructions once the process has threads).
    friend class CXMLTreeBuilder;
    void PointUncountedAt(const CStringBase& source) { m_chars = source.m_chars; }

    void Release();
    static T* EmptyChars();

    T* m_chars;
};

using CString = CStringBase<char>;
using CWString = CStringBase<char16_t>;

template <class T> bool operator==(const T* text, const CStringBase<T>& s)
{
    return s == text;
}
template <class T> bool operator!=(const T* text, const CStringBase<T>& s)
{
    return s != text;
}

extern template class CStringBase<char>;
extern template class CStringBase<char16_t>;

// The number of chunks the block pool of the given width and capacity (32 or
// 64) has taken from the heap; pool chunks are never returned.
template <class T> int GetStringPoolChunkCount(int capacity);

// UTF-16 to UTF-8: surrogate pairs become four-byte sequences; a lone
// surrogate becomes U+FFFD.
CString EncodeUTF8(const CWString& text);
CString EncodeUTF8(const char16_t* text);
// UTF-8 to UTF-16: code points above U+FFFF become surrogate pairs; every
// malformed or truncated sequence becomes U+FFFD.
CWString DecodeUTF8(const CString& text);
CWString DecodeUTF8(const char* text);

} // namespace Engine
