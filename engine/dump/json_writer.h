/*
 * Builds JSON by appending to one string, with each call returning the writer so that calls can be
 * chained. Commas come from two flags and the last character written, not from a stack of open
 * brackets. The caller therefore has to balance begin and end calls and write a key before each
 * value in an object; nothing checks this.
 */
#pragma once
// A minimal JSON writer for state dumps: keys in the order written (callers write them sorted),
// floats in their shortest round-trip form, so equal states give equal bytes.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace barrage {

class JsonWriter {
public:
    JsonWriter& beginObject() { return open('{'); }
    JsonWriter& endObject() { return close('}'); }
    JsonWriter& beginArray() { return open('['); }
    JsonWriter& endArray() { return close(']'); }
    JsonWriter& key(std::string_view k) {
        comma();
        string(k);
        out_ += ':';
        afterKey_ = true;
        return *this;
    }
    JsonWriter& value(std::string_view s) {
        comma();
        string(s);
        return *this;
    }
    // Without this overload a string literal would pick value(bool), since pointer to bool is a
    // built-in conversion and is preferred to making a string_view.
    JsonWriter& value(const char* s) { return value(std::string_view(s)); }
    JsonWriter& value(bool b) {
        comma();
        out_ += b ? "true" : "false";
        return *this;
    }
    JsonWriter& value(std::int64_t i) {
        comma();
        out_ += std::to_string(i);
        return *this;
    }
    // Without it, a plain int would be ambiguous between the other number overloads.
    JsonWriter& value(int i) { return value(std::int64_t(i)); }
    JsonWriter& value(std::uint64_t i) {
        comma();
        out_ += std::to_string(i);
        return *this;
    }
    JsonWriter& value(float f) {
        comma();
        // JSON has no NaN or infinity.
        if (std::isfinite(f))
            out_ += fmt::format("{}", f);
        else
            out_ += "null";
        return *this;
    }
    JsonWriter& null() {
        comma();
        out_ += "null";
        return *this;
    }
    const std::string& str() const { return out_; }

private:
    JsonWriter& open(char c) {
        comma();
        out_ += c;
        first_ = true;
        return *this;
    }
    JsonWriter& close(char c) {
        out_ += c;
        first_ = false;
        return *this;
    }
    // Runs before each key, value and opening bracket. For {"a":1,"b":2}: "a" is first, 1 follows
    // a key, and "b" gets the comma.
    void comma() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        if (!first_ && !out_.empty() && out_.back() != '{' && out_.back() != '[') out_ += ',';
        first_ = false;
    }
    void string(std::string_view s) {
        out_ += '"';
        for (unsigned char c : s) {
            switch (c) {
                case '"': out_ += "\\\""; break;
                case '\\': out_ += "\\\\"; break;
                case '\n': out_ += "\\n"; break;
                case '\r': out_ += "\\r"; break;
                case '\t': out_ += "\\t"; break;
                default:
                    if (c < 0x20)
                        out_ += fmt::format("\\u{:04x}", c);
                    else
                        out_ += char(c);
            }
        }
        out_ += '"';
    }
    std::string out_;
    bool first_ = true;
    bool afterKey_ = false;
};

}  // namespace barrage
