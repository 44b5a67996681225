#include "engine/core/String.h"

#include "engine/platform/Ascii.h"

#include <ext/atomicity.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <type_traits>

namespace Engine {

namespace {

// A lock for a few instructions of list work: one atomic exchange to take
// it and a plain store to leave it, where a mutex pays two atomic operations
// and a call. Strings are made and dropped everywhere, so this adds up.
class CSpinLock
{
public:
    void Lock()
    {
        while (m_taken.exchange(true, std::memory_order_acquire)) {
            while (m_taken.load(std::memory_order_relaxed))
                std::this_thread::yield();
        }
    }
    void Unlock() { m_taken.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_taken{false};
};

class CSpinLockHolder
{
public:
    explicit CSpinLockHolder(CSpinLock& lock) : m_lock(lock) { m_lock.Lock(); }
    ~CSpinLockHolder() { m_lock.Unlock(); }
    CSpinLockHolder(const CSpinLockHolder&) = delete;
    CSpinLockHolder& operator=(const CSpinLockHolder&) = delete;

private:
    CSpinLock& m_lock;
};

class CStringBufferPool;

constexpr int kPoolCount = 4; // two block sizes for each of the two widths
constexpr int kCachedBlocks = 32; // per pool and thread

// Each thread keeps a few free blocks of every pool, so that most strings
// are made and dropped without touching a lock. Trivially destructible and
// zero-initialised, so that strings may come and go at any point of a
// thread's life, even after its closer has run (the cache is bypassed then).
// Heap buffers above the pools' sizes are kept too, a few of each power of
// two from 128 to 8192 bytes: a buffer of a few hundred characters made
// and dropped again (a copy written to, a formatted line) would otherwise
// take the allocator's slow path every time, as the header puts it above
// the allocator's own per-thread cache.
constexpr int kHeapClasses = 7;
constexpr int kCachedHeapBlocks = 4;
constexpr size_t kSmallestHeapClass = 128;

struct SThreadBlockCache
{
    void* blocks[kPoolCount][kCachedBlocks];
    int counts[kPoolCount];
    void* heap[kHeapClasses][kCachedHeapBlocks];
    int heapCounts[kHeapClasses];
    bool closerArmed;
    bool closed;
};
// Initial-exec: the core library is linked, never loaded later, and every
// string operation reaches the cache.
__attribute__((tls_model("initial-exec"))) thread_local SThreadBlockCache t_blockCache;

// Gives a finishing thread's cached blocks back to their pools.
struct SThreadBlockCacheCloser
{
    bool armed = false;
    ~SThreadBlockCacheCloser();
};
thread_local SThreadBlockCacheCloser t_blockCacheCloser;

CStringBufferPool* s_poolsById[kPoolCount];

// Fixed-size blocks, 64 to a chunk, handed out in address order. Chunks are
// never returned to the heap. Strings are built and dropped on the sound
// thread too: the shared free list has a lock, and each thread takes and
// gives back blocks through its own cache, up to half of it at a time.
class CStringBufferPool
{
public:
    CStringBufferPool(size_t blockSize, int id) : m_blockSize((blockSize + 7) & ~size_t(7)), m_id(id)
    {
        s_poolsById[id] = this;
    }

    void* Allocate()
    {
        SThreadBlockCache& cache = t_blockCache;
        int& count = cache.counts[m_id];
        if (count > 0)
            return cache.blocks[m_id][--count];
        CSpinLockHolder lock(m_lock);
        if (m_free == nullptr)
            AddChunk();
        void* block = Pop();
        if (!cache.closed) {
            ArmCloser(cache);
            while (count < kCachedBlocks / 2 && m_free != nullptr)
                cache.blocks[m_id][count++] = Pop();
        }
        return block;
    }

    void Free(void* block)
    {
        if (block == nullptr)
            return;
        SThreadBlockCache& cache = t_blockCache;
        int& count = cache.counts[m_id];
        if (count < kCachedBlocks && !cache.closed) {
            ArmCloser(cache);
            cache.blocks[m_id][count++] = block;
            return;
        }
        CSpinLockHolder lock(m_lock);
        Push(block);
        while (count > kCachedBlocks / 2)
            Push(cache.blocks[m_id][--count]);
    }

    // Every block of the calling thread's cache back to the shared list.
    void ReturnCached(SThreadBlockCache& cache)
    {
        int& count = cache.counts[m_id];
        CSpinLockHolder lock(m_lock);
        while (count > 0)
            Push(cache.blocks[m_id][--count]);
    }

    int GetChunkCount()
    {
        CSpinLockHolder lock(m_lock);
        return m_chunkCount;
    }

private:
    static constexpr int kBlocksPerChunk = 64;

    static void ArmCloser(SThreadBlockCache& cache)
    {
        if (!cache.closerArmed) {
            cache.closerArmed = true;
            t_blockCacheCloser.armed = true;
        }
    }

    void* Pop()
    {
        void* block = m_free;
        m_free = *static_cast<void**>(block);
        return block;
    }

    void Push(void* block)
    {
        *static_cast<void**>(block) = m_free;
        m_free = block;
    }

    void AddChunk()
    {
        char* chunk = static_cast<char*>(::operator new(sizeof(void*) + kBlocksPerChunk * m_blockSize));
        *reinterpret_cast<void**>(chunk) = m_chunks;
        m_chunks = chunk;
        ++m_chunkCount;
        char* first = chunk + sizeof(void*);
        for (int i = kBlocksPerChunk - 1; i >= 0; --i)
            Push(first + size_t(i) * m_blockSize);
    }

    CSpinLock m_lock;
    size_t m_blockSize;
    int m_id;
    void* m_chunks = nullptr;
    void* m_free = nullptr;
    int m_chunkCount = 0;
};

SThreadBlockCacheCloser::~SThreadBlockCacheCloser()
{
    SThreadBlockCache& cache = t_blockCache;
    cache.closed = true;
    for (int id = 0; id < kPoolCount; ++id) {
        if (cache.counts[id] > 0 && s_poolsById[id])
            s_poolsById[id]->ReturnCached(cache);
    }
    for (int k = 0; k < kHeapClasses; ++k)
        while (cache.heapCounts[k] > 0)
            ::operator delete(cache.heap[k][--cache.heapCounts[k]]);
}

// The class of a heap buffer of that many bytes (its block is the class's
// size), or -1 for buffers too large to keep.
int HeapClass(size_t bytes)
{
    size_t size = kSmallestHeapClass;
    for (int k = 0; k < kHeapClasses; ++k, size *= 2)
        if (bytes <= size)
            return k;
    return -1;
}

void* AllocateHeapBuffer(size_t bytes)
{
    const int k = HeapClass(bytes);
    if (k < 0)
        return ::operator new(bytes);
    SThreadBlockCache& cache = t_blockCache;
    if (cache.heapCounts[k] > 0)
        return cache.heap[k][--cache.heapCounts[k]];
    return ::operator new(kSmallestHeapClass << k);
}

void FreeHeapBuffer(void* block, size_t bytes)
{
    const int k = HeapClass(bytes);
    SThreadBlockCache& cache = t_blockCache;
    if (k < 0 || cache.closed || cache.heapCounts[k] >= kCachedHeapBlocks) {
        ::operator delete(block);
        return;
    }
    if (!cache.closerArmed) {
        cache.closerArmed = true;
        t_blockCacheCloser.armed = true;
    }
    cache.heap[k][cache.heapCounts[k]++] = block;
}

template <class T> size_t HeapBufferBytes(int capacity)
{
    return sizeof(CStringData) + (size_t(capacity) + 1) * sizeof(T);
}

template <class T> struct CStringPools
{
    static constexpr int kFirstId = sizeof(T) == 1 ? 0 : 2;
    CStringBufferPool pool32{sizeof(CStringData) + 33 * sizeof(T), kFirstId};
    CStringBufferPool pool64{sizeof(CStringData) + 65 * sizeof(T), kFirstId + 1};

    // Built on first use and never destroyed: strings in static objects of
    // other files may be created before and released after this file's
    // statics.
    static CStringPools& Get()
    {
        static CStringPools* pools = new CStringPools;
        return *pools;
    }
};

template <class T> struct CEmptyStringBuffer
{
    CStringData header{-1, 0, 0, 0};
    T terminator[1]{};
};

// Constant-initialised, so it exists before any dynamic initialiser runs.
CEmptyStringBuffer<char> s_emptyBuffer8;
CEmptyStringBuffer<char16_t> s_emptyBuffer16;

static_assert(offsetof(CEmptyStringBuffer<char>, terminator) == sizeof(CStringData), "chars follow the header");
static_assert(offsetof(CEmptyStringBuffer<char16_t>, terminator) == sizeof(CStringData), "chars follow the header");

template <class T> int TextLength(const T* text)
{
    if (text == nullptr)
        return 0;
    if constexpr (sizeof(T) == 1)
        return int(std::strlen(reinterpret_cast<const char*>(text)));
    const T* p = text;
    while (*p)
        ++p;
    return int(p - text);
}

template <class T> int TextCompare(const T* a, const T* b)
{
    for (;; ++a, ++b) {
        const auto ca = std::make_unsigned_t<T>(*a);
        const auto cb = std::make_unsigned_t<T>(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

int ConcatCapacity(int total)
{
    int capacity = 8;
    while (capacity <= total)
        capacity *= 2;
    return capacity;
}

// Buffer counts take a locked instruction only once the process has a second
// thread. Before that no other thread can hold a reference, and the C
// library marks the process threaded before a new thread starts, so thread
// creation orders the plain updates before anything the new thread reads.
// A locked add costs as much as the rest of copying a short string.
void AddReference(CStringData* data)
{
    if (__gnu_cxx::__is_single_threaded())
        data->m_refs.store(data->m_refs.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    else
        data->m_refs.fetch_add(1, std::memory_order_relaxed);
}

// True when that was the last reference and the buffer must go.
bool DropReference(CStringData* data)
{
    // A count of one is the caller's own: no other string can add to it
    // meanwhile, so the buffer goes without a decrement.
    const int32_t refs = data->m_refs.load(std::memory_order_acquire);
    if (refs == 1)
        return true;
    if (__gnu_cxx::__is_single_threaded()) {
        data->m_refs.store(refs - 1, std::memory_order_relaxed);
        return refs <= 1;
    }
    return data->m_refs.fetch_sub(1, std::memory_order_acq_rel) <= 1;
}

template <class T> void FreeData(CStringData* data, CStringPools<T>& pools)
{
    if (data->m_allocClass == 32)
        pools.pool32.Free(data);
    else if (data->m_allocClass == 64)
        pools.pool64.Free(data);
    else
        FreeHeapBuffer(data, HeapBufferBytes<T>(data->m_allocClass));
}

} // namespace

template <class T> T* EmptyCharsOf();
template <> char* EmptyCharsOf<char>()
{
    return s_emptyBuffer8.terminator;
}
template <> char16_t* EmptyCharsOf<char16_t>()
{
    return s_emptyBuffer16.terminator;
}

template <class T> T* CStringBase<T>::EmptyChars()
{
    return EmptyCharsOf<T>();
}

template <class T> int GetStringPoolChunkCount(int capacity)
{
    auto& pools = CStringPools<T>::Get();
    return capacity <= 32 ? pools.pool32.GetChunkCount() : pools.pool64.GetChunkCount();
}
template int GetStringPoolChunkCount<char>(int);
template int GetStringPoolChunkCount<char16_t>(int);

// --- buffer management ------------------------------------------------------

template <class T> void CStringBase<T>::AllocBuffer(int n, int c)
{
    if (n <= 0) {
        m_chars = EmptyChars();
        return;
    }
    if (c < n)
        c = n;
    auto& pools = CStringPools<T>::Get();
    void* block;
    int allocClass;
    if (c <= 32) {
        block = pools.pool32.Allocate();
        allocClass = c = 32;
    } else if (c <= 64) {
        block = pools.pool64.Allocate();
        allocClass = c = 64;
    } else {
        block = AllocateHeapBuffer(HeapBufferBytes<T>(c));
        allocClass = c;
    }
    auto* data = new (block) CStringData(1, n, allocClass, c);
    m_chars = reinterpret_cast<T*>(data + 1);
    m_chars[n] = 0;
}

template <class T> bool CStringBase<T>::IsEmpty() const
{
    return m_chars == EmptyChars();
}

template <class T> void CStringBase<T>::Release()
{
    if (IsEmpty())
        return;
    CStringData* data = GetData();
    if (DropReference(data)) {
        data->~CStringData();
        FreeData(data, CStringPools<T>::Get());
    }
}

template <class T> void CStringBase<T>::Empty()
{
    Release();
    m_chars = EmptyChars();
}

template <class T> void CStringBase<T>::Reserve(int n)
{
    CStringData* data = GetData();
    if (data->m_refs.load(std::memory_order_acquire) > 1 || data->m_capacity < n) {
        Release();
        AllocBuffer(n, -1);
    }
}

template <class T> void CStringBase<T>::MakeUnique()
{
    if (GetRefCount() < 2)
        return;
    // Copy first, then drop the shared reference: once released, another
    // thread may free the old buffer.
    T* old = m_chars;
    const int length = GetLength();
    AllocBuffer(length, -1);
    if (length > 0)
        std::memcpy(m_chars, old, (size_t(length) + 1) * sizeof(T));
    CStringBase released;
    released.m_chars = old;
    released.Release();
    released.m_chars = EmptyChars();
}

template <class T> void CStringBase<T>::SetLength(int n)
{
    MakeUnique();
    if (IsEmpty())
        return;
    if (n < 0)
        n = TextLength(m_chars);
    GetData()->m_capacity = n;
    m_chars[n] = 0;
}

template <class T> void CStringBase<T>::SetDataLength(int length)
{
    if (IsEmpty())
        return;
    GetData()->m_length = length;
    m_chars[length] = 0;
}

template <class T> void CStringBase<T>::AssignCopy(int count, const T* text)
{
    Reserve(count);
    if (IsEmpty())
        return;
    if (count > 0)
        std::memmove(m_chars, text, size_t(count) * sizeof(T));
    GetData()->m_length = count;
    m_chars[count] = 0;
}

template <class T> void CStringBase<T>::ConcatCopy(int count1, const T* text1, int count2, const T* text2)
{
    const int total = count1 + count2;
    if (total == 0)
        return;
    AllocBuffer(total, ConcatCapacity(total));
    if (count1 > 0)
        std::memcpy(m_chars, text1, size_t(count1) * sizeof(T));
    if (count2 > 0)
        std::memcpy(m_chars + count1, text2, size_t(count2) * sizeof(T));
    m_chars[total] = 0;
}

// --- construction -------------------------------------------------------------

template <class T> CStringBase<T>::CStringBase() : m_chars(EmptyChars()) {}

template <class T> CStringBase<T>::CStringBase(const T* text) : m_chars(EmptyChars())
{
    const int n = TextLength(text);
    if (n == 0)
        return;
    AllocBuffer(n, -1);
    std::memcpy(m_chars, text, (size_t(n) + 1) * sizeof(T));
    // What SetLength(-1) does to a buffer of its own: the capacity field
    // reads the length.
    GetData()->m_capacity = n;
}

template <class T> CStringBase<T>::CStringBase(const T* text, int count) : m_chars(EmptyChars())
{
    if (text == nullptr || text[0] == 0 || count <= 0)
        return;
    AllocBuffer(count, -1);
    std::memcpy(m_chars, text, size_t(count) * sizeof(T));
    m_chars[count] = 0;
    SetLength(-1);
}

template <class T> CStringBase<T>::CStringBase(T ch) : m_chars(EmptyChars())
{
    if (ch == 0)
        return;
    AllocBuffer(1, -1);
    m_chars[0] = ch;
    SetLength(-1);
}

template <class T> CStringBase<T>::CStringBase(const CStringBase& other) : m_chars(EmptyChars())
{
    if (other.IsEmpty())
        return;
    m_chars = other.m_chars;
    AddReference(GetData());
}

template <class T> CStringBase<T>::CStringBase(CStringBase&& other) noexcept : m_chars(other.m_chars)
{
    other.m_chars = EmptyChars();
}

template <class T> CStringBase<T>::~CStringBase()
{
    Release();
}

template <class T> CStringBase<T>& CStringBase<T>::operator=(const CStringBase& other)
{
    if (m_chars == other.m_chars)
        return *this;
    if (other.IsEmpty()) {
        // Keeps an unshared buffer of this string, with length 0.
        AssignCopy(0, other.m_chars);
        return *this;
    }
    AddReference(other.GetData());
    Release();
    m_chars = other.m_chars;
    return *this;
}

template <class T> CStringBase<T>& CStringBase<T>::operator=(CStringBase&& other) noexcept
{
    if (other.IsEmpty())
        AssignCopy(0, other.m_chars); // keeps an unshared buffer, as a copy would
    else if (this != &other)
        Swap(other);
    return *this;
}

template <class T> CStringBase<T>& CStringBase<T>::operator=(T ch)
{
    const T text[2] = {ch, 0};
    Assign(text);
    return *this;
}

template <class T> void CStringBase<T>::Assign(const T* text)
{
    const int n = TextLength(text);
    if (n > 0 && m_chars <= text && text <= m_chars + GetLength()) {
        // Assigning part of this string to itself: copy out first.
        CStringBase copy(text, n);
        Swap(copy);
        return;
    }
    Reserve(n);
    if (IsEmpty())
        return;
    if (n > 0)
        std::memcpy(m_chars, text, size_t(n) * sizeof(T));
    GetData()->m_length = n;
    m_chars[n] = 0;
    SetLength(-1);
}

// --- access ------------------------------------------------------------------

template <class T> const T* CStringBase<T>::GetCharsAt(int index) const
{
    return IsEmpty() ? EmptyChars() : m_chars + index;
}

template <class T> const CStringBase<T>& CStringBase<T>::GetEmptyString()
{
    static const CStringBase* empty = new CStringBase;
    return *empty;
}

// --- concatenation -------------------------------------------------------------

template <class T> CStringBase<T> CStringBase<T>::operator+(const T* text) const
{
    CStringBase result;
    result.ConcatCopy(GetLength(), m_chars, TextLength(text), text);
    return result;
}

template <class T> CStringBase<T> CStringBase<T>::operator+(const CStringBase& other) const
{
    CStringBase result;
    result.ConcatCopy(GetLength(), m_chars, other.GetLength(), other.m_chars);
    return result;
}

template <class T> CStringBase<T>& CStringBase<T>::operator+=(const T* text)
{
    Append(text, TextLength(text));
    return *this;
}

template <class T> CStringBase<T>& CStringBase<T>::operator+=(const CStringBase& other)
{
    if (&other == this) {
        CStringBase copy(other);
        Append(copy.m_chars, copy.GetLength());
    } else {
        Append(other.m_chars, other.GetLength());
    }
    return *this;
}

template <class T> void CStringBase<T>::Append(const T* text, int count)
{
    if (text == nullptr || count <= 0)
        return;
    CStringData* data = GetData();
    const int length = data->m_length;
    if (!IsEmpty() && data->m_refs.load(std::memory_order_acquire) <= 1 && data->m_capacity >= length + count) {
        std::memmove(m_chars + length, text, size_t(count) * sizeof(T));
        data->m_length = length + count;
        m_chars[length + count] = 0;
        return;
    }
    AppendToNewBuffer(count, text);
}

template <class T> void CStringBase<T>::AppendToNewBuffer(int count, const T* chars)
{
    CStringBase result;
    result.ConcatCopy(GetLength(), m_chars, count, chars);
    Swap(result);
}

// --- editing -------------------------------------------------------------------

template <class T> int CStringBase<T>::Replace(const T* oldText, const T* newText)
{
    const int oldLength = TextLength(oldText);
    if (oldLength == 0 || IsEmpty())
        return 0;
    const int newLength = TextLength(newText);
    const int length = GetLength();
    int count = 0;
    for (int i = 0; i + oldLength <= length;) {
        if (std::memcmp(m_chars + i, oldText, size_t(oldLength) * sizeof(T)) == 0) {
            ++count;
            i += oldLength;
        } else {
            ++i;
        }
    }
    if (count == 0)
        return 0;
    const int resultLength = length + count * (newLength - oldLength);
    CStringBase result;
    result.AllocBuffer(resultLength, -1);
    T* out = result.m_chars;
    for (int i = 0; i < length;) {
        if (i + oldLength <= length && std::memcmp(m_chars + i, oldText, size_t(oldLength) * sizeof(T)) == 0) {
            if (newLength > 0)
                std::memcpy(out, newText, size_t(newLength) * sizeof(T));
            out += newLength;
            i += oldLength;
        } else {
            *out++ = m_chars[i++];
        }
    }
    if (!result.IsEmpty())
        result.m_chars[resultLength] = 0;
    Swap(result);
    return count;
}

template <class T> CStringBase<T> CStringBase<T>::Mid(int start, int count) const
{
    const int length = GetLength();
    if (count <= 0)
        return CStringBase();
    if (count == length)
        return *this;
    start = std::clamp(start, 0, length);
    count = std::min(count, length - start);
    if (count == length)
        return *this;
    return CStringBase(m_chars + start, count);
}

template <class T> int CStringBase<T>::Find(T ch, int start) const
{
    const int length = GetLength();
    if (IsEmpty() || start >= length)
        return -1;
    for (int i = std::max(start, 0); i < length; ++i)
        if (m_chars[i] == ch)
            return i;
    return -1;
}

template <class T> int CStringBase<T>::Find(const T* text, int start) const
{
    const int length = GetLength();
    const int textLength = TextLength(text);
    if (IsEmpty() || textLength == 0 || start >= length)
        return -1;
    for (int i = std::max(start, 0); i + textLength <= length; ++i)
        if (std::memcmp(m_chars + i, text, size_t(textLength) * sizeof(T)) == 0)
            return i;
    return -1;
}

template <class T> int CStringBase<T>::ReverseFind(T ch) const
{
    for (int i = GetLength() - 1; i >= 0; --i)
        if (m_chars[i] == ch)
            return i;
    return -1;
}

template <class T> int CStringBase<T>::Delete(int index)
{
    return Delete(index, 1);
}

template <class T> int CStringBase<T>::Delete(int index, int count)
{
    const int length = GetLength();
    if (index < 0)
        index = 0;
    if (count <= 0 || index >= length)
        return length;
    count = std::min(count, length - index);
    MakeUnique();
    std::memmove(m_chars + index, m_chars + index + count, size_t(length - index - count + 1) * sizeof(T));
    GetData()->m_length = length - count;
    return length;
}

template <class T> int CStringBase<T>::Insert(int index, const CStringBase& text)
{
    const int length = GetLength();
    const int count = text.GetLength();
    if (count == 0)
        return length;
    index = std::clamp(index, 0, length);
    const int newLength = length + count;
    CStringData* data = GetData();
    if (!IsEmpty() && data->m_refs.load(std::memory_order_acquire) <= 1 && data->m_capacity >= newLength &&
        text.m_chars != m_chars) {
        std::memmove(m_chars + index + count, m_chars + index, size_t(length - index + 1) * sizeof(T));
        std::memcpy(m_chars + index, text.m_chars, size_t(count) * sizeof(T));
        data->m_length = newLength;
        return newLength;
    }
    CStringBase result;
    result.AllocBuffer(newLength, -1);
    std::memcpy(result.m_chars, m_chars, size_t(index) * sizeof(T));
    std::memcpy(result.m_chars + index, text.m_chars, size_t(count) * sizeof(T));
    std::memcpy(result.m_chars + index + count, m_chars + index, size_t(length - index) * sizeof(T));
    result.m_chars[newLength] = 0;
    Swap(result);
    return newLength;
}

template <class T> void CStringBase<T>::MakeUpper()
{
    if (IsEmpty() || GetLength() == 0)
        return;
    MakeUnique();
    for (int i = 0; i < GetLength(); ++i)
        m_chars[i] = Platform::ToUpperAscii(m_chars[i]);
}

template <class T> void CStringBase<T>::MakeLower()
{
    if (IsEmpty() || GetLength() == 0)
        return;
    MakeUnique();
    for (int i = 0; i < GetLength(); ++i)
        m_chars[i] = Platform::ToLowerAscii(m_chars[i]);
}

// --- formatting ------------------------------------------------------------------

template <class T> int CStringBase<T>::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = FormatV(format, args);
    va_end(args);
    return length;
}

template <class T> int CStringBase<T>::FormatV(const char* format, va_list args)
{
    if constexpr (!std::is_same<T, char>::value) {
        CStringBase<char> narrow;
        narrow.FormatV(format, args);
        *this = DecodeUTF8(narrow);
        return GetLength();
    } else {
        // Formats into a new buffer and swaps it in at the end: an argument
        // may be this string's own text. Most messages fit the stack buffer,
        // so they are formatted once and copied; longer ones are formatted a
        // second time into a buffer of exactly the size vsnprintf reported.
        char local[512];
        va_list attempt;
        va_copy(attempt, args);
        const int needed = std::vsnprintf(local, sizeof(local), format, attempt);
        va_end(attempt);
        if (needed < 0) {
            Empty();
            return 0;
        }
        CStringBase result;
        result.Reserve(std::max(TextLength(format), needed) + 1);
        if (size_t(needed) < sizeof(local)) {
            std::memcpy(result.m_chars, local, size_t(needed) + 1);
        } else {
            va_copy(attempt, args);
            std::vsnprintf(result.m_chars, size_t(result.GetCapacity()) + 1, format, attempt);
            va_end(attempt);
        }
        result.GetData()->m_length = needed;
        result.m_chars[needed] = 0;
        Swap(result);
        return needed;
    }
}

// --- comparison ------------------------------------------------------------------

template <class T> bool CStringBase<T>::operator==(const T* text) const
{
    if (IsEmpty() || text == nullptr)
        return IsEmpty() && text == nullptr;
    return TextCompare(m_chars, text) == 0;
}

template <class T> bool CStringBase<T>::operator<(const CStringBase& other) const
{
    if (IsEmpty())
        return !other.IsEmpty();
    if (other.IsEmpty())
        return false;
    return TextCompare(m_chars, other.m_chars) < 0;
}

template <class T> int CStringBase<T>::Compare(const T* text) const
{
    if (IsEmpty())
        return text ? -1 : 0;
    if (text == nullptr)
        return 1;
    return TextCompare(m_chars, text);
}

template <class T> int CStringBase<T>::CompareNoCase(const T* text) const
{
    if (IsEmpty())
        return text ? -1 : 0;
    if (text == nullptr)
        return 1;
    for (const T* a = m_chars;; ++a, ++text) {
        const auto ca = std::make_unsigned_t<T>(Platform::ToLowerAscii(*a));
        const auto cb = std::make_unsigned_t<T>(Platform::ToLowerAscii(*text));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

template class CStringBase<char>;
template class CStringBase<char16_t>;

} // namespace Engine
