#pragma once
// A store file that could not be opened for a passing reason (the disk was full, another copy of
// the game held it): what could be read holds for the run, and each write first tries to open the
// file again, so a win lands once there is room or the other copy lets go, not never in this run.
#include <memory>
#include <string>

#include "engine/prefs/prefs_store.h"

namespace barrage {

class ReopeningPrefsStore final : public PrefsStore {
public:
    // `why` is the open's failure as the log tells it ("cannot open preference store P: ...").
    ReopeningPrefsStore(std::string path, std::map<std::string, std::int32_t> values, std::string why,
                        PrefsFailure failure);
    ~ReopeningPrefsStore() override;

    std::int32_t getInt(const std::string& key) const override;
    void setInt(const std::string& key, std::int32_t value) override;
    void raiseInt(const std::string& key, std::int32_t value) override;
    void writeAll(const std::vector<PrefsChange>& changes) override;
    void deleteAll() override;
    std::map<std::string, std::int32_t> all() const override;
    bool waitsForTheFile() const override { return !file_; }

private:
    // True once the file is open; otherwise the failure is kept for the write to throw.
    bool reopen();
    [[noreturn]] void refuse(const std::string& what) const;

    std::string path_;
    std::unique_ptr<PrefsStore> file_;
    std::map<std::string, std::int32_t> values_;  // until the file opens
    std::string why_;
    PrefsFailure failure_;
};

}  // namespace barrage
