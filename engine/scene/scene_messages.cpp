/*
 * Builds the text of the loader's error lines: joining file, path and message, escaping and
 * cutting quoted input, and proposing a likely name for a misspelt one. The functions keep no
 * state; addError is the one that changes anything, by appending to the LoadErrors it is given.
 */
#include "engine/scene/scene_messages.h"

#include <algorithm>
#include <charconv>

namespace barrage::scene_internal {

void addError(LoadErrors& errors, std::string_view file, std::string_view path, std::string_view message) {
    std::string line(file);
    line += ": ";
    if (!path.empty()) {
        line += path;
        line += ": ";
    }
    line += message;
    errors.lines.push_back(std::move(line));
}

// A single pass over the key keeps the '~' of an escape from being escaped again: `a/b~c` becomes
// `a~1b~0c`.
std::string pointerToken(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

namespace {
// Length of the UTF-8 sequence starting at `i`, or 0 when the bytes there are not one.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    // The top bits of the lead byte give the length: 0xC3 >> 5 is 0x6, so two bytes; 0xE2 >> 4 is
    // 0xE, so three. A continuation byte such as 0x80 matches none and gives 0.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    return n;
}
}  // namespace

std::string clipText(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    // Steps back while the first byte left out is a continuation byte. With a limit of 2, `aéb`
    // would be cut inside the two-byte é, so `end` drops to 1 and the result is `a...`; the dots
    // come on top of the limit.
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end)) + "...";
}

std::string makeValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = sequenceLength(text, i);
        if (n == 0) {
            out += '?';
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

namespace {
// Levenshtein distance with a single row: `row[j]` still holds the previous row's value until it
// is overwritten, and `diagonal` saves the one that was overwritten just before.
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}
}  // namespace

std::string_view closestName(std::string_view name, const std::vector<std::string_view>& candidates) {
    constexpr std::size_t kLongest = 64;  // typos of long names are not worth the work
    if (name.empty() || name.size() > kLongest) return {};
    // Short names allow one edit, longer ones two. Swapped letters count as two edits, so `wiat`
    // gets no hint for `wait`. On a tie the earlier candidate stays.
    std::size_t limit = name.size() <= 4 ? 1 : 2;
    std::string_view best;
    std::size_t bestDistance = limit + 1;
    for (std::string_view c : candidates) {
        if (c.size() > kLongest) continue;
        std::size_t d = editDistance(name, c);
        if (d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

std::string suggestion(std::string_view name, const std::vector<std::string_view>& candidates) {
    std::string_view best = closestName(name, candidates);
    if (best.empty()) return {};
    return " (did you mean \"" + std::string(best) + "\"?)";
}

std::string formatNumber(double value) {
    char buffer[32];
    // Narrowing to float first gives the short form: 0.1f widened to double would otherwise print
    // with its extra digits.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
    if (result.ec != std::errc{}) return "?";
    return std::string(buffer, result.ptr);
}

}  // namespace barrage::scene_internal
