#pragma once

#include <QString>

namespace vantrel::settings {

// The per-user settings area: strings addressed by application name, section
// and key, with a default when the key is absent. Kept in the same store
// under HKEY_CURRENT_USER\Software\Kelvara\<application>\<section>.
QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue = {});
bool SaveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& value);

// The same area for the config types: the key path of a section below
// RootKey::CurrentUser, and making that key when it is missing (false when
// the store refused it).
QString settingSectionPath(const QString& application, const QString& section);
bool ensureSettingSection(const QString& application, const QString& section);

// Makes the open-files dialog keep its start folder here, under the
// program's own name, section "path", key "last_path", so it survives
// restarts.
void installOpenFolderMemory();

} // namespace vantrel::settings
