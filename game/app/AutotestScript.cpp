/*
 * Turns the text of an autotest script into a list of checked commands and stops at the first bad
 * line. ParseAutotestScript cuts the text into lines, drops blanks and comments, and hands the
 * rest to one CParser. The parser peels off an optional frame number, takes the command word and
 * tests the arguments against that command's own rule. The body of an "until" goes back through
 * the same ParseLine, one call for each part between semicolons. A failure writes its reason and
 * line into the caller's error, and the callers above only pass the false upward.
 */
#include "game/app/AutotestScript.h"

#include "engine/platform/Keys.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

namespace Game {

namespace {

using EWhen = SAutotestLine::EWhen;

// Runs of blanks count as one separator, so no word is empty. Blank text gives an empty list,
// which callers must rule out before they use words.front().
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The casts matter because isspace is undefined for negative values, which bytes above 127 become
// where char is signed. Text of blanks only makes begin meet end and gives an empty string.
std::string Trim(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// The text after the first count words, without its outer blanks.
std::string AfterWords(const std::string& text, int count)
{
    // Works on the raw text, so blanks inside the remainder survive: "+5 type A  B" with a count
    // of 2 gives "A  B" with both spaces. Text that ends within the counted words gives an empty
    // string.
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        at = text.find_first_not_of(" \t\r", at);
        if (at == std::string::npos)
            return std::string();
        at = text.find_first_of(" \t\r", at);
        if (at == std::string::npos)
            return std::string();
    }
    return Trim(text.substr(at));
}

// The whole text must be used up: "0.5" passes, "0.5x" stops at the x and fails. errno is cleared
// first because strtod sets it on a range error but does not reset it on success.
bool ParseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end && *end == '\0';
}

bool ParseCondition(const std::string& word, SAutotestCondition& condition)
{
    // The two-character operators must stay ahead of "=", which is part of both. For "score>=10"
    // the first entry matches at 5 and gives key "score" and value "10"; with "=" first the key
    // would be "score>".
    static const struct
    {
        const char* text;
        SAutotestCondition::EOp op;
    } ops[] = {{">=", SAutotestCondition::EOp::AtLeast},
               {"<=", SAutotestCondition::EOp::AtMost},
               {"=", SAutotestCondition::EOp::Equal}};
    for (const auto& op : ops) {
        const size_t at = word.find(op.text);
        if (at == std::string::npos || at == 0)
            continue;
        condition.key = word.substr(0, at);
        condition.op = op.op;
        condition.value = word.substr(at + std::char_traits<char>::length(op.text));
        // The ordered comparisons need a number to compare with, while "=" takes any text that is
        // not empty.
        if (condition.op != SAutotestCondition::EOp::Equal) {
            double number = 0;
            if (!ParseNumber(condition.value, number))
                return false;
        }
        return !condition.value.empty();
    }
    return false;
}

// One parser serves the whole script. It keeps a reference to the caller's error, which must
// outlive it, and writes there only through Fail.
class CParser
{
public:
    explicit CParser(SAutotestError& error) : m_error(error) {}

    bool ParseLine(const std::string& text, int lineNumber, SAutotestLine& line, bool inBody);

private:
    // Returns false so that a check can report and leave in one expression. It uses m_line, so
    // ParseLine has to set that before anything can fail.
    bool Fail(const std::string& reason)
    {
        m_error.reason = reason;
        m_error.line = m_line;
        return false;
    }
    bool ParseWhen(std::vector<std::string>& words, SAutotestLine& line);
    bool ParseConditions(const std::vector<std::string>& words, size_t first, size_t end, SAutotestLine& line);
    bool CheckArguments(SAutotestLine& line, const std::string& rest);
    bool ParseUntil(const std::string& rest, SAutotestLine& line);

    SAutotestError& m_error;
    int m_line = 0;
};

// Expects at least one word. A first word that starts with neither a digit nor '+' is left in
// place and the line keeps its default, Next; "-5" therefore goes on as a command name and is
// refused there.
bool CParser::ParseWhen(std::vector<std::string>& words, SAutotestLine& line)
{
    const std::string& first = words.front();
    const bool relative = first[0] == '+';
    if (!relative && !std::isdigit(static_cast<unsigned char>(first[0])))
        return true;
    int frame = 0;
    // The '+' is cut off before parsing, so "+" alone becomes empty text and "+-5" becomes -5, and
    // both fail here.
    if (!ParseAutotestInt(relative ? first.substr(1) : first, frame) || frame < 0)
        return Fail("bad frame number '" + first + "'");
    line.when = relative ? EWhen::After : EWhen::Absolute;
    line.frame = frame;
    // first refers to the front element of words, so it must not be read after this erase.
    words.erase(words.begin());
    if (words.empty())
        return Fail("no command after the frame number");
    return true;
}

// Reads the words from first up to, but not including, end. A limit counts only as the last two
// words: "score>=10 max 600" has end 3, takes 600 and leaves end at 1, so one condition remains.
// Without it maxFrames stays as it was.
bool CParser::ParseConditions(const std::vector<std::string>& words, size_t first, size_t end, SAutotestLine& line)
{
    if (end >= first + 2 && words[end - 2] == "max") {
        if (!ParseAutotestInt(words[end - 1], line.maxFrames) || line.maxFrames < 0)
            return Fail("bad frame limit '" + words[end - 1] + "'");
        end -= 2;
    }
    if (end <= first)
        return Fail("'" + line.command + "' needs at least one condition");
    for (size_t i = first; i < end; ++i) {
        SAutotestCondition condition;
        if (!ParseCondition(words[i], condition))
            return Fail("bad condition '" + words[i] + "'");
        line.conditions.push_back(condition);
    }
    return true;
}

// The split words serve only to find "do" and the conditions. The body is cut from the raw text,
// so that typed text inside it keeps its spacing.
bool CParser::ParseUntil(const std::string& rest, SAutotestLine& line)
{
    // "until CONDITIONS [max N] do CMD; +N CMD; ..."
    const std::vector<std::string> words = Split(rest);
    size_t doAt = 0;
    while (doAt < words.size() && words[doAt] != "do")
        ++doAt;
    if (doAt == words.size())
        return Fail("'until' needs 'do' and a command");
    if (!ParseConditions(words, 0, doAt, line))
        return false;
    // The 4 steps over " do " itself. rest arrives trimmed, so a line that ends in "do" has no
    // blank after it and fails just below.
    const size_t bodyAt = rest.find(" do ") != std::string::npos ? rest.find(" do ") + 4 : std::string::npos;
    if (bodyAt == std::string::npos)
        return Fail("'until' needs 'do' and a command");
    std::istringstream body(rest.substr(bodyAt));
    // Every ';' ends a command, even within typed text. Blank parts, such as the one after a
    // closing ';', are skipped because ParseLine needs a word.
    for (std::string part; std::getline(body, part, ';');) {
        if (Trim(part).empty())
            continue;
        SAutotestLine sub;
        if (!ParseLine(part, m_line, sub, true))
            return false;
        line.body.push_back(sub);
    }
    if (line.body.empty())
        return Fail("'until' needs 'do' and a command");
    return true;
}

// Expects the command and args to be filled in. Besides checking, it rewrites args for "type" and
// "autoplay" and fills the conditions of "wait" and "autoplay".
bool CParser::CheckArguments(SAutotestLine& line, const std::string& rest)
{
    const std::string& c = line.command;
    const size_t n = line.args.size();
    int value = 0;
    // Stops at n, so a short argument list is not overrun. The last number parsed stays in value,
    // where "seed" and "exit-cap" test its sign.
    auto ints = [&](size_t from, size_t to) {
        for (size_t i = from; i < to && i < n; ++i)
            if (!ParseAutotestInt(line.args[i], value))
                return Fail("'" + c + "' needs a number, not '" + line.args[i] + "'");
        return true;
    };
    if (c == "move")
        return n == 2 ? ints(0, 2) : Fail("'move' takes X Y");
    if (c == "move-cell")
        return n == 2 ? ints(0, 2) : Fail("'move-cell' takes C R");
    if (c == "move-item-row")
        return n == 1 ? ints(0, 1) : Fail("'move-item-row' takes R");
    if (c == "click") {
        if (n == 3 && line.args[2] != "right")
            return Fail("'click' takes X Y [right]");
        return n == 2 || n == 3 ? ints(0, 2) : Fail("'click' takes X Y [right]");
    }
    if (c == "click-id") {
        if (!(n == 1 || (n == 3 && line.args[1] == "in")))
            return Fail("'click-id' takes ID [in CLASS]");
        return ints(0, 1);
    }
    if (c == "drag-id") {
        double fraction = 0;
        if (n != 2 || !ParseNumber(line.args[1], fraction))
            return Fail("'drag-id' takes ID FRACTION");
        return ints(0, 1);
    }
    if (c == "key")
        return n == 1 && AutotestKeyCode(line.args[0]) >= 0 ? true : Fail("'key' takes a key name or code");
    if (c == "type") {
        // The split words have lost their spacing, so the raw remainder replaces them as a single
        // argument.
        line.args = {rest};
        return rest.empty() ? Fail("'type' needs text") : true;
    }
    if (c == "shot")
        return n == 1 ? true : Fail("'shot' takes a file name");
    if (c == "dump" || c == "quit" || c == "play")
        return n == 0 ? true : Fail("'" + c + "' takes no arguments");
    if (c == "seed" || c == "exit-cap") {
        if (n != 1 || !ints(0, 1))
            return Fail("'" + c + "' takes a number");
        return value >= 0 ? true : Fail("'" + c + "' takes a number");
    }
    if (c == "wait")
        return ParseConditions(line.args, 0, n, line);
    if (c == "autoplay") {
        // "autoplay [name=NAME] until CONDITIONS [max N]": the name stays
        // the only argument.
        const bool named = n > 0 && line.args[0].rfind("name=", 0) == 0;
        // "name=" is five characters long, so a size of 5 means that no name follows.
        if (named && line.args[0].size() == 5)
            return Fail("'autoplay' needs a name after 'name='");
        // For "name=Ann until level>=2 max 900" until is 1 and the conditions start at index 2.
        // They must be read before args is cut down to "Ann".
        const size_t until = named ? 1 : 0;
        if (n <= until || line.args[until] != "until")
            return Fail("'autoplay' takes [name=NAME] until CONDITIONS [max N]");
        if (!ParseConditions(line.args, until + 1, n, line))
            return false;
        line.args = named ? std::vector<std::string>{line.args[0].substr(5)} : std::vector<std::string>{};
        return true;
    }
    if (c == "shots")
        return n == 1 ? true : Fail("'shots' takes a folder");
    if (c == "timing")
        return n == 1 && (line.args[0] == "on" || line.args[0] == "report") ? true
                                                                            : Fail("'timing' takes on or report");
    if (c == "pace")
        return n == 1 && (line.args[0] == "on" || line.args[0] == "off") ? true : Fail("'pace' takes on or off");
    return Fail("unknown command '" + c + "'");
}

// ParseWhen removes the frame number from words but not from text, which is why AfterWords skips
// two words when a frame was given and one otherwise. Inside a body "until" is refused, so the
// recursion goes one level deep.
bool CParser::ParseLine(const std::string& text, int lineNumber, SAutotestLine& line, bool inBody)
{
    m_line = lineNumber;
    line.line = lineNumber;
    std::vector<std::string> words = Split(text);
    if (!ParseWhen(words, line))
        return false;
    line.command = words.front();
    // The text after the command, as written (for "type" and "until").
    const std::string rest = AfterWords(text, line.when == EWhen::Next ? 1 : 2);
    if (line.command == "until") {
        if (inBody)
            return Fail("'until' cannot repeat another 'until'");
        return ParseUntil(rest, line);
    }
    if (inBody && (line.command == "wait" || line.command == "autoplay"))
        return Fail("'until' cannot repeat " + std::string(line.command == "wait" ? "a" : "an") + " '" + line.command +
                    "'");
    line.args.assign(words.begin() + 1, words.end());
    return CheckArguments(line, rest);
}

} // namespace

// value changes only on success. strtol would skip leading blanks, so these are refused
// separately, and the INT limits matter where long is wider than int.
bool ParseAutotestInt(const std::string& text, int& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || !end || *end != '\0' || parsed < INT_MIN || parsed > INT_MAX ||
        std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    value = int(parsed);
    return true;
}

// The order of the tests decides what a short name means: "5" is the digit key, while "05" reaches
// the decimal branch and is code 5. The names in the table are matched with their case.
int AutotestKeyCode(const std::string& name)
{
    namespace Key = Engine::Platform::Key;
    static const struct
    {
        const char* name;
        int code;
    } named[] = {{"Esc", Key::Escape},          {"Enter", Key::Enter}, {"Tab", Key::Tab},     {"Space", Key::Space},
                 {"Backspace", Key::Backspace}, {"Left", Key::Left},   {"Right", Key::Right}, {"Up", Key::Up},
                 {"Down", Key::Down},           {"F11", Key::F11},     {"F12", Key::F12}};
    for (const auto& key : named)
        if (name == key.name)
            return key.code;
    // F1 to F10 have consecutive codes, so "F5" is F1 + 4. F11 and F12 lie apart from them and
    // were found in the table already; "F13" gives -1.
    if (name.size() >= 2 && name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1]))) {
        int n = 0;
        if (ParseAutotestInt(name.substr(1), n) && n >= 1 && n <= 10)
            return Key::F1 + n - 1;
        return -1;
    }
    if (name.size() == 1) {
        // DirectInput numbers the keys by their place on the keyboard.
        static const char* const rows = "QWERTYUIOP";
        static const char* const home = "ASDFGHJKL";
        static const char* const bottom = "ZXCVBNM";
        // Single letters match in either case. 'e' is at index 2 of the top row and gives Key::Q +
        // 2.
        const char c = char(std::toupper(static_cast<unsigned char>(name[0])));
        for (int i = 0; rows[i]; ++i)
            if (rows[i] == c)
                return Key::Q + i;
        for (int i = 0; home[i]; ++i)
            if (home[i] == c)
                return Key::A + i;
        for (int i = 0; bottom[i]; ++i)
            if (bottom[i] == c)
                return Key::Z + i;
        if (c >= '1' && c <= '9')
            return Key::Digit1 + (c - '1');
        if (c == '0')
            return Key::Digit0;
        return -1;
    }
    int code = 0;
    if (ParseAutotestInt(name, code) && code >= 0 && code <= 255)
        return code;
    return -1;
}

// lines is emptied first; after a failure it holds the commands before the bad line. Blank and
// comment lines are counted too, so the number matches the script as written.
bool ParseAutotestScript(const std::string& text, std::vector<SAutotestLine>& lines, SAutotestError& error)
{
    lines.clear();
    CParser parser(error);
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::vector<std::string> words = Split(line);
        if (words.empty() || words[0][0] == '#')
            continue;
        // Typed text keeps its '#'; elsewhere it starts a comment.
        const bool typed = words[0] == "type" || (words.size() >= 2 && words[1] == "type");
        const size_t hash = line.find('#');
        // "click 10 20 # start" becomes "click 10 20". Trimming also removes the carriage return
        // that a CRLF file leaves at the end of the line.
        const std::string code = Trim(typed || hash == std::string::npos ? line : line.substr(0, hash));
        SAutotestLine parsed;
        if (!parser.ParseLine(code, number, parsed, false))
            return false;
        lines.push_back(std::move(parsed));
    }
    return true;
}

} // namespace Game
