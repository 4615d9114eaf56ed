#pragma once
// A quick parse of the JSON a scene usually is. It builds the document nlohmann's parser would
// build, or gives up: at a fault of any kind, a \u escape, a number outside what it reads
// exactly, nesting near the limit, a long text or a repeated key. The caller then parses with
// the full parser, which words the fault; so every message stays the full parser's.
// Only the scene reader includes this: nlohmann is slow to compile.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/scene/json_document.h"
#include "engine/scene/scene_text.h"

namespace barrage::scene_internal {

class PlainJsonParser {
public:
    explicit PlainJsonParser(std::string_view text)
        : at_(text.data()), end_(text.data() + text.size()), items_(kMaxNesting + 1) {}

    // True with `out` the document; false when the full parser must judge the text.
    bool parse(Json& out) {
        // A byte order mark is the full parser's to skip.
        if (at_ != end_ && static_cast<unsigned char>(*at_) == 0xEF) return false;
        skipSpace();
        if (!value(out, 0)) return false;
        skipSpace();
        return at_ == end_;
    }

private:
    void skipSpace() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }

    // `depth` counts the containers around the value, as the nesting limit counts them.
    bool value(Json& out, int depth) {
        if (at_ == end_) return false;
        switch (*at_) {
            case '{': return object(out, depth + 1);
            case '[': return array(out, depth + 1);
            case '"': {
                std::string s;
                if (!string(s)) return false;
                out = std::move(s);
                return true;
            }
            case 't': out = true; return literal("true");
            case 'f': out = false; return literal("false");
            case 'n': out = nullptr; return literal("null");
            default: return number(out);
        }
    }

    bool object(Json& out, int depth) {
        if (depth >= kMaxNesting) return false;
        ++at_;
        out = Json::object();
        auto& members = out.get_ref<Json::object_t&>();
        skipSpace();
        if (at_ != end_ && *at_ == '}') {
            ++at_;
            return true;
        }
        while (true) {
            skipSpace();
            if (at_ == end_ || *at_ != '"') return false;
            std::string key;
            if (!string(key)) return false;
            skipSpace();
            if (at_ == end_ || *at_ != ':') return false;
            ++at_;
            skipSpace();
            auto [slot, fresh] = members.emplace(std::move(key), nullptr);
            if (!fresh || !value(slot->second, depth)) return false;
            skipSpace();
            if (at_ == end_) return false;
            if (*at_ == '}') {
                ++at_;
                return true;
            }
            if (*at_ != ',') return false;
            ++at_;
        }
    }

    // Items gather in a buffer of their depth and move into an array of their exact count: a
    // growing array would allocate again and again for the many [x, y, z] of a scene.
    bool array(Json& out, int depth) {
        if (depth >= kMaxNesting) return false;
        ++at_;
        skipSpace();
        if (at_ != end_ && *at_ == ']') {
            ++at_;
            out = Json::array();
            return true;
        }
        std::vector<Json>& items = items_[depth];
        items.clear();
        while (true) {
            skipSpace();
            if (!value(items.emplace_back(), depth)) return false;
            skipSpace();
            if (at_ == end_) return false;
            if (*at_ == ']') {
                ++at_;
                out = Json::array();
                auto& exact = out.get_ref<Json::array_t&>();
                exact.reserve(items.size());
                for (Json& item : items) exact.push_back(std::move(item));
                items.clear();
                return true;
            }
            if (*at_ != ',') return false;
            ++at_;
        }
    }

    static bool continuation(unsigned char c, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return c >= low && c <= high;
    }

    // Well-formed UTF-8 as the full parser accepts it; `at_` is on the lead byte.
    bool utf8() {
        const auto left = end_ - at_;
        const auto* p = reinterpret_cast<const unsigned char*>(at_);
        const unsigned char c = p[0];
        int more = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (left <= more || !continuation(p[1], low, high)) return false;
        for (int i = 2; i <= more; ++i)
            if (!continuation(p[i])) return false;
        at_ += more + 1;
        return true;
    }

    bool string(std::string& out) {
        ++at_;
        while (true) {
            const char* run = at_;
            while (at_ != end_ && static_cast<unsigned char>(*at_) >= 0x20 && *at_ != '"' && *at_ != '\\' &&
                   static_cast<unsigned char>(*at_) < 0x80)
                ++at_;
            out.append(run, at_);
            if (at_ == end_) return false;
            const unsigned char c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                ++at_;
                return out.size() <= kMaxStringBytes;
            }
            if (c >= 0x80) {
                const char* lead = at_;
                if (!utf8()) return false;
                out.append(lead, at_);
                continue;
            }
            if (c != '\\' || end_ - at_ < 2) return false;  // a control character, or the text ends
            char escaped;
            switch (at_[1]) {
                case '"': escaped = '"'; break;
                case '\\': escaped = '\\'; break;
                case '/': escaped = '/'; break;
                case 'b': escaped = '\b'; break;
                case 'f': escaped = '\f'; break;
                case 'n': escaped = '\n'; break;
                case 'r': escaped = '\r'; break;
                case 't': escaped = '\t'; break;
                default: return false;
            }
            out.push_back(escaped);
            at_ += 2;
        }
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // JSON's number grammar; an integer the 64 bits hold, or a finite double in range.
    bool number(Json& out) {
        const char* start = at_;
        const char* p = at_;
        if (p != end_ && *p == '-') ++p;
        if (p == end_ || !digit(*p)) return false;
        if (*p == '0')
            ++p;
        else
            while (p != end_ && digit(*p)) ++p;
        bool integral = true;
        if (p != end_ && *p == '.') {
            integral = false;
            ++p;
            if (p == end_ || !digit(*p)) return false;
            while (p != end_ && digit(*p)) ++p;
        }
        if (p != end_ && (*p == 'e' || *p == 'E')) {
            integral = false;
            ++p;
            if (p != end_ && (*p == '+' || *p == '-')) ++p;
            if (p == end_ || !digit(*p)) return false;
            while (p != end_ && digit(*p)) ++p;
        }
        at_ = p;
        if (integral && *start == '-') {
            Json::number_integer_t v = 0;
            auto [end, ec] = std::from_chars(start, p, v);
            if (ec != std::errc() || end != p) return false;
            out = v;
            return true;
        }
        if (integral) {
            Json::number_unsigned_t v = 0;
            auto [end, ec] = std::from_chars(start, p, v);
            if (ec != std::errc() || end != p) return false;
            out = v;
            return true;
        }
        Json::number_float_t v = 0;
        auto [end, ec] = std::from_chars(start, p, v);
        if (ec != std::errc() || end != p) return false;
        out = v;
        return true;
    }

    const char* at_;
    const char* end_;
    std::vector<std::vector<Json>> items_;  // by depth, all made at once so none moves
};

}  // namespace barrage::scene_internal
