#pragma once

#include <QString>

namespace vantrel::settings {
class SettingsBatch;
class StoredSettings;
} // namespace vantrel::settings

namespace vantrel::tools {

// The print window's choices, kept in the per-user area of the store under
// the program's name: the report folder in section "PrintToFile" as
// "FileDirectory", and the four boxes in section "General" under their
// control names ("1" ticked, "0" not). A value missing or empty gives the
// default. Read and written here only.
struct PrintReportConfig {
    QString folder; // as stored; the window adds the trailing slash
    bool toHtml = true;
    bool toTextFile = false;
    bool openInBrowser = true;
    bool openTextFile = false;

    // `defaultFolder` when no folder is stored.
    void read(const settings::StoredSettings& store, const QString& defaultFolder);
    void write(settings::SettingsBatch& batch) const;

    static PrintReportConfig load(const QString& defaultFolder);
    // Every value in one store transaction; false when the store refused it.
    bool save() const;
};

} // namespace vantrel::tools
