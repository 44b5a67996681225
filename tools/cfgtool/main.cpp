// cfgtool: the game's config file as text, and back. "dump" prints the
// container's settings and every player profile one line each; "seed" reads
// such lines from stdin (fields left out take a new player's values) and
// writes the file through the game's own config and profile classes, so
// that tests and fuzz seeds can start the game with any progress.
#include "engine/core/ConfigFile.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/PlayerProfiles.h"
#include "game/app/GameConfigFile.h"
#include "game/app/PlayerProfile.h"
#include "game/dialogs/PlayerName.h"
#include "game/dialogs/PlayersDlg.h"
#include "tools/common/ToolSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Engine::ref_ptr;
using Game::CPlayerProfile;

using Tools::Usage;

// What separates the words of a line.
const char kBlanks[] = " \t\r\v\f";

const char kUsage[] = "usage: cfgtool dump FILE\n"
                      "       cfgtool seed FILE < LINES\n";

class CFactory : public Engine::IConfigFactory
{
public:
    Engine::CStdGameConfigFile* CreateConfigFile() override { return new Game::CGameConfigFile; }
    Engine::CStdGamePlayerProfile* CreatePlayerProfile() override { return new CPlayerProfile; }
};

struct CConfig
{
    explicit CConfig(CFactory& factory)
        : config(factory.CreateConfigFile()), profiles(new Engine::CPlayerProfiles(factory))
    {
        config->SetPlayerProfiles(profiles.get_raw());
    }
    ref_ptr<Engine::CStdGameConfigFile> config;
    ref_ptr<Engine::CPlayerProfiles> profiles;
};

// Names are written with spaces as %20 (and '%' as %25), so a line splits
// at its blanks.
std::string EncodeName(const std::string& name)
{
    std::string out;
    for (char c : name) {
        if (c == ' ')
            out += "%20";
        else if (c == '%')
            out += "%25";
        else
            out += c;
    }
    return out;
}

std::string DecodeName(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "%20") == 0) {
            out += ' ';
            i += 2;
        } else if (text.compare(i, 3, "%25") == 0) {
            out += '%';
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

int Dump(const std::string& path)
{
    std::vector<uint8_t> bytes;
    std::string failure;
    if (!Tools::ReadInput(path, bytes, failure))
        throw std::runtime_error(failure);
    CFactory factory;
    CConfig loaded(factory);
    if (!loaded.config->LoadFromMemory(bytes.data(), int32_t(bytes.size())))
        throw std::runtime_error(
            Tools::CannotRead(path, "cut short, damaged, or not a config of the game (or of another version)"));
    const Engine::CStdGameConfigFile& c = *loaded.config;
    std::printf("id 0x%X\nversion 0x%X\n", c.GetFileID(), c.GetVersion());
    std::printf("volume0 %.2f\nvolume1 %.2f\n", double(c.GetGroup0Volume()), double(c.GetGroup1Volume()));
    std::printf("fullscreen %d\nflag2 %d\ncolor32 %d\ncounter %d\n", c.IsFullScreen(), c.GetSecondFlag(),
                c.Is32BitColor(), int(c.GetCounter()));
    const Engine::CPlayerProfiles& profiles = *loaded.profiles;
    std::printf("profiles %d\ncurrent %d\n", profiles.GetCount(),
                profiles.GetProfileIndex(profiles.GetCurrentProfile()));
    for (int i = 0; i < profiles.GetCount(); ++i) {
        const auto* p = dynamic_cast<const CPlayerProfile*>(profiles.GetProfile(i));
        std::string bonuses, hints;
        for (int k = 0; k < CPlayerProfile::kBonusKinds; ++k)
            bonuses += (k ? "," : "") + std::to_string(p->GetBonusCount(k));
        for (int s = 0; s < CPlayerProfile::kHintSlots; ++s)
            hints += p->GetHintShown(s) ? '1' : '0';
        std::printf("profile %d name=%s level=%d sub=%d lives=%d score=%d bonuses=%s hints=%s\n", i,
                    EncodeName(p->GetName().c_str()).c_str(), p->GetLevel(), p->GetSubLevel(), p->GetLives(),
                    p->GetScore(), bonuses.c_str(), hints.c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// --- seed --------------------------------------------------------------------------------

// The settings ReadLine reads and the fields SetField reads: a line that
// names one in the other's form is refused with the line meant.
const char* const kSettings[] = {"id",         "version", "profiles", "volume0", "volume1",
                                 "fullscreen", "flag2",   "color32",  "counter", "current"};
const char* const kProfileFields[] = {"name", "level", "sub", "lives", "score", "bonuses", "hints"};

template <size_t N> bool IsOneOf(const char* const (&words)[N], const std::string& word)
{
    for (const char* w : words)
        if (word == w)
            return true;
    return false;
}

std::string TrimBlanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(kBlanks);
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(kBlanks) + 1 - first);
}

// Why the game makes no player of that name (as written, %20 for a blank);
// empty for a name it makes.
std::string DescribeNameFault(Game::ENameFault fault, const std::string& written)
{
    const std::string name = "name '" + written + "'";
    switch (fault) {
    case Game::ENameFault::None:
        break;
    case Game::ENameFault::Empty:
        return "the name is empty: the name dialog makes no player without one";
    case Game::ENameFault::TooLong:
        return name + " is longer than " + std::to_string(Game::kNameLength) + " characters";
    case Game::ENameFault::ControlCharacter:
        return name + " holds a control character, which the name dialog does not take";
    case Game::ENameFault::SmallLetter:
        return name + " holds small letters: the name dialog writes a letter as its capital ('" +
            EncodeName(Game::WriteAsTyped(DecodeName(written).c_str()).c_str()) + "')";
    case Game::ENameFault::Used:
        return name + " is an earlier profile's: the players dialog gives each player a name of its own";
    }
    return std::string(); // a name the game makes
}

// The name a hint gives the profile of that index.
std::string PlaceholderName(int index)
{
    return "PLAYER" + std::to_string(index + 1);
}

// A refused line: what() names it by its number, Reason() is the rest.
class CLineRefused : public std::runtime_error
{
public:
    CLineRefused(int line, const std::string& reason)
        : std::runtime_error("line " + std::to_string(line) + ": " + reason), m_reason(reason)
    {}
    const std::string& Reason() const { return m_reason; }

private:
    std::string m_reason;
};

class CSeedReader
{
public:
    explicit CSeedReader(CConfig& config) : m_config(config) {}

    void ReadLine(const std::string& line, int number);
    // Throws when what was read makes no whole config: a profile count the
    // profile lines do not make, a current profile that does not exist.
    void CheckWhole();
    void Finish();

private:
    [[noreturn]] void Fail(const std::string& reason) const { throw CLineRefused(m_line, reason); }
    [[noreturn]] void FailWithHint(const std::string& refusal, const std::string& meant, const std::string& form);
    [[noreturn]] void FailAsProfileField(const std::string& field, const std::string& value);
    int Int(const std::string& text, int32_t least = INT32_MIN, int32_t most = INT32_MAX) const;
    float Volume(const std::string& text) const;
    void ReadProfile(std::istringstream& words);
    void SetField(CPlayerProfile& p, const std::string& key, const std::string& value);

    void CheckSameAsGame(const std::string& key, const std::string& value, uint32_t game) const;

    CConfig& m_config;
    int m_line = 0;
    int m_current = -1;
    // "profiles N" as dumped: the count the profile lines must make, and its
    // line; -1 when not given.
    int m_profiles = -1;
    int m_profilesLine = 0;
};

// Numbers by the tools' one rule ("010" is ten, "0x10" sixteen), from
// least to most.
int CSeedReader::Int(const std::string& text, int32_t least, int32_t most) const
{
    int32_t value = 0;
    if (!Tools::ParseInt(text.c_str(), value, least, most))
        Fail(Tools::TakeRefusal());
    return value;
}

float CSeedReader::Volume(const std::string& text) const
{
    float value = 0.0f;
    if (!Tools::ParseNumber(text.c_str(), value))
        Fail("volume " + Tools::TakeRefusal());
    if (!(value >= 0.0f && value <= 1.0f))
        Fail("volume '" + text + "' is not between 0 and 1");
    return value;
}

void CSeedReader::SetField(CPlayerProfile& p, const std::string& key, const std::string& value)
{
    // Progress, lives, score and bonuses count up from 0.
    if (key == "name") {
        // A name the game's name dialog makes, among the players before it;
        // the length first, so that the name the blank's hint gives is
        // taken.
        const std::string name = DecodeName(value);
        const Game::ENameFault fault = Game::FindNameFault(name.c_str(), m_config.profiles.get_raw());
        if (fault == Game::ENameFault::TooLong)
            Fail(DescribeNameFault(fault, value));
        if (value.find_first_of(kBlanks) != std::string::npos)
            Fail("name '" + value + "' holds a blank (written %20)");
        if (fault != Game::ENameFault::None)
            Fail(DescribeNameFault(fault, value));
        p.SetName(name.c_str());
    } else if (key == "level") {
        p.SetLevel(Int(value, 0));
    } else if (key == "sub") {
        p.SetSubLevel(Int(value, 0));
    } else if (key == "lives") {
        p.SetLives(Int(value, 0));
    } else if (key == "score") {
        p.SetScore(Int(value, 0));
    } else if (key == "bonuses") {
        std::istringstream counts(value);
        int kind = 0;
        for (std::string count; std::getline(counts, count, ','); ++kind) {
            if (kind >= CPlayerProfile::kBonusKinds)
                Fail("more than 16 bonus counters");
            p.SetBonusCount(kind, Int(count, 0));
        }
    } else if (key == "hints") {
        if (value.size() > size_t(CPlayerProfile::kHintSlots) || value.find_first_not_of("01") != std::string::npos)
            Fail("hints are at most 32 digits 0 or 1");
        for (size_t s = 0; s < value.size(); ++s)
            p.SetHintShown(int(s), value[s] == '1');
    } else {
        Fail("unknown profile field '" + key + "'");
    }
}

void CSeedReader::ReadProfile(std::istringstream& words)
{
    std::string index;
    if (!(words >> index))
        Fail("'profile' needs an index");
    if (Int(index) != m_config.profiles->GetCount())
        Fail("profile " + index + " out of order");
    // The players dialog makes no more; a seed that could not come from the
    // game would test a game that does not exist.
    if (m_config.profiles->GetCount() >= Game::kMaxProfiles)
        Fail("profile " + index + ": the game keeps at most " + std::to_string(Game::kMaxProfiles) + " profiles");
    ref_ptr<CPlayerProfile> profile(new CPlayerProfile);
    std::string rest;
    std::getline(words, rest);
    // FIELD=VALUE words; blanks after '=' and a word after them without '='
    // are the value as given ("level= 5" is refused for ' 5', not for an
    // empty value and a stray '5').
    size_t at = rest.find_first_not_of(kBlanks);
    bool named = false;
    while (at != std::string::npos) {
        size_t end = rest.find_first_of(kBlanks, at);
        const std::string field = rest.substr(at, end - at);
        const size_t eq = field.find('=');
        if (eq == std::string::npos)
            Fail("'" + field + "' is not FIELD=VALUE");
        std::string value = field.substr(eq + 1);
        const size_t next = value.empty() ? rest.find_first_not_of(kBlanks, end) : std::string::npos;
        if (next != std::string::npos) {
            const size_t nextEnd = rest.find_first_of(kBlanks, next);
            if (rest.substr(next, nextEnd - next).find('=') == std::string::npos) {
                value = rest.substr(end, nextEnd - end);
                end = nextEnd;
            }
        }
        SetField(*profile, field.substr(0, eq), value);
        named = named || field.compare(0, eq, "name") == 0;
        at = rest.find_first_not_of(kBlanks, end);
    }
    if (!named)
        Fail("profile " + index + " has no name (name=NAME): the name dialog makes no player without one");
    m_config.profiles->InsertProfile(profile.get_raw(), -1);
}

void CSeedReader::ReadLine(const std::string& line, int number)
{
    m_line = number;
    std::istringstream words(line);
    std::string key, value;
    if (!(words >> key) || key[0] == '#')
        return;
    Engine::CStdGameConfigFile& c = *m_config.config;
    if (key == "profile") {
        ReadProfile(words);
        return;
    }
    // "fullscreen=2" is a profile field's form, not a setting's; what
    // follows the '=' is the value meant, blanks after it or not.
    if (const size_t eq = key.find('='); eq != std::string::npos) {
        std::string rest;
        std::getline(words, rest);
        const std::string name = key.substr(0, eq), meant = TrimBlanks(key.substr(eq + 1) + rest);
        if (IsOneOf(kProfileFields, name))
            FailAsProfileField(name, meant);
        if (!IsOneOf(kSettings, name))
            Fail("unknown setting '" + name + "'");
        FailWithHint("'" + key + "' is not SETTING VALUE", meant.empty() ? "" : name + " " + meant, name + " VALUE");
    }
    if (IsOneOf(kProfileFields, key)) {
        std::string rest;
        std::getline(words, rest);
        FailAsProfileField(key, TrimBlanks(rest));
    }
    if (!(words >> value))
        Fail("'" + key + "' needs a value");
    std::string extra;
    if (words >> extra)
        Fail("'" + key + "' takes one value, not '" + value + " " + extra + "'");
    if (key == "id") {
        CheckSameAsGame(key, value, c.GetFileID());
    } else if (key == "version") {
        CheckSameAsGame(key, value, c.GetVersion());
    } else if (key == "profiles") {
        m_profiles = Int(value, 0);
        if (m_profiles > Game::kMaxProfiles)
            Fail("profiles " + value + ": the game keeps at most " + std::to_string(Game::kMaxProfiles) + " profiles");
        m_profilesLine = number;
    } else if (key == "volume0") {
        c.SetGroup0Volume(Volume(value));
    } else if (key == "volume1") {
        c.SetGroup1Volume(Volume(value));
    } else if (key == "fullscreen") {
        c.SetFullScreen(Int(value, 0, 1) != 0);
    } else if (key == "flag2") {
        c.SetSecondFlag(Int(value, 0, 1) != 0);
    } else if (key == "color32") {
        c.Set32BitColor(Int(value, 0, 1) != 0);
    } else if (key == "counter") {
        c.SetCounter(Int(value));
    } else if (key == "current") {
        m_current = Int(value, -1); // -1: no player chosen
    } else {
        Fail("unknown setting '" + key + "'");
    }
}

// A hint is what the seed takes: the line meant, read in this one's place,
// with the profile lines it needs besides (those up to the current profile
// and the count it names), as the seed would read them, and only when
// they read and make a whole seed is it offered ("write 'current 0' with
// 'profile 0 name=PLAYER1'"); otherwise the refusal names the line's form
// and why the value does not fit it. The lines read may change the
// config, but the seed fails in any case.
void CSeedReader::FailWithHint(const std::string& refusal, const std::string& meant, const std::string& form)
{
    if (meant.empty())
        Fail(refusal + " (written '" + form + "')");
    const int line = m_line;
    std::string hint = "'" + meant + "'";
    try {
        ReadLine(meant, line);
        const int count = m_config.profiles->GetCount();
        for (int index = count; index < std::max(m_current + 1, m_profiles); ++index) {
            const std::string needed = "profile " + std::to_string(index) + " name=" + PlaceholderName(index);
            ReadLine(needed, line);
            hint += (index == count ? " with '" : " and '") + needed + "'";
        }
        CheckWhole();
    } catch (const std::runtime_error& refused) {
        m_line = line;
        const auto* onALine = dynamic_cast<const CLineRefused*>(&refused);
        Fail(refusal + " (written '" + form + "'; " + (onALine ? onALine->Reason() : refused.what()) + ")");
    }
    m_line = line;
    Fail(refusal + " (write " + hint + ")");
}

// A profile's field written as a setting ("level 5", "level=5"): a player
// line is meant, the next one, with a name when the line gives none.
void CSeedReader::FailAsProfileField(const std::string& field, const std::string& value)
{
    const int index = m_config.profiles->GetCount();
    const bool named = field == "name" || (" " + value).find(" name=") != std::string::npos;
    FailWithHint("'" + field + "' is a profile field, not a setting",
                 value.empty() ? ""
                               : "profile " + std::to_string(index) + (named ? "" : " name=" + PlaceholderName(index)) +
                         " " + field + "=" + value,
                 "profile INDEX " + field + "=VALUE");
}

// Written by dump; the game's classes decide them, so a line can only
// repeat their values.
void CSeedReader::CheckSameAsGame(const std::string& key, const std::string& value, uint32_t game) const
{
    uint32_t given = 0;
    if (!Tools::ParseInt(value.c_str(), given))
        Fail(Tools::TakeRefusal());
    if (given != game) {
        char text[16];
        std::snprintf(text, sizeof(text), "0x%X", game);
        Fail(key + " " + value + " is not the game's (" + text + ")");
    }
}

void CSeedReader::CheckWhole()
{
    const int count = m_config.profiles->GetCount();
    if (m_profiles >= 0 && m_profiles != count) {
        m_line = m_profilesLine;
        Fail("profiles " + std::to_string(m_profiles) + ", but the profile lines make " + std::to_string(count));
    }
    if (m_current >= m_config.profiles->GetCount())
        throw std::runtime_error("current profile " + std::to_string(m_current) + " does not exist");
}

void CSeedReader::Finish()
{
    CheckWhole();
    m_config.profiles->SetCurrentProfileIndex(m_current);
}

int Seed(const std::string& path)
{
    std::string failure;
    if (!Tools::CheckOutput(path, failure))
        return Tools::Fail(failure);
    CFactory factory;
    CConfig config(factory);
    CSeedReader reader(config);
    int number = 0;
    for (std::string line; std::getline(std::cin, line);)
        reader.ReadLine(line, ++number);
    reader.Finish();
    Engine::CMemoryFile image;
    if (!config.config->SaveToMemory(image))
        throw std::runtime_error("cannot make the config image");
    // The game and dump refuse a larger file as damaged.
    if (image.GetSize() > Engine::CConfigFile::kMaxFileSize)
        throw std::runtime_error("the config takes " + std::to_string(image.GetSize()) + " bytes, more than the " +
                                 std::to_string(Engine::CConfigFile::kMaxFileSize) + " the game reads");
    const std::vector<uint8_t> bytes(image.GetBuffer(), image.GetBuffer() + image.GetSize());
    std::string reason;
    if (!Tools::WriteWholeFile(path, bytes, reason))
        return Tools::Fail(Tools::CannotWrite(path, reason));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Tools::SetTool("cfgtool", kUsage);
    if (argc != 3)
        return Usage();
    const std::string command = argv[1], path = argv[2];
    if (command != "dump" && command != "seed")
        return Usage();
    Engine::CLog::GetInstance().SetPath(Engine::CString());
    return Tools::RunGuarded([&] { return command == "dump" ? Dump(path) : Seed(path); });
}
