/*
 * Converts between script text and a list of ScriptAction, in both directions. InputScript::load
 * reads a file up to a size limit and hands it to parse, which cuts the text into lines; a
 * LineParser takes words off a LineReader and fills one action from a line. Rules that span lines,
 * frame order and a single frame time per frame, are kept in parse itself. toText writes the same
 * format and throws ScriptError when a path, outcome or number fails its checks, so a bad
 * recording stops at the writing and not at the replay.
 */
#include "engine/input/input_script.h"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "engine/log/one_line.h"

namespace barrage {

namespace {

// 16 MiB; the message in load spells the size out, so change both together.
constexpr std::size_t kMaxBytes = 16u << 20;
constexpr std::size_t kMaxLines = 1'000'000;
constexpr std::size_t kMaxLineBytes = 4096;
// Counted in bytes of the quoted text, without the quote marks and the ellipsis.
constexpr std::size_t kQuoteLimit = 40;

constexpr const char* kKeyList = "(keys: Escape, Left, Right, Up, Down, Space, Enter, F3, F12, A..Z)";
constexpr const char* kActionList =
    "(actions: press, hold, release, axis, click, down, up, slide, ad, dt, background, dump, quit)";
constexpr const char* kOutcomeList = "(outcomes: finish, skip, fail)";

// '\r' counts as a blank, so the one left at the end of a CRLF line is trimmed away. '\n' is not
// here because parse has already split the text at it.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// '#' opens a comment at the start of a line or after a blank, so "Menu/Level#2" stays a path.
std::string_view withoutComment(std::string_view line) {
    // The blank before the '#' stays in the result: "click Menu #x" becomes "click Menu ", and
    // LineReader drops the blank later.
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || isBlank(line[i - 1]))) return line.substr(0, i);
    return line;
}

bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t length = utf8SequenceLength(s, i);
        // A length of 0 has to end the loop, since i would no longer move forward.
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// Quoted for a message, cut short (on a character boundary) so the message stays one line.
std::string inQuotes(std::string_view s) {
    std::size_t cut = s.size();
    if (cut > kQuoteLimit) {
        // s[cut] is the first byte left out. If it is a continuation byte (10xxxxxx), the cut
        // falls inside a character and moves back to its lead byte: a three-byte character at
        // bytes 39 to 41 moves the cut from 40 to 39.
        cut = kQuoteLimit;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    }
    std::string quoted = "\"";
    quoted.append(s.substr(0, cut));
    if (cut < s.size()) quoted += "\u2026";
    quoted += '"';
    return quoted;
}

// Hands out the words of a line from the front. The views it returns point into the caller's text,
// which must outlive them.
class LineReader {
public:
    explicit LineReader(std::string_view text) : rest_(text) {}
    // Returns an empty view once the line is used up; callers take that as a missing word.
    std::string_view token() {
        std::size_t i = 0;
        while (i < rest_.size() && isBlank(rest_[i])) ++i;
        std::size_t end = i;
        while (end < rest_.size() && !isBlank(rest_[end])) ++end;
        const std::string_view t = rest_.substr(i, end - i);
        rest_.remove_prefix(end);
        return t;
    }
    // Takes the rest of the line with its inner blanks kept, and leaves the reader empty.
    std::string_view remainder() { return trim(std::exchange(rest_, {})); }

private:
    std::string_view rest_;
};

// Accepts t only if the whole of it is a number, so "1.5x" and "+1" fail. `out` is left alone on
// failure.
bool parseFloat(std::string_view t, float& out) {
    float v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // This comes before the range check: from_chars moves past a well-formed number even when it
    // does not fit, so text that passes here is known to be a number.
    if (t.empty() || end != t.data() + t.size()) return false;
    if (ec == std::errc::result_out_of_range) {
        // Nearer 0 than the least float is 0, not out of range. The text is a well-formed number
        // here, so strtod reads it as from_chars did.
        const std::string copy(t);
        // strtod needs a terminated string, hence the copy. As a double, "1e-60" is below 1 and
        // becomes 0, while "1e60" is not and is refused.
        const double near = std::strtod(copy.c_str(), nullptr);
        if (!(std::fabs(near) < 1)) return false;
        v = std::signbit(near) ? -0.0f : 0.0f;
    } else if (ec != std::errc() || !std::isfinite(v)) {
        // from_chars also reads "inf" and "nan", which isfinite turns away here.
        return false;
    }
    out = v;
    return true;
}

// Shared by the parser and toText, so a frame time that can be written can also be read.
bool validFrameTime(float v) { return std::isfinite(v) && v >= 0 && v <= kMaxScriptFrameTime; }

// Parses one line and carries the name and line number that its errors start with. It keeps a
// reference to the name, so the string must outlive it.
class LineParser {
public:
    LineParser(const std::string& name, int line) : name_(name), line_(line) {}

    // Does not return, and the checks below rely on that: the code after a failed check takes the
    // value as good.
    [[noreturn]] void fail(const std::string& what) const {
        // Escaped here: a NUL in the line would end the message wherever it is read as C text.
        throw ScriptError(oneLine(name_ + ":" + std::to_string(line_) + ": " + what));
    }

    // False for a blank or comment-only line.
    bool parse(std::string_view text, ScriptAction& a) const {
        // Comments go first, so "at 5 quit # done" has nothing left after "quit" for end() to
        // refuse.
        LineReader r(withoutComment(text));
        const std::string_view at = r.token();
        if (at.empty()) return false;
        if (at != "at") fail("expected \"at FRAME ACTION\", but the line starts with " + inQuotes(at));
        a.frame = frame(r.token());
        a.line = line_;
        const std::string_view action = r.token();
        if (action.empty()) fail(fmt::format("missing the action after frame {} {}", a.frame, kActionList));
        if (action == "press" || action == "hold" || action == "release") {
            a.kind = action == "press"  ? ScriptAction::Kind::Press
                     : action == "hold" ? ScriptAction::Kind::Hold
                                        : ScriptAction::Kind::Release;
            const std::string_view key = r.token();
            if (key.empty()) fail("missing the key after \"" + std::string(action) + "\" " + kKeyList);
            if (!parseKey(key, a.key)) fail("unknown key " + inQuotes(key) + " " + kKeyList);
            end(r, "the key");
        } else if (action == "axis") {
            a.kind = ScriptAction::Kind::Axis;
            const std::string_view axis = r.token();
            if (axis.empty()) fail("missing the axis name and value after \"axis\"");
            if (axis != "Horizontal") fail("unknown axis " + inQuotes(axis) + " (axes: Horizontal)");
            a.text = axis;
            const std::string_view v = r.token();
            if (v.empty()) fail("missing the value after \"axis Horizontal\"");
            if (!parseFloat(v, a.value) || a.value < -1 || a.value > 1)
                fail("axis value must be a number from -1 to 1, got " + inQuotes(v));
            end(r, "the value");
        } else if (action == "click" || action == "down" || action == "up") {
            a.kind = action == "click"  ? ScriptAction::Kind::Click
                     : action == "down" ? ScriptAction::Kind::Down
                                        : ScriptAction::Kind::Up;
            // The path takes the rest of the line, so there can be no extra words and end() is not
            // needed.
            a.text = r.remainder();
            if (a.text.empty()) fail("missing the object path after \"" + std::string(action) + "\"");
        } else if (action == "slide") {
            a.kind = ScriptAction::Kind::Slide;
            slide(r.remainder(), a);
        } else if (action == "ad") {
            a.kind = ScriptAction::Kind::Ad;
            const std::string_view outcome = r.token();
            if (outcome.empty()) fail(std::string("missing the outcome after \"ad\" ") + kOutcomeList);
            if (outcome != "finish" && outcome != "skip" && outcome != "fail")
                fail("unknown ad outcome " + inQuotes(outcome) + " " + kOutcomeList);
            a.text = outcome;
            end(r, "the outcome");
        } else if (action == "dt") {
            a.kind = ScriptAction::Kind::FrameTime;
            const std::string_view v = r.token();
            if (v.empty()) fail("missing the seconds after \"dt\"");
            if (!parseFloat(v, a.value) || !validFrameTime(a.value))
                fail(fmt::format("frame time must be a number of seconds from 0 to {}, got {}",
                                 kMaxScriptFrameTime, inQuotes(v)));
            a.value = std::fabs(a.value);  // -0 reads as 0
            end(r, "the seconds");
        } else if (action == "dump" || action == "quit" || action == "background") {
            a.kind = action == "dump"   ? ScriptAction::Kind::Dump
                     : action == "quit" ? ScriptAction::Kind::Quit
                                        : ScriptAction::Kind::Background;
            end(r, "\"" + std::string(action) + "\"");
        } else {
            fail("unknown action " + inQuotes(action) + " " + kActionList);
        }
        return true;
    }

private:
    std::uint64_t frame(std::string_view t) const {
        // An empty word gets its own message here; from_chars would only call it an invalid
        // number.
        if (t.empty()) fail("missing the frame number after \"at\"");
        std::uint64_t f = 0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), f);
        if (ec == std::errc::result_out_of_range) fail("frame number " + inQuotes(t) + " is too large");
        // "-1" fails at its first character, and "1.5" stops at the point with text left over;
        // both end up here.
        if (ec != std::errc() || end != t.data() + t.size())
            fail("frame must be a whole number, 0 or more, got " + inQuotes(t));
        // A number can fit 64 bits and still be over the limit: 100000001 is refused here.
        if (f > kMaxFrame)
            fail(fmt::format("frame number {} is too large (at most {})", inQuotes(t), kMaxFrame));
        return f;
    }

    // Refuses words left after a complete action: "press A B" fails with "B" named as unexpected.
    void end(LineReader& r, const std::string& after) const {
        const std::string_view extra = r.remainder();
        if (!extra.empty()) fail("unexpected " + inQuotes(extra) + " after " + after);
    }

    // The value is the last word; the path is everything before it, spaces included.
    void slide(std::string_view rest, ScriptAction& a) const {
        if (rest.empty()) fail("missing the object path and value after \"slide\"");
        // Walks back from the end to the last blank. For "Menu/Volume Bar 0.5" it stops at 16,
        // which gives the value "0.5" and, once trimmed, the path "Menu/Volume Bar". The text
        // comes from remainder(), already trimmed, so the last word is not empty.
        std::size_t blank = rest.size();
        while (blank > 0 && !isBlank(rest[blank - 1])) --blank;
        const std::string_view v = rest.substr(blank);
        float value = 0;
        const bool isNumber = parseFloat(v, value);
        // There is only one word, and whether it reads as a number tells which half is missing:
        // "slide 0.5" lacks the path, "slide Menu/Bar" the value.
        if (blank == 0)
            fail(isNumber ? "missing the object path before the value"
                          : "missing the value after the object path");
        if (!isNumber) fail("slider value must be a number, got " + inQuotes(v));
        a.text = trim(rest.substr(0, blank));
        // Any finite number is accepted; no slider range is checked here.
        a.value = value;
    }

    const std::string& name_;
    int line_;
};

// Why `path` cannot be written as a line that reads back the same, or nothing.
const char* unwritablePath(std::string_view path) {
    if (path.empty()) return "it is empty";
    // The reader trims both ends, so " Menu" would come back as "Menu".
    if (isBlank(path.front()) || isBlank(path.back())) return "it starts or ends with a blank";
    if (path.find('\n') != std::string_view::npos) return "it holds a line break";
    // In the written line a blank stands before the path, so a leading '#' would open a comment as
    // well. "Menu #2" would read back as "Menu".
    if (path.front() == '#' || withoutComment(path).size() != path.size())
        return "a '#' after a blank would start a comment";
    return nullptr;
}

std::string writeValue(float v) {
    // parseFloat refuses infinities and NaN, so a line holding one could not be read back.
    if (!std::isfinite(v))
        throw ScriptError(fmt::format("cannot write the value {} into an input script", v));
    return fmt::format("{}", v);  // shortest form that reads back as the same float
}

}  // namespace

// Stops at the first bad line by throwing, so no partly read script is returned. The actions hold
// their own copies of the text, which may go away afterwards. Empty text gives an empty script.
InputScript InputScript::parse(std::string_view text, const std::string& name) {
    // Left in place, the mark would stick to the first word, and "at" would not be recognized.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte order mark from some editors
    InputScript script;
    std::uint64_t lastFrame = 0;
    std::optional<std::pair<std::uint64_t, int>> lastFrameTime;  // frame and line, to name it to a second
    std::size_t start = 0;
    // Blank and comment lines are counted too, so the number matches what an editor shows.
    for (int number = 1; start < text.size(); ++number) {
        std::size_t stop = text.find('\n', start);
        // The last line needs no line break. If it has one, start lands on text.size() and the
        // loop ends without an extra empty line.
        if (stop == std::string_view::npos) stop = text.size();
        const std::string_view line = text.substr(start, stop - start);
        start = stop + 1;
        LineParser parser(name, number);
        if (static_cast<std::size_t>(number) > kMaxLines)
            parser.fail(fmt::format("too many lines (at most {})", kMaxLines));
        if (line.size() > kMaxLineBytes)
            parser.fail(fmt::format("line is too long (at most {} bytes)", kMaxLineBytes));
        if (!validUtf8(line)) parser.fail("the line is not valid UTF-8 text");
        ScriptAction action;
        if (!parser.parse(line, action)) continue;
        // Equal frames are fine: 5, 5, 7 passes, but 7 followed by 5 fails.
        if (action.frame < lastFrame)
            parser.fail(fmt::format("frame {} comes after frame {}: actions must be in frame order",
                                    action.frame, lastFrame));
        const bool isFrameTime = action.kind == ScriptAction::Kind::FrameTime;
        // Remembering only the latest frame time is enough, because frames do not go down and so
        // two for the same frame cannot have one for another frame between them.
        if (isFrameTime && lastFrameTime && lastFrameTime->first == action.frame)
            parser.fail(fmt::format("frame {} already has its frame time (line {})", action.frame,
                                    lastFrameTime->second));
        if (isFrameTime) lastFrameTime = std::pair{action.frame, number};
        lastFrame = action.frame;
        script.actions.push_back(std::move(action));
    }
    return script;
}

InputScript InputScript::load(const std::string& path) {
    auto fail = [&](const std::string& why) {
        return ScriptError("cannot read input script " + path + ": " + why);
    };
    // With an error code, is_directory does not throw. A path that does not exist falls through to
    // fopen, which supplies the reason.
    std::error_code ec;
    // Some platforms let fopen open a folder and fail only at the read, so this gives a clearer
    // message.
    if (std::filesystem::is_directory(path, ec)) throw fail("it is a folder");
    // Owned by a unique_ptr so that the throws below still close the file.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) throw fail(std::strerror(errno));
    std::string text;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        text.append(buffer, n);
        // Checked after each chunk, so the text grows past the limit by at most one buffer before
        // the read stops.
        if (text.size() > kMaxBytes) throw fail("it is larger than 16 MiB");
    }
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart,
    // and without it a cut-off script would be parsed as whole.
    if (std::ferror(file.get())) throw fail(std::strerror(errno));
    return parse(text, path);
}

// Writes the actions in the order they are stored, without checking that frames go up. Line
// numbers are not written; parse assigns new ones. If an action is refused, the exception leaves
// no partial text.
std::string InputScript::toText() const {
    std::string out;
    for (const auto& a : actions) {
        out += fmt::format("at {} ", a.frame);
        switch (a.kind) {
            case ScriptAction::Kind::Press:
            case ScriptAction::Kind::Hold:
            case ScriptAction::Kind::Release: {
                const char* verb = a.kind == ScriptAction::Kind::Press  ? "press"
                                   : a.kind == ScriptAction::Kind::Hold ? "hold"
                                                                        : "release";
                // Key::Count is the default of ScriptAction::key and stands for no key set.
                if (a.key >= Key::Count)
                    throw ScriptError(std::string("cannot write \"") + verb + "\" without a key");
                out += fmt::format("{} {}", verb, keyName(a.key));
                break;
            }
            case ScriptAction::Kind::Axis:
                // The name must be a single word, since the reader takes one token for it: for
                // "Left Stick" the token is "Left", which differs, so the name is refused.
                if (a.text.empty() || LineReader(a.text).token() != a.text)
                    throw ScriptError("cannot write the axis name " + inQuotes(a.text) +
                                      " into an input script");
                out += "axis " + a.text + " " + writeValue(a.value);
                break;
            case ScriptAction::Kind::Click:
            case ScriptAction::Kind::Down:
            case ScriptAction::Kind::Up:
            case ScriptAction::Kind::Slide: {
                if (const char* why = unwritablePath(a.text))
                    throw ScriptError("cannot write the object path " + inQuotes(a.text) +
                                      " into an input script: " + why);
                const char* verb = a.kind == ScriptAction::Kind::Click  ? "click"
                                   : a.kind == ScriptAction::Kind::Down ? "down"
                                   : a.kind == ScriptAction::Kind::Up   ? "up"
                                                                        : "slide";
                out += std::string(verb) + " " + a.text;
                // The value goes last because slide() finds it by searching back from the end of
                // the line.
                if (a.kind == ScriptAction::Kind::Slide) out += " " + writeValue(a.value);
                break;
            }
            case ScriptAction::Kind::Ad:
                if (a.text != "finish" && a.text != "skip" && a.text != "fail")
                    throw ScriptError("cannot write the ad outcome " + inQuotes(a.text) +
                                      " into an input script");
                out += "ad " + a.text;
                break;
            case ScriptAction::Kind::FrameTime:
                if (!validFrameTime(a.value))
                    throw ScriptError(
                        fmt::format("cannot write the frame time {} into an input script", a.value));
                out += "dt " + writeValue(a.value);
                break;
            case ScriptAction::Kind::Background: out += "background"; break;
            case ScriptAction::Kind::Dump: out += "dump"; break;
            case ScriptAction::Kind::Quit: out += "quit"; break;
        }
        out += '\n';
    }
    return out;
}

}  // namespace barrage
