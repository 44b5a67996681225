/*
 * Loads small XML documents into a locale manager and checks what its lookups return afterwards.
 * Most tests go through LoadText, which parses text in memory and hands the root element to
 * LoadFromXML; the last one reads real files through the shared file manager and puts its settings
 * back. Errors are compared by the exact text of the thrown message and warnings by the captured
 * log lines, so rewording a message in the manager breaks these tests.
 */
#include "engine/core/LocaleManager.h"

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/XMLFile.h"
#include "testsupport/LogCapture.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using Engine::CException;
using Engine::CFontDescription;
using Engine::CLocaleManager;
using Engine::CString;
using Engine::CXMLFile;
using EngineTest::ThrownMessage;

namespace {

// The XML object lives only until this returns, so the lookups a test makes later run without it.
// Calling it twice on one manager adds to the locales already there.
void LoadText(CLocaleManager& manager, const std::string& text)
{
    CXMLFile xml;
    xml.ParseFromMemory(text.data(), text.size());
    manager.LoadFromXML(xml.GetRoot());
}

// Each side has a different number, so two swapped sides show up in the comparison. The text
// starts with a space because Font joins it directly to the attributes before it.
const char* const kPaddings = " texture_padding_left=\"1\" texture_padding_top=\"2\" texture_padding_right=\"3\""
                              " texture_padding_bottom=\"4\" letter_padding_left=\"5\" letter_padding_top=\"6\""
                              " letter_padding_right=\"7\" letter_padding_bottom=\"8\"";

// A non-empty attrs must begin with a space, as it is joined straight onto "<font". All eight
// paddings are added here; a test for an absent padding has to write its element by hand.
std::string Font(const std::string& attrs, const std::string& children)
{
    return "<font" + attrs + kPaddings + ">" + children + "</font>";
}

// Puts the fonts into a single 'en' locale, which becomes the active one because the root names no
// other.
std::string Document(const std::string& fonts)
{
    return "<root><locale lang=\"en\"><fonts>" + fonts + "</fonts></locale></root>";
}

} // namespace

TEST(LocaleManager, StringsAreUTF16AndFirstLocaleIsActiveByDefault)
{
    CLocaleManager manager;
    LoadText(manager,
             "<root>"
             "<locale lang=\"en\"><strings><string id=\"hi\"> Hello\n</string>"
             "<string id=\"emoji\">\xF0\x9F\x98\x80\xC3\xA9</string></strings>"
             "<strings><string id=\"ignored\">x</string></strings></locale>"
             "<locale lang=\"de\"><strings><string id=\"hi\">Hallo</string>"
             "<string id=\"emoji\">x</string></strings></locale>"
             "</root>");
    ASSERT_EQ(manager.GetLocaleCount(), 2);
    EXPECT_STREQ(manager.GetActiveLocale()->GetLang().c_str(), "en");
    EXPECT_TRUE(manager.FindString("hi") == u" Hello\n"); // text is kept untrimmed
    // The first four bytes are U+1F600, which needs a surrogate pair, and the last two are U+00E9,
    // so six UTF-8 bytes become three UTF-16 units.
    EXPECT_TRUE(manager.FindString("emoji") == u"\U0001F600\u00E9");
    EXPECT_FALSE(manager.HasString("ignored")); // only the first "strings" child counts
    EXPECT_FALSE(manager.HasString(CString()));
    // Lookups follow the active locale from here on: the same id 'hi' now gives the German text.
    manager.SetActiveLocale("de");
    EXPECT_TRUE(manager.FindString("hi") == u"Hallo");
    EXPECT_EQ(ThrownMessage([&] { manager.FindString("nope"); }),
              "Engine::CLocaleManager::FindString(...) : FAILED: Can't find string for 'nope'");
    EXPECT_EQ(ThrownMessage([&] { manager.FindFont("nope"); }),
              "Engine::CLocaleManager::FindFont(...) : FAILED: Can't find font 'nope'");
}

TEST(LocaleManager, ActiveAttributeSelectsOrFails)
{
    CLocaleManager manager;
    LoadText(manager, "<r active=\"de\"><locale lang=\"en\"/><locale lang=\"de\"/></r>");
    EXPECT_STREQ(manager.GetActiveLocale()->GetLang().c_str(), "de");
    CLocaleManager other;
    // The locales are read before the 'active' attribute is applied, so the failed choice throws
    // after 'en' has been added. A caller that catches the error holds a partly filled manager.
    EXPECT_EQ(ThrownMessage([&] { LoadText(other, "<r active=\"de\"><locale lang=\"en\"/></r>"); }),
              "CLocaleManager::SetActiveLocale(...) : FAILED : Can't find 'de' locale");
    EXPECT_EQ(other.GetLocaleCount(), 1); // what was read before the error stays
}

TEST(LocaleManager, ASecondLoadAppendsItsLocales)
{
    CLocaleManager manager;
    LoadText(manager, "<r><locale lang=\"en\"><strings><string id=\"hi\">Hello</string></strings></locale></r>");
    // Capturing starts after the first load, so only lines logged by the second load are counted.
    EngineTest::CLogCapture log;
    // 'fr' has no strings at all, so it lacks the one id that 'en' defines and causes one warning.
    // The 'active' name is found among the appended locales too.
    LoadText(manager, "<r active=\"fr\"><locale lang=\"fr\"/></r>");
    ASSERT_EQ(manager.GetLocaleCount(), 2);
    EXPECT_STREQ(manager.GetLocale(0)->GetLang().c_str(), "en");
    EXPECT_STREQ(manager.GetActiveLocale()->GetLang().c_str(), "fr");
    // The first locale read is still the reference of the completeness check.
    EXPECT_EQ(1, log.Count("Engine::CLocaleManager::Load(...) : WARNING : String 'hi' not found in 'fr' locale"));
}

TEST(LocaleManager, StructuralErrors)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // Each document contains one fault: a locale without 'lang', a string without 'id', and an id
    // used twice within one locale.
    const Case cases[] = {
        {"<r><locale/></r>", "Engine::CLocaleManager::Load(...) : FAILED : Attribute 'lang' is undefined"},
        {"<r><locale lang=\"en\"><strings><string>x</string></strings></locale></r>",
         "Engine::CLocaleManager::Load(...) : FAILED : Attribute 'id' is undefined for 'en' locale"},
        {"<r><locale lang=\"en\"><strings><string id=\"x\">1</string><string "
         "id=\"x\">2</string></strings></locale></r>",
         "Engine::CLocaleManager::Load(...) : FAILED : Duplicate string has been found for 'en' locale, id = 'x'"},
    };
    for (const Case& c : cases) {
        // A new manager per case, because loads append and the locales of an earlier case would
        // still be there.
        CLocaleManager manager;
        EXPECT_EQ(ThrownMessage([&] { LoadText(manager, c.text); }), c.message);
    }
    CLocaleManager manager;
    // A null root is reported as an exception of its own and is not treated as an empty document.
    EXPECT_EQ(ThrownMessage([&] { manager.LoadFromXML(nullptr); }),
              "Engine::CLocaleManager::Load(...) : FAILED : Locale XML root element is invalid");
    // The same id in two locales is fine.
    EXPECT_NO_THROW(LoadText(manager,
                             "<r><locale lang=\"a\"><strings><string id=\"x\"/></strings></locale>"
                             "<locale lang=\"b\"><strings><string id=\"x\"/></strings></locale></r>"));
}

TEST(LocaleManager, LookupsWithoutLocaleThrowInsteadOfCrashing)
{
    CLocaleManager manager;
    // A root without locales loads without error; the lack of an active locale shows only in the
    // lookups.
    LoadText(manager, "<r/>");
    EXPECT_EQ(manager.GetActiveLocale(), nullptr);
    // HasString answers false here, whereas the Find calls below throw, so callers can probe for a
    // string without catching.
    EXPECT_FALSE(manager.HasString("x"));
    EXPECT_EQ(ThrownMessage([&] { manager.FindString("x"); }),
              "Engine::CLocaleManager::FindString(...) : FAILED : No active locale");
    EXPECT_EQ(ThrownMessage([&] { manager.FindFont("x"); }),
              "Engine::CLocaleManager::FindFont(...) : FAILED : No active locale");
}

TEST(LocaleManager, OneWarningPerStringMissingFromLaterLocale)
{
    EngineTest::CLogCapture log;
    CLocaleManager manager;
    LoadText(manager,
             "<r><locale lang=\"en\"><strings><string id=\"a\"/><string id=\"b\"/><string id=\"c\"/>"
             "</strings></locale>"
             "<locale lang=\"fr\"><strings><string id=\"b\"/><string id=\"extra\"/></strings></locale>"
             "<locale lang=\"de\"><strings><string id=\"a\"/><string id=\"b\"/><string id=\"c\"/>"
             "</strings></locale></r>");
    // The check runs one way, from the first locale to the later ones: 'extra' exists only in 'fr'
    // and gives no warning. 'de' has all three ids and adds no line. The warnings follow the order
    // a, c of the first locale.
    const std::vector<std::string> expected = {
        "Engine::CLocaleManager::Load(...) : WARNING : String 'a' not found in 'fr' locale",
        "Engine::CLocaleManager::Load(...) : WARNING : String 'c' not found in 'fr' locale",
    };
    // Comparing the whole list also proves that the load logged nothing else.
    EXPECT_EQ(log.Lines(), expected);
}

TEST(LocaleManager, FontDescriptionReadsGlyphsPaddingsAndKerning)
{
    CLocaleManager manager;
    // The second 'big' differs in ascent and sprite, so a later font replacing the first would be
    // noticed. The second glyph and the 'small' font leave out optional attributes to show their
    // defaults.
    LoadText(manager,
             Document(Font(" id=\"big\" ascent=\"20\" height=\"24\" sprite=\"fonts/big\"",
                           "<char symbol=\"A\" bitmap_offset_x=\"3\" bitmap_offset_y=\"-2\" horz_advance=\"9\"/>"
                           "<char symbol=\"\xE2\x82\xAC\"/>"
                           "<kern_pair first=\"A\" second=\"V\" amount=\"-2\"/>"
                           "<kern_pair first=\"\" second=\"V\"/>") +
                      Font(" id=\"big\" ascent=\"99\" sprite=\"second\"", "") +
                      Font(" id=\"small\" ascent=\"5\" sprite=\"s\"", "")));
    const CFontDescription& big = manager.FindFont("big");
    EXPECT_EQ(big.ascent, 20); // the first font of an id stays
    EXPECT_EQ(big.height, 24);
    EXPECT_STREQ(big.sprite.c_str(), "fonts/big");
    EXPECT_TRUE((big.texturePadding == Engine::CFontPadding{1, 2, 3, 4}));
    EXPECT_TRUE((big.letterPadding == Engine::CFontPadding{5, 6, 7, 8}));
    ASSERT_EQ(big.glyphs.size(), 2u);
    EXPECT_EQ(big.glyphs[0].symbol, u'A');
    EXPECT_EQ(big.glyphs[0].bitmapOffsetX, 3);
    EXPECT_EQ(big.glyphs[0].bitmapOffsetY, -2);
    EXPECT_EQ(big.glyphs[0].horzAdvance, 9);
    // The three bytes E2 82 AC decode to the single unit U+20AC.
    EXPECT_EQ(big.glyphs[1].symbol, u'\u20AC');
    EXPECT_EQ(big.glyphs[1].bitmapOffsetX, 0);
    // An absent advance reads as -1, which keeps it apart from a real advance of 0, while absent
    // offsets simply read as 0.
    EXPECT_EQ(big.glyphs[1].horzAdvance, -1);
    // The skipped pair has no 'amount' either, yet loading succeeds, so the empty character must
    // be noticed before 'amount' is required. With both characters present, a lacking 'amount'
    // throws.
    ASSERT_EQ(big.kernPairs.size(), 1u); // the pair with an empty character is skipped
    EXPECT_EQ(big.kernPairs[0].first, u'A');
    EXPECT_EQ(big.kernPairs[0].second, u'V');
    EXPECT_EQ(big.kernPairs[0].amount, -2);
    // An absent height is -1, just as an absent advance is.
    EXPECT_EQ(manager.FindFont("small").height, -1);
}

TEST(LocaleManager, FontErrorsThrowTheAttributeMessages)
{
    struct Case
    {
        // Owns its text, because Font returns a temporary string that a plain pointer would
        // outlive.
        std::string fonts;
        const char* message;
    };
    // Required attributes fail when absent and numbers fail when they don't parse as a whole, as
    // with '1px'. Height may be left out, but once present it must be a number, so an empty value
    // throws. The last case is written without Font so that it has no paddings.
    const Case cases[] = {
        {Font(" id=\"f\" sprite=\"s\"", ""), "CXMLAttrList : FAILED : Can't find attribute 'ascent'"},
        {Font(" id=\"f\" ascent=\"1\"", ""), "CXMLAttrList : FAILED : Can't find attribute 'sprite'"},
        {Font(" id=\"f\" ascent=\"1px\" sprite=\"s\"", ""),
         "CXMLAttr : GetIntValue() : FAILED : Can't parse '1px' as int value"},
        {Font(" id=\"f\" ascent=\"1\" height=\"\" sprite=\"s\"", ""),
         "CXMLAttr : GetIntValue() : FAILED : Can't parse '' as int value"},
        {Font(" id=\"f\" ascent=\"1\" sprite=\"s\"", "<kern_pair first=\"A\" second=\"B\"/>"),
         "CXMLAttrList : FAILED : Can't find attribute 'amount'"},
        {Font(" id=\"f\" ascent=\"1\" sprite=\"s\"", "<kern_pair first=\"A\"/>"),
         "CXMLAttrList : FAILED : Can't find attribute 'second'"},
        {Font(" id=\"f\" ascent=\"1\" sprite=\"s\"", "<char horz_advance=\"1\"/>"),
         "CXMLAttrList : FAILED : Can't find attribute 'symbol'"},
        {Font(" id=\"f\" ascent=\"1\" sprite=\"s\"", "<char symbol=\"a\" horz_advance=\"x\"/>"),
         "CXMLAttr : GetIntValue() : FAILED : Can't parse 'x' as int value"},
        {"<font id=\"f\" ascent=\"1\" sprite=\"s\"/>",
         "CXMLAttrList : FAILED : Can't find attribute 'texture_padding_left'"},
    };
    for (const Case& c : cases) {
        CLocaleManager manager;
        EXPECT_EQ(ThrownMessage([&] { LoadText(manager, Document(c.fonts)); }), c.message) << c.fonts;
    }
}

TEST(LocaleManager, LoadsThroughTheFileManager)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(::testing::TempDir()) / "xml_locale_files";
    fs::create_directories(folder / "xml");
    std::ofstream(folder / "xml" / "Locale.xml") << "<r><locale lang=\"en\"><strings><string id=\"a\">A</string>"
                                                    "</strings></locale></r>";
    // The locale and root elements are never closed. The manager reports this as an invalid root,
    // with a message different from that for a file it can't open.
    std::ofstream(folder / "xml" / "Broken.xml") << "<r><locale lang=\"en\">";
    Engine::CFileManager& files = Engine::CFileManager::GetInstance();
    // Both settings are needed: the names below are relative to the base folder, and the files lie
    // loose on disk, not in a pack.
    files.SetLooseFilesAllowed(true);
    files.SetBaseFolder(folder.string().c_str());

    CLocaleManager manager;
    manager.Load("xml/Locale.xml");
    EXPECT_TRUE(manager.FindString("a") == u"A");
    EXPECT_EQ(ThrownMessage([&] { manager.Load("xml/Missing.xml"); }),
              "Engine::CLocaleManager::Load(...) : FAILED : Can't open 'xml/Missing.xml' for reading");
    EXPECT_EQ(ThrownMessage([&] { manager.Load("xml/Broken.xml"); }),
              "Engine::CLocaleManager::Load(...) : FAILED : Locale XML root element is invalid");

    // The file manager is shared by the whole process, so the settings are put back for later
    // tests, and before the folder they point to is deleted.
    files.SetLooseFilesAllowed(false);
    files.SetBaseFolder(CString());
    fs::remove_all(folder);
}
