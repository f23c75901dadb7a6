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

// Makes the open-files dialog keep its start folder here, under the
// program's own name, section "path", key "last_path", so it survives
// restarts.
void installOpenFolderMemory();

} // namespace vantrel::settings
