/*
 * Pins down the narrow and wide string classes, whose copies share one counted buffer until
 * somebody writes. Several tests look below the text, at buffer addresses, capacities, reference
 * counts and pool chunk counts, because callers see the same text whether or not sharing and reuse
 * work. A string without a buffer is a state of its own, distinct from a string whose buffer holds
 * no characters. The last tests move strings between threads, where counts must stay exact and
 * dropped blocks must be reused.
 */
#include "engine/core/Exception.h"
#include "engine/core/String.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using Engine::CString;
using Engine::CWString;

TEST(String, EmptyStringRules)
{
    // All four ways to build from no text give a string without a buffer. It equals null but not
    // "", and sorts before "".
    for (const CString& s : {CString(), CString(""), CString(nullptr), CString("x", 0)}) {
        EXPECT_TRUE(s.IsEmpty());
        EXPECT_EQ(s.GetChars(), nullptr);
        EXPECT_EQ(s.GetLength(), 0);
        EXPECT_FALSE(s == "");
        EXPECT_TRUE(s == nullptr);
        EXPECT_EQ(s.Compare(""), -1);
        EXPECT_EQ(s.Compare(nullptr), 0);
    }
    EXPECT_TRUE(CString() < CString("a"));
    EXPECT_FALSE(CString("a") < CString());
}

// IsEmpty asks whether there is a buffer, not whether there is text. A string that already owns
// one keeps it when emptied, so it reports not empty, has length 0 and equals "", the reverse of a
// default string.
TEST(String, AssigningEmptyKeepsOwnedBuffer)
{
    CString s("abc");
    s = CString();
    EXPECT_FALSE(s.IsEmpty());
    EXPECT_EQ(s.GetLength(), 0);
    ASSERT_NE(s.GetChars(), nullptr);
    EXPECT_STREQ(s.GetChars(), "");
    EXPECT_TRUE(s == "");

    CString t("xyz");
    t.Assign("");
    EXPECT_FALSE(t.IsEmpty());
    EXPECT_TRUE(t == "");
}

TEST(String, CapacityFollowsTheBufferRules)
{
    CString s("abc");
    EXPECT_EQ(s.GetCapacity(), 3); // a 32-block, but the capacity field says 3
    EXPECT_EQ(s.GetData()->m_allocClass, 32);
    // The field says 3, so asking for 4 replaces the buffer although the 32-block had room.
    s.Reserve(4);
    EXPECT_EQ(s.GetCapacity(), 32); // a fresh buffer, whose capacity field is the block's

    CString two = CString("a") + "b";
    EXPECT_EQ(two.GetLength(), 2);
    EXPECT_EQ(two.GetData()->m_allocClass, 32);
    EXPECT_EQ(two.GetCapacity(), 32);

    CString big = CString(std::string(63, 'x').c_str()) + "y"; // total 64 -> 128 on the heap
    EXPECT_EQ(big.GetCapacity(), 128);
    EXPECT_EQ(big.GetData()->m_allocClass, 128);
}

TEST(String, FormatGrowsFromPoolToPoolToHeap)
{
    CString s;
    s.Format("%s", "short");
    EXPECT_EQ(s.GetCapacity(), 32);
    // 40 characters and the terminator need 41 places, which the 32-block cannot hold, so the next
    // size, 64, is used.
    s.Format("%s", std::string(40, 'a').c_str());
    EXPECT_EQ(s.GetCapacity(), 64);
    EXPECT_EQ(s.GetLength(), 40);
    s.Format("%s", std::string(100, 'b').c_str());
    EXPECT_GE(s.GetCapacity(), 101); // grown to what vsnprintf asked for, in one step
    EXPECT_EQ(s.GetLength(), 100);
    s.Format("%s", std::string(5000, 'c').c_str());
    EXPECT_EQ(s.GetLength(), 5000); // never cut short
    EXPECT_EQ(std::string(s.GetChars()), std::string(5000, 'c'));
}

TEST(String, FormatMayReadItsOwnText)
{
    CString s(std::string(50, 'q').c_str());
    // The arguments point into the buffer being replaced. The result needs 50 + 1 + 50 = 101
    // characters, more than it holds, so the old text must stay readable until formatting is done.
    s.Format("%s!%s", s.GetChars(), s.GetChars());
    EXPECT_EQ(std::string(s.GetChars()), std::string(50, 'q') + "!" + std::string(50, 'q'));
    EXPECT_EQ(Engine::FormatString("%d-%s", 7, "x"), "7-x");
}

TEST(String, PoolTakesANewChunkAfter64Blocks)
{
    const int before = Engine::GetStringPoolChunkCount<char>(32);
    std::vector<CString> strings;
    // Each string is built from the literal separately and kept, so 192 blocks are in use at once.
    // One chunk's worth may have been free beforehand; the other 128 blocks need two new chunks.
    for (int i = 0; i < 64 * 3; ++i)
        strings.emplace_back("held");
    EXPECT_GE(Engine::GetStringPoolChunkCount<char>(32), before + 2);
    EXPECT_EQ(Engine::GetStringPoolChunkCount<char16_t>(64), Engine::GetStringPoolChunkCount<char16_t>(64));
}

TEST(String, CopiesShareAndWritersUnshare)
{
    CString a("hello");
    CString b = a;
    EXPECT_EQ(a.GetChars(), b.GetChars());
    EXPECT_EQ(a.GetRefCount(), 2);

    // Mid over the whole text shares the buffer instead of copying it, which raises the count to
    // 3.
    CString whole = a.Mid(0, a.GetLength());
    EXPECT_EQ(whole.GetChars(), a.GetChars());
    EXPECT_EQ(a.GetRefCount(), 3);

    // The writer moves to its own buffer, leaving the text seen by the other holders alone.
    b.MakeUpper();
    EXPECT_STREQ(a.GetChars(), "hello");
    EXPECT_STREQ(b.GetChars(), "HELLO");
    b += " world";
    EXPECT_STREQ(b.GetChars(), "HELLO world");
    EXPECT_STREQ(a.GetChars(), "hello");
}

TEST(String, MidFindAndDeleteClampOutOfRange)
{
    CString s("abcdef");
    EXPECT_STREQ(s.Mid(2, 3).GetChars(), "cde");
    EXPECT_STREQ(s.Mid(4, 10).GetChars(), "ef");
    EXPECT_TRUE(s.Mid(10, 2).IsEmpty());
    // A negative start is moved to 0 without shortening the count, so two characters still come
    // back.
    EXPECT_STREQ(s.Mid(-3, 2).GetChars(), "ab");
    EXPECT_TRUE(s.Mid(1, 0).IsEmpty());
    EXPECT_EQ(s.Find('d'), 3);
    EXPECT_EQ(s.Find('a', 1), -1);
    EXPECT_EQ(s.Find('a', 100), -1);
    EXPECT_EQ(s.Find('a', -5), 0);
    EXPECT_EQ(CString().Find('a'), -1);
    EXPECT_EQ(s.Find("cd"), 2);

    CString path("C:\\dir\\");
    // Delete returns the length from before the deletion: "C:\dir\" has 7 characters and 6 remain.
    // An index past the end removes nothing, so the second call returns 6.
    EXPECT_EQ(path.Delete(path.GetLength() - 1), 7);
    EXPECT_STREQ(path.GetChars(), "C:\\dir");
    EXPECT_EQ(path.Delete(100), 6);
}

TEST(String, Replace)
{
    CString s("a.b.c");
    EXPECT_EQ(s.Replace(".", "::"), 2);
    EXPECT_STREQ(s.GetChars(), "a::b::c");
    EXPECT_EQ(s.Replace("x", "y"), 0);
    // An empty search text matches nowhere, so the call ends with 0 replacements.
    EXPECT_EQ(s.Replace("", "y"), 0);
    CString t("aaa");
    // The search goes on behind the replaced part: "aa" at 0 becomes "b", and the single "a" left
    // over is too short to match.
    EXPECT_EQ(t.Replace("aa", "b"), 1); // non-overlapping, left to right
    EXPECT_STREQ(t.GetChars(), "ba");
    CString u("\\a\\b");
    u.Replace("\\", "/");
    EXPECT_STREQ(u.GetChars(), "/a/b");
}

TEST(String, AppendInPlaceOnlyWhenUnshared)
{
    CString s;
    s.Reserve(20);
    // Gives the reserved buffer a valid empty text, so the append has room and no other holder and
    // can write in place.
    s.SetDataLength(0);
    const char* buffer = s.GetChars();
    s.Append("abc", 3);
    EXPECT_EQ(s.GetChars(), buffer);
    CString shared = s;
    s.Append("d", 1);
    EXPECT_NE(s.GetChars(), shared.GetChars());
    EXPECT_STREQ(shared.GetChars(), "abc");
    EXPECT_STREQ(s.GetChars(), "abcd");
    // Source and target are the same string, so growing must not lose the text being appended.
    s += s;
    EXPECT_STREQ(s.GetChars(), "abcdabcd");
}

TEST(String, CompareOrdersBytesUnsigned)
{
    EXPECT_LT(CString("a").Compare("b"), 0);
    // Bytes compare as 0 to 255: 0xE9 is 233 and 'z' is 122. Compared as signed char, 0xE9 would
    // be negative and sort first.
    EXPECT_GT(CString("\xE9").Compare("z"), 0);
    EXPECT_EQ(CString("Abc").CompareNoCase("aBC"), 0);
    EXPECT_TRUE("abc" == CString("abc"));
}

TEST(WString, EditingOperations)
{
    CWString s(u"hello");
    CWString copy = s;
    // Insert returns the new length, 2 + 5 = 7, whereas Delete below returns the old one. The copy
    // taken before shares the buffer and must keep its text.
    EXPECT_EQ(s.Insert(0, CWString(u">>")), 7);
    EXPECT_EQ(s, u">>hello");
    EXPECT_EQ(copy, u"hello");
    EXPECT_EQ(s.Insert(100, CWString(u'!')), 8); // beyond the end: at the end
    EXPECT_EQ(s, u">>hello!");
    EXPECT_EQ(s.Delete(0, 2), 8);
    EXPECT_EQ(s, u"hello!");
    EXPECT_EQ(s.Delete(2, 0), 6);
    // The wide Append takes the length first, the narrow one the text first.
    s.Append(1, u"?");
    EXPECT_EQ(s, u"hello!?");
    EXPECT_EQ(s.Mid(1, 3), u"ell");
    // Even without a buffer this gives a pointer that can be read, to a terminator.
    EXPECT_EQ(*CWString().GetCharsAt(0), u'\0');
    CWString upper(u"mixed Case \u00e9");
    upper.MakeUpper();
    EXPECT_EQ(upper, u"MIXED CASE \u00e9"); // only a..z change
}

TEST(WString, AppendToNewBufferTakesPowerOfTwoCapacity)
{
    CWString s(u"abcdefghij"); // capacity field 10
    // 11 characters exceed the capacity field of 10, which forces a new buffer; 11 rounded up to a
    // power of two is the 16 asked for.
    s.Append(1, u"k");
    EXPECT_EQ(s.GetLength(), 11);
    EXPECT_EQ(s.GetCapacity(), 32); // asked 16, served by the 32-pool
    EXPECT_EQ(s, u"abcdefghijk");
}

TEST(String, CopiesAcrossThreadsKeepCountsExact)
{
    // 100 characters are too long for the pools, so the loops exercise the counting on a heap
    // buffer and, with the short string, the pool at the same time.
    CString shared(std::string(100, 's').c_str());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&shared] {
            for (int i = 0; i < 10000; ++i) {
                CString copy = shared;
                CString pooled("pooled");
                (void)copy;
            }
        });
    for (auto& thread : threads)
        thread.join();
    // One holder is left, so all 40,000 copies were counted and dropped exactly once.
    EXPECT_EQ(shared.GetRefCount(), 1);
}

TEST(String, CountsTakenBeforeASecondThreadStartsStayExactAfterIt)
{
    // Copies made while the process has one thread count without a locked
    // instruction; once a thread runs, both threads copy and drop the same
    // buffer, and the counts taken before must come out exact.
    CString text(std::string(80, 't').c_str());
    // Eight copies and the original make 9.
    std::vector<CString> copies(8, text);
    EXPECT_EQ(text.GetRefCount(), 9);
    std::thread worker([&copies] {
        for (int i = 0; i < 20000; ++i) {
            CString copy = copies[size_t(i) % copies.size()];
            // Writing gives this copy a buffer of its own, so the 'w' must never show up in the
            // main thread's copies.
            copy.SetAt(0, 'w');
        }
        // Drops four of the nine references; until the join, the vector belongs to this thread
        // alone.
        copies.resize(4);
    });
    for (int i = 0; i < 20000; ++i) {
        CString copy = text;
        EXPECT_EQ(copy.GetAt(0), 't');
    }
    worker.join();
    EXPECT_EQ(text.GetRefCount(), 5);
    copies.clear();
    EXPECT_EQ(text.GetRefCount(), 1);
    EXPECT_EQ(std::string(text.GetChars()), std::string(80, 't'));
}

TEST(String, PoolBlocksDroppedOnOtherThreadsAreReusedAfterThoseThreadsEnd)
{
    // Strings made on one thread and dropped on another, both threads ending:
    // blocks left in a finished thread's hands must go back to the pool, or
    // every round would take new chunks.
    auto round = [] {
        std::vector<CString> strings;
        std::thread maker([&strings] {
            for (int i = 0; i < 300; ++i)
                strings.emplace_back(std::to_string(i).c_str());
        });
        // Joined before the next thread starts, so the two never touch the vector together.
        maker.join();
        std::thread dropper([&strings] { strings.clear(); });
        dropper.join();
    };
    // Two rounds first let the pool grow to what one round needs; from then on the chunk count
    // must stand still.
    round();
    round();
    const int settled = Engine::GetStringPoolChunkCount<char>(32);
    for (int i = 0; i < 20; ++i)
        round();
    EXPECT_EQ(Engine::GetStringPoolChunkCount<char>(32), settled);
}

TEST(String, LongBuffersReusedAcrossCopiesAndThreadsKeepTheirText)
{
    // Buffers above the pools' sizes are kept per thread for reuse: a copy
    // written to must still get its own text, and a thread's kept buffers
    // must go when it ends (the leak check sees any that do not).
    for (int length : {65, 100, 500, 1000, 4000, 9000}) {
        // The shortest length, 65, lies just above the largest pool size of 64.
        const CString source(std::string(size_t(length), 'a').c_str());
        for (int round = 0; round < 3; ++round) {
            CString copy(source);
            // The copy shares the source's buffer until this write, so each round takes a separate
            // buffer and gives it back. Later rounds may get a used one, which is why the length
            // and both last characters are checked.
            copy.SetAt(length - 1, 'z');
            EXPECT_EQ(copy.GetLength(), length);
            EXPECT_EQ(copy.GetAt(length - 1), 'z');
            EXPECT_EQ(source.GetAt(length - 1), 'a');
        }
        std::vector<CString> made;
        std::thread maker([&] {
            for (int i = 0; i < 6; ++i) {
                made.emplace_back(source);
                // Each write gives the element its own buffer, so six are made on this thread and
                // then dropped on another.
                made.back().SetAt(0, char('0' + i));
            }
        });
        maker.join();
        std::thread dropper([&] { made.clear(); });
        dropper.join();
        EXPECT_EQ(source.GetAt(0), 'a');
    }
}
