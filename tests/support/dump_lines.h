#pragma once
// Reading the state dumps a run writes: one JSON object a line.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace barrage::test {

inline std::vector<nlohmann::json> dumpsOf(const std::string& text) {
    std::vector<nlohmann::json> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

// The last dump of a run's dump text (empty lines skipped).
inline nlohmann::json lastDump(const std::string& text) {
    std::istringstream lines(text);
    std::string line, last;
    while (std::getline(lines, line))
        if (!line.empty()) last = line;
    return nlohmann::json::parse(last);
}

// The dumped object at `path`, or null when the dump has none.
inline const nlohmann::json* objectAt(const nlohmann::json& dump, const std::string& path) {
    for (const auto& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

// The dumped object at `path`, which the dump must hold: without it the test fails (and this gives null).
inline const nlohmann::json* expectObject(const nlohmann::json& dump, const std::string& path) {
    const nlohmann::json* o = objectAt(dump, path);
    if (!o) ADD_FAILURE() << "no object " << path << " in the dump";
    return o;
}

}  // namespace barrage::test
