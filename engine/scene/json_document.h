#pragma once
// Strict JSON parsing for scene data. Only the scene reader includes this: nlohmann is slow to compile.
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/scene_messages.h"
#include "engine/scene/scene_text.h"

namespace barrage::scene_internal {

using Json = nlohmann::json;

struct DocumentFault {
    std::string path;  // JSON pointer; empty when the message names a line and column
    std::string message;
};

// Builds the document as nlohmann's own parser would, and also reports what that parser lets
// pass silently (a repeated key, a huge string) and the JSON path of a number too large for a
// double. Parsing stops only at a syntax error or such a number.
class DocumentBuilder final : public nlohmann::json_sax<Json> {
public:
    Json root;
    std::vector<DocumentFault> faults;

    bool null() override { return place(nullptr) != nullptr; }
    bool boolean(bool v) override { return place(v) != nullptr; }
    bool number_integer(number_integer_t v) override { return place(v) != nullptr; }
    bool number_unsigned(number_unsigned_t v) override { return place(v) != nullptr; }
    bool number_float(number_float_t v, const string_t&) override { return place(v) != nullptr; }
    bool string(string_t& v) override {
        if (v.size() > kMaxStringBytes)
            fault(pathOfNext(), "expected a text of at most " + std::to_string(kMaxStringBytes) +
                                    " bytes, got " + std::to_string(v.size()) + " bytes");
        return place(std::move(v)) != nullptr;
    }
    bool binary(binary_t&) override { return place(nullptr) != nullptr; }  // JSON text has none

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& k) override {
        Frame& top = frames_.back();
        if (k.size() > kMaxStringBytes) {
            fault(pathOf(frames_.size() - 1), "expected keys of at most " + std::to_string(kMaxStringBytes) +
                                                  " bytes, got one of " + std::to_string(k.size()));
            k = clipText(k, 40);
        }
        top.key = k;
        if (top.value->contains(k)) fault(pathOfNext(), "key \"" + clipText(k, 40) + "\" appears twice");
        return true;
    }

    bool parse_error(std::size_t, const std::string& lastToken,
                     const nlohmann::detail::exception& ex) override {
        constexpr int kNumberOverflow = 406;
        if (ex.id == kNumberOverflow) {
            fault(pathOfNext(), "expected a finite number, got " + clipText(lastToken, 40));
            return false;
        }
        // "[json.exception.parse_error.101] parse error at line 1, column 9: syntax error ..."
        std::string message = ex.what();
        constexpr std::string_view kLead = "parse error at ";
        if (auto at = message.find(kLead); at != std::string::npos)
            message.erase(0, at + kLead.size());
        else if (auto close = message.find("] "); close != std::string::npos)
            message.erase(0, close + 2);
        fault({}, makeValidUtf8(message));
        return false;
    }

private:
    struct Frame {
        Json* value;
        std::string key;  // objects: the key of the member being read
    };

    void fault(std::string path, std::string message) {
        faults.push_back({std::move(path), std::move(message)});
    }

    // Path of the container at depth `n` (0 = the root value).
    std::string pathOf(std::size_t n) const {
        std::string path;
        for (std::size_t i = 0; i < n; ++i) {
            const Json& v = *frames_[i].value;
            path += '/';
            path += v.is_array() ? std::to_string(v.size() - 1) : pointerToken(frames_[i].key);
        }
        return path;
    }
    // Path of the value about to be read.
    std::string pathOfNext() const {
        if (frames_.empty()) return {};
        std::string path = pathOf(frames_.size() - 1);
        const Frame& top = frames_.back();
        path += '/';
        path += top.value->is_array() ? std::to_string(top.value->size()) : pointerToken(top.key);
        return path;
    }

    Json* place(Json v) {
        if (frames_.empty()) {
            root = std::move(v);
            return &root;
        }
        Json& parent = *frames_.back().value;
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        Json& slot = parent[frames_.back().key];
        slot = std::move(v);
        return &slot;
    }
    bool open(Json container) {
        Json* at = place(std::move(container));
        frames_.push_back({at, {}});
        return true;
    }
    bool close() {
        frames_.pop_back();
        return true;
    }

    std::vector<Frame> frames_;
};

}  // namespace barrage::scene_internal
