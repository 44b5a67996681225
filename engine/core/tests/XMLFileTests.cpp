/*
 * Parses small documents held in memory or in streams and checks the resulting element tree, the
 * typed attribute access and the ways of failing. The loading calls come in two kinds:
 * LoadFromMemory and Load return false, log the reason and keep it for GetLastError, while
 * ParseFromMemory and Parse throw an exception with a fixed message. Most trees are built through
 * the local Load helper, which uses the throwing kind. The attribute and element tests also build
 * their objects directly, without a parser, and the last tests check who holds the string buffers
 * once a tree is replaced or destroyed.
 */
#include "engine/core/XMLFile.h"

#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "testsupport/LogCapture.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using Engine::CException;
using Engine::CXMLAttr;
using Engine::CXMLElement;
using Engine::CXMLFile;
using EngineTest::ThrownMessage;

namespace {

// A document that does not parse throws here, so a test cannot go on with a missing tree by
// mistake.
void Load(CXMLFile& xml, const std::string& text)
{
    xml.ParseFromMemory(text.data(), text.size());
}

} // namespace

TEST(XMLFile, TreeKeepsNamesAttributesOrderAndUntrimmedText)
{
    CXMLFile xml;
    Load(xml,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<root a=\"1\" b=\"two\">head\n  <x/>\n  mid<y k=\"v\">inner</y>tail</root>");
    const CXMLElement* root = xml.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName().c_str(), "root");
    // The three pieces of text around the children are joined as they stand: "head\n  ", "\n  mid"
    // and "tail". The text "inner" belongs to the child alone.
    EXPECT_STREQ(root->GetText().c_str(), "head\n  \n  midtail");
    ASSERT_EQ(root->GetAttrCount(), 2);
    EXPECT_STREQ(root->GetAttrNameAt(1).c_str(), "b");
    EXPECT_STREQ(root->GetAttrValueAt(1).c_str(), "two");
    ASSERT_EQ(root->GetChildCount(), 2);
    EXPECT_STREQ(root->GetChild(0)->GetName().c_str(), "x");
    EXPECT_STREQ(root->GetChild(1)->GetText().c_str(), "inner");
    EXPECT_STREQ(root->GetChild(1)->GetAttrValue("k").c_str(), "v");
    EXPECT_TRUE(root->GetAttrValue("missing").IsEmpty());
}

TEST(XMLFile, EntitiesAndDeclaredEncodingArriveAsUTF8)
{
    CXMLFile xml;
    // E9 and FC are single ISO-8859-1 bytes. Each comes out as two UTF-8 bytes, C3 A9 and C3 BC.
    Load(xml, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r v=\"&lt;\xE9&gt;\">&amp;\xFC</r>");
    EXPECT_STREQ(xml.GetRoot()->GetAttrValue("v").c_str(), "<\xC3\xA9>");
    EXPECT_STREQ(xml.GetRoot()->GetText().c_str(), "&\xC3\xBC");
}

TEST(XMLFile, ChildrenArrayStartsAtEightAndDoubles)
{
    CXMLFile xml;
    // Nine children are one more than the first capacity of 8 holds, so the array has doubled once
    // to 16.
    Load(xml, "<r><a/><a/><a/><a/><a/><a/><a/><a/><a/></r>");
    EXPECT_EQ(xml.GetRoot()->GetChildCount(), 9);
    EXPECT_EQ(xml.GetRoot()->GetChildCapacity(), 16);
}

TEST(XMLFile, FindChildAfterAndSafe)
{
    CXMLFile xml;
    Load(xml, "<r><a i=\"0\"/><b/><a i=\"1\"/></r><!-- end -->");
    const CXMLElement* root = xml.GetRoot();
    // A null 'after' starts at the first child. Passing each result back in walks through the
    // children of that name until null is returned.
    const CXMLElement* first = root->FindChild(nullptr, "a");
    const CXMLElement* second = root->FindChild(first, "a");
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetAttrValue("i").c_str(), "1");
    EXPECT_EQ(root->FindChild(second, "a"), nullptr);
    // A stranger as 'after' searches from the first child.
    EXPECT_EQ(root->FindChild(root, "a"), first);
    EXPECT_EQ(root->FindChildSafe("b"), root->GetChild(1));
    // Where FindChild returns null, FindChildSafe throws and names the child it looked for.
    EXPECT_EQ(ThrownMessage([&] { root->FindChildSafe("zz"); }),
              "CXMLElement : FindChildSafe(...) : FAILED : Can't find child 'zz'");
}

TEST(XMLFile, FailuresLogExpatReasonAndLeaveNoTree)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"just text", "syntax error at line 1"},
        {"   \n  ", "no element found at line 2"},
        {"<r><a></r>", "mismatched tag at line 1"},
        {"<r>\n<a>unterminated", "no element found at line 2"}, // a truncated file
        {"<r/><r/>", "junk after document element at line 1"},
        {"<r a=\"1\" a=\"2\"/>", "duplicate attribute at line 1"},
    };
    for (const Case& c : cases) {
        EngineTest::CLogCapture log;
        CXMLFile xml;
        // A good tree is loaded first, so that the null root below proves that a failed load also
        // drops the old tree.
        Load(xml, "<old/>");
        std::string text = c.text;
        EXPECT_FALSE(xml.LoadFromMemory(text.data(), text.size())) << c.text;
        EXPECT_EQ(xml.GetRoot(), nullptr) << c.text;
        EXPECT_STREQ(xml.GetLastError().c_str(), c.error);
        // The reason is logged exactly once, in the same words that GetLastError gives.
        EXPECT_EQ(log.Count(std::string("CXMLFile::Load(...) : FAILED : ") + c.error), 1) << c.text;
        // The exception carries no reason. A caller that wants it has to ask GetLastError or read
        // the log.
        EXPECT_EQ(ThrownMessage([&] { Load(xml, text); }), "CXMLFile::Parse(...) : FAILED : Can't parse xml file");
    }
}

TEST(XMLFile, EmptyInputLoadsWithoutRoot)
{
    CXMLFile xml;
    // Zero bytes count as success without a root, unlike the document of blanks in the failure
    // cases. Callers therefore have to check GetRoot even after a successful load.
    EXPECT_TRUE(xml.LoadFromMemory("", 0));
    EXPECT_EQ(xml.GetRoot(), nullptr);
    EXPECT_NO_THROW(xml.ParseFromMemory("", 0));
}

TEST(XMLFile, DocumentLargerThanOneChunkParsesWhole)
{
    // Each item takes 12 characters plus its digits, about 329,000 bytes in all, so many tags are
    // cut by a chunk boundary.
    std::string text = "<r>";
    for (int i = 0; i < 20000; ++i)
        text += "<item n=\"" + std::to_string(i) + "\"/>";
    text += "</r>";
    // Keeps the test meaningful if the chunk size grows: the document must still span more than
    // three chunks.
    ASSERT_GT(text.size(), size_t(CXMLFile::kChunkSize) * 3);
    CXMLFile xml;
    Load(xml, text);
    ASSERT_EQ(xml.GetRoot()->GetChildCount(), 20000);
    EXPECT_EQ(xml.GetRoot()->GetChild(19999)->GetIntAttr("n"), 19999);
}

TEST(XMLFile, DeepNestingIsFreedWithoutRecursion)
{
    // With 200,000 levels, a destructor that called itself for each child would need as many
    // nested stack frames.
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += "<a>";
    for (int i = 0; i < 200000; ++i)
        text += "</a>";
    auto xml = std::make_unique<CXMLFile>();
    Load(*xml, text);
    EXPECT_EQ(xml->GetRoot()->GetChildCount(), 1);
    // Frees the tree inside the test body, so that a stack overflow would show up here.
    xml.reset();
}

TEST(XMLAttr, IntegerValuesMustBeWhole)
{
    struct Case
    {
        const char* value;
        bool ok;
        int expected;
    };
    // Leading blanks and a sign are accepted, but the number must reach the end of the text and
    // fit into an int. The smallest int is written as -2147483647 - 1 because 2147483648 itself is
    // no int literal.
    const Case cases[] = {
        {" 12", true, 12},
        {"-7", true, -7},
        {"+3", true, 3},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"12 ", false, 0},
        {"12px", false, 0},
        {"", false, 0},
        {"1.5", false, 0},
        {"0x10", false, 0},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        CXMLAttr attr("n", c.value);
        // The marker 555 is no expected value, so finding it again shows that a failed try leaves
        // the output untouched.
        int out = 555;
        EXPECT_EQ(attr.TryGetIntValue(out), c.ok) << "'" << c.value << "'";
        EXPECT_EQ(out, c.ok ? c.expected : 555) << "'" << c.value << "'";
        if (c.ok)
            EXPECT_EQ(attr.GetIntValue(), c.expected);
        else
            EXPECT_EQ(ThrownMessage([&] { attr.GetIntValue(); }),
                      std::string("CXMLAttr : GetIntValue() : FAILED : Can't parse '") + c.value + "' as int value");
    }
}

TEST(XMLAttr, FloatingValues)
{
    float f = 0;
    double d = 0;
    EXPECT_TRUE(CXMLAttr("x", " 0.25").TryGetFloatValue(f));
    // 0.25 is a power of two and exact in binary, so comparing with == is sound.
    EXPECT_EQ(f, 0.25f);
    EXPECT_EQ(CXMLAttr("x", "-1e3").GetDoubleValue(), -1000.0);
    EXPECT_FALSE(CXMLAttr("x", "1,5").TryGetFloatValue(f));
    EXPECT_FALSE(CXMLAttr("x", "").TryGetDoubleValue(d));
    // Too large even for a double. Overflow is reported as a failure, not returned as infinity.
    EXPECT_FALSE(CXMLAttr("x", "1e999").TryGetDoubleValue(d));
    EXPECT_FALSE(CXMLAttr("x", "1e300").TryGetFloatValue(f)); // finite double, no float
    // The suffix of a C++ float literal is trailing text here and makes the value invalid.
    EXPECT_EQ(ThrownMessage([] { CXMLAttr("x", "0.5f").GetFloatValue(); }),
              "CXMLAttr : GetFloatValue() : FAILED : Can't parse '0.5f' as float value");
    EXPECT_EQ(ThrownMessage([] { CXMLAttr("x", "abc").GetDoubleValue(); }),
              "CXMLAttr : GetDoubleValue() : FAILED : Can't parse 'abc' as double value");
}

TEST(XMLElement, TypedAttributesSearchFromStartIndex)
{
    // expat refuses duplicate names in one tag, but the list itself keeps
    // them, and the start index is how callers step past earlier ones.
    CXMLElement e("e");
    // The list becomes n, f, n, bad at indices 0 to 3, which the start indices below refer to.
    e.AddAttr("n", "1");
    e.AddAttr("f", "0.5");
    e.AddAttr("n", "2");
    e.AddAttr("bad", "x");
    int n = 0;
    float f = 0;
    EXPECT_TRUE(e.TryGetIntAttr("n", n));
    EXPECT_EQ(n, 1);
    // Starting at 1 steps past the first n and finds the one at index 2.
    EXPECT_TRUE(e.TryGetIntAttr("n", n, 1));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(e.GetIntAttr("n", 2), 2);
    // From index 3 on there is only "bad", so the name is not found although it occurs earlier.
    EXPECT_FALSE(e.TryGetIntAttr("n", n, 3));
    // The try form returns false both for a missing attribute and for one that does not parse. The
    // throwing forms below tell the two apart by their messages.
    EXPECT_FALSE(e.TryGetIntAttr("bad", n));
    EXPECT_TRUE(e.TryGetFloatAttr("f", f));
    EXPECT_EQ(f, 0.5f);
    // The result counts from the start of the list, not from the start index.
    EXPECT_EQ(e.GetAttrList().Find(1, "n"), 2);
    EXPECT_EQ(ThrownMessage([&] { e.GetIntAttr("n", 3); }), "CXMLAttrList : FAILED : Can't find attribute 'n'");
    EXPECT_EQ(ThrownMessage([&] { e.GetAttrValueSafe("missing"); }),
              "CXMLAttrList : FAILED : Can't find attribute 'missing'");
    EXPECT_EQ(ThrownMessage([&] { e.GetIntAttr("bad"); }),
              "CXMLAttr : GetIntValue() : FAILED : Can't parse 'x' as int value");
}

TEST(XMLAttrList, WideValuesDecodeUTF8)
{
    Engine::CXMLAttrList list;
    list.Add("symbol", "\xE2\x82\xAC"); // U+20AC
    list.Add("name", "\xF0\x9F\x98\x80"); // beyond the BMP: a surrogate pair
    EXPECT_EQ(list.GetWideSymbol().GetAt(0), u'\u20AC');
    Engine::CWString wide = list.GetWideValueSafe("name");
    // The length counts UTF-16 units. U+1F600 less 0x10000 is 0xF600, whose upper bits give D83D
    // and whose lower ten bits give DE00.
    ASSERT_EQ(wide.GetLength(), 2);
    EXPECT_EQ(wide.GetAt(0), char16_t(0xD83D));
    EXPECT_EQ(wide.GetAt(1), char16_t(0xDE00));
    // A list without the attribute gives an empty string and does not throw.
    EXPECT_TRUE(Engine::CXMLAttrList().GetWideSymbol().IsEmpty());
}

namespace {

// A stream that claims more bytes than it delivers, as a file cut short
// underneath its reader would.
class CShortStream : public Engine::CMemoryFile
{
public:
    CShortStream(const void* data, int32_t size) : CMemoryFile(data, size) {}
    // Only the reported size grows. Reads still go to the base class and end with the real data.
    int32_t GetSize() override { return CMemoryFile::GetSize() + 100; }
};

} // namespace

TEST(XMLFile, LoadsFromStreamPositionAndRefusesShortStreams)
{
    const std::string text = "junk<r><a/></r>";
    Engine::CMemoryFile file(text.data(), int32_t(text.size()));
    // Skips "junk", which would be a syntax error: loading begins at the current position, not at
    // the start of the stream.
    file.Seek(4, Engine::CAbstractFile::kFromStart);
    CXMLFile xml;
    ASSERT_TRUE(xml.Load(file));
    EXPECT_EQ(xml.GetRoot()->GetChildCount(), 1);

    EngineTest::CLogCapture log;
    CShortStream shortStream(text.data() + 4, int32_t(text.size() - 4));
    EXPECT_FALSE(xml.Load(shortStream));
    EXPECT_EQ(xml.GetRoot(), nullptr);
    // The 11 real bytes plus the 100 claimed ones make 111.
    EXPECT_EQ(log.Count("CXMLFile::Load(...) : FAILED : cannot read 111 bytes, 11 read"), 1);
    // The failed Load has used up the data, so the stream is rewound for Parse to meet the same
    // shortage and not an empty rest.
    shortStream.Seek(0, Engine::CAbstractFile::kFromStart);
    EXPECT_EQ(ThrownMessage([&] { xml.Parse(shortStream); }), "CXMLFile::Parse(...) : FAILED : Can't parse xml file");

    Engine::CMemoryFile empty;
    EXPECT_TRUE(xml.Load(empty));
    EXPECT_EQ(xml.GetRoot(), nullptr);
}

TEST(XMLFile, TextAndValuesStayWithTheirElementsWhateverTheirLengthAndNumber)
{
    // Text split by children at several depths, an element after a sibling
    // with text, values long and short, and more distinct values than are
    // ever shared.
    std::string doc = "<r v='same'>a<x v='same'>b</x>c<y>d<z>e</z>f</y>g<x/><x>h&amp;i</x>";
    const std::string longValue(300, 'L');
    doc += "<w v='" + longValue + "'/>";
    // The values are all distinct, while the texts repeat the digits 0 to 6, so both new and
    // recurring strings are covered.
    for (int i = 0; i < 5000; ++i)
        doc += "<n v='" + std::to_string(i) + "'>" + std::to_string(i % 7) + "</n>";
    doc += "</r>";
    CXMLFile xml;
    Load(xml, doc);
    const CXMLElement* root = xml.GetRoot();
    ASSERT_NE(root, nullptr);
    // Each element collects its own pieces across its children: a, c and g for the root, d and f
    // for y.
    EXPECT_STREQ(root->GetText().c_str(), "acg");
    EXPECT_STREQ(root->GetChild(0)->GetText().c_str(), "b");
    EXPECT_STREQ(root->GetChild(1)->GetText().c_str(), "df");
    EXPECT_STREQ(root->GetChild(1)->GetChild(0)->GetText().c_str(), "e");
    // This empty x follows a sibling with text and must not pick any of it up.
    EXPECT_TRUE(root->GetChild(2)->GetText().IsEmpty());
    EXPECT_STREQ(root->GetChild(3)->GetText().c_str(), "h&i");
    EXPECT_STREQ(root->GetAttrValue("v").c_str(), "same");
    EXPECT_STREQ(root->GetChild(0)->GetAttrValue("v").c_str(), "same");
    EXPECT_EQ(std::string(root->GetChild(4)->GetAttrValue("v").c_str()), longValue);
    ASSERT_EQ(root->GetChildCount(), 5 + 5000);
    for (int i = 0; i < 5000; ++i) {
        // Five children come before the numbered ones: x, y, x, x and w.
        const CXMLElement* n = root->GetChild(5 + i);
        ASSERT_EQ(n->GetIntAttr("v"), i);
        ASSERT_EQ(std::string(n->GetText().c_str()), std::to_string(i % 7));
    }
}

TEST(XMLFile, StringsCopiedOutOfATreeOutliveItAndWritingThemLeavesTheTree)
{
    const std::string longValue(300, 'L');
    Engine::CString name, shortValue, longCopy, text;
    Engine::CXMLAttrList attrs;
    {
        CXMLFile xml;
        Load(xml, "<r a='v' b='" + longValue + "'>some text<c a='v'/></r>");
        const CXMLElement* root = xml.GetRoot();
        // Repeated values share one buffer.
        EXPECT_EQ(root->GetAttrValue("a").GetChars(), root->GetChild(0)->GetAttrValue("a").GetChars());
        name = root->GetAttrNameAt(0);
        shortValue = root->GetAttrValue("a");
        longCopy = root->GetAttrValue("b");
        text = root->GetText();
        attrs = root->GetAttrList();
        // A second reference to the shared buffer. Writing through it has to split off a private
        // copy, or the change would appear in both elements and in shortValue.
        Engine::CString written = shortValue;
        written.SetAt(0, 'w');
        longCopy.SetAt(0, 'X');
        EXPECT_STREQ(root->GetAttrValue("a").c_str(), "v");
        EXPECT_STREQ(root->GetChild(0)->GetAttrValue("a").c_str(), "v");
        EXPECT_EQ(std::string(root->GetAttrValue("b").c_str()), longValue);
        // Loading again replaces the tree under the copies.
        Load(xml, "<other a='v'/>");
    }
    EXPECT_STREQ(name.c_str(), "a");
    EXPECT_STREQ(shortValue.c_str(), "v");
    EXPECT_EQ(std::string(longCopy.c_str()), "X" + longValue.substr(1));
    EXPECT_STREQ(text.c_str(), "some text");
    ASSERT_EQ(attrs.GetCount(), 2);
    EXPECT_EQ(std::string(attrs.GetAt(1).GetValue().c_str()), longValue);
    // The document is gone: the copies hold the only references left.
    EXPECT_EQ(shortValue.GetRefCount(), 2); // with the copied list's own
    EXPECT_EQ(text.GetRefCount(), 1);
    Engine::CXMLAttrList copied(attrs);
    // Dropping attrs releases its reference, but the copy made before it holds its own, so the
    // count below is 2 again.
    attrs = Engine::CXMLAttrList();
    EXPECT_STREQ(copied.GetValue("a").c_str(), "v");
    EXPECT_EQ(shortValue.GetRefCount(), 2);
}
