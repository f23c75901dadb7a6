#pragma once

#include <QString>

namespace vantrel::settings {

class SettingsBatch;
class StoredSettings;

// The file browser's display choices, kept under its own key
// (browserKeyRoot()), subkey "Display": "FastMode" (the listing reads no play
// times) and "FastNav" (the favourites pane shown), each "1" for on and
// anything else, or nothing, for off. Read and written here only.
struct BrowserDisplayConfig {
    bool fastMode = false;
    bool favouritesPane = false;

    void read(const StoredSettings& store);
    void write(SettingsBatch& batch) const;

    // The key the values live in; made on the first start and by load().
    static QString keyPath();
    static const QString& subkey();

    // Makes the key when it is missing, then reads it.
    static BrowserDisplayConfig load();
    // Both values in one store transaction; false when the store refused it.
    bool save() const;
};

} // namespace vantrel::settings
