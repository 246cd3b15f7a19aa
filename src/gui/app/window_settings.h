// The run's settings: tlw6.ini's (the folders, the word processor, the recent files, the
// hourly rate, ...) and the program's own beside it (page fade, PDF/A, the paper pane, ...).
// Read once at start; every change goes through Change, and what differs from the files is
// written at once, so that a crash loses nothing of it. Another window's recent files, written
// since, are kept after this one's; a file the user removed from the list is not brought back.
#pragma once

#include "config/program_settings.h"
#include "config/settings.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tlw::gui {

class WindowSettings {
public:
    static constexpr size_t kMostRecentFiles = 9;  // the File menu shows the first five

    // The defaults of `folders`, then what the files in `configFolder` hold.
    WindowSettings(const Folders& folders, QString configFolder);

    const Settings& Get() const { return settings_; }
    const ProgramSettings& Program() const { return program_; }

    // Changes the settings; with `write`, the files are written when they differ from them.
    void Change(const std::function<void(Settings&)>& change, bool write = true);
    void ChangeProgram(const std::function<void(ProgramSettings&)>& change, bool write = true);
    // Writes the files when they differ from the settings.
    void WriteChanges();
    // Writes both files now, the recent files merged with those on disk. True when the merge
    // changed this window's recent files.
    bool Write();

    // The recent files: one added at the top (and no longer forgotten), one removed for good.
    void AddRecent(const std::string& entry);
    void ForgetRecent(const std::string& entry);

    QString ConfigFolder() const { return configFolder_; }
    QString IniPath() const;
    QString ProgramSettingsPath() const;

private:
    QString configFolder_;
    Settings settings_;
    ProgramSettings program_;
    std::optional<Settings> written_;  // as last read or written; nullopt: no file yet
    std::string writtenProgram_;
    std::vector<std::string> forgottenRecent_;  // recent files the user removed from the list
    bool writing_ = false;
};

} // namespace tlw::gui
