/*
 * Keeps the ini settings and the program settings in memory, along with what was last read or
 * written, so that files are written only when something differs. The constructor reads both files
 * over the folder defaults. Change and ChangeProgram edit the copies in memory; WriteChanges
 * compares them and calls Write. Write merges the recent files with those on disk, leaving out the
 * entries this window forgot, then saves both files.
 */
#include "app/window_settings.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace tlw::gui {

WindowSettings::WindowSettings(const Folders& folders, QString configFolder)
    : configFolder_(std::move(configFolder)), settings_(DefaultSettings(folders)) {
    settings_.wordProgram = "WINWORD.EXE";
    // written_ is set only when the ini exists and reads; otherwise it stays nullopt, and the
    // first WriteChanges writes. If the ini names another word program, written_ keeps that value
    // while settings_ is reset below, so the next WriteChanges sees a difference and writes.
    if (QFile::exists(IniPath()) && ReadINI(IniPath().toStdString(), settings_)) written_ = settings_;
    program_ = ReadProgramSettings(ProgramSettingsPath().toStdString());
    // The program settings are compared through their formatted text.
    writtenProgram_ = FormatProgramSettings(program_);
    // The word processor is always looked for by its full name first.
    settings_.wordProgram = "WINWORD.EXE";
}

QString WindowSettings::IniPath() const { return configFolder_ + "/tlw6.ini"; }

QString WindowSettings::ProgramSettingsPath() const {
    return configFolder_ + "/" +
           QString::fromUtf8(kProgramSettingsFileName.data(), static_cast<int>(kProgramSettingsFileName.size()));
}

void WindowSettings::Change(const std::function<void(Settings&)>& change, bool write) {
    change(settings_);
    if (write) WriteChanges();
}

void WindowSettings::ChangeProgram(const std::function<void(ProgramSettings&)>& change, bool write) {
    change(program_);
    if (write) WriteChanges();
}

void WindowSettings::WriteChanges() {
    // Returns early only when the ini was read or written before and both sets of settings still
    // match it.
    if (written_ && *written_ == settings_ && writtenProgram_ == FormatProgramSettings(program_)) return;
    Write();
}

bool WindowSettings::Write() {
    // A call made while a write is in progress returns false at once, without writing.
    if (writing_) return false;
    writing_ = true;
    QDir().mkpath(configFolder_);
    // Another window may have written its recent files since: they are kept after this one's.
    std::vector<std::string> merged =
        MergeRecentFiles(settings_.recentFiles, RecentFilesOnDisk(IniPath().toStdString()), forgottenRecent_);
    // The merged list is capped at kMostRecentFiles, which is 9.
    if (merged.size() > kMostRecentFiles) merged.resize(kMostRecentFiles);
    const bool recentChanged = merged != settings_.recentFiles;
    if (recentChanged) settings_.recentFiles = std::move(merged);
    WriteINI(IniPath().toStdString(), settings_);
    written_ = settings_;
    std::string error;
    WriteProgramSettings(ProgramSettingsPath().toStdString(), program_, &error);
    writtenProgram_ = FormatProgramSettings(program_);
    writing_ = false;
    return recentChanged;
}

void WindowSettings::AddRecent(const std::string& entry) {
    // Adding an entry takes it off the forgotten list, so later merges keep it. With nine entries
    // already, the newest goes on top and the last one is dropped.
    forgottenRecent_.erase(std::remove(forgottenRecent_.begin(), forgottenRecent_.end(), entry), forgottenRecent_.end());
    settings_.recentFiles.insert(settings_.recentFiles.begin(), entry);
    if (settings_.recentFiles.size() > kMostRecentFiles) settings_.recentFiles.resize(kMostRecentFiles);
}

void WindowSettings::ForgetRecent(const std::string& entry) {
    auto& list = settings_.recentFiles;
    list.erase(std::remove(list.begin(), list.end(), entry), list.end());
    forgottenRecent_.push_back(entry);  // not brought back from another window's list
}

} // namespace tlw::gui
