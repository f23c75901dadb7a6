/*
 * Loads and stores the print window's choices through the settings store. read takes the folder
 * from section "PrintToFile" and the four boxes from section "General", addressed as key paths
 * below the current-user root from settingSectionPath. write queues the same five values into a
 * SettingsBatch. load reads with a fresh StoredSettings; save makes both section keys first, then
 * commits the batch in one go.
 */
#include "tools/PrintReportConfig.h"

#include "platform/Identity.h"
#include "settings/StoredSettings.h"
#include "settings/UserSettings.h"

namespace vantrel::tools {

namespace {

const QString kSectionPrint = QStringLiteral("PrintToFile");
const QString kSectionGeneral = QStringLiteral("General");
const QString kFolderValue = QStringLiteral("FileDirectory");
const QString kToHtmlValue = QStringLiteral("chkPrintToHTML");
const QString kToTextFileValue = QStringLiteral("chkPrintToFile");
const QString kOpenInBrowserValue = QStringLiteral("chkOpenResBrowser");
const QString kOpenTextFileValue = QStringLiteral("chkOpenResTextFile");

QString sectionPath(const QString& section) {
    return settings::settingSectionPath(platform::kProductName, section);
}

QString flag(bool on) {
    // Writes the exact strings "1" and "0" that the reading lambda compares against.
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

void PrintReportConfig::read(const settings::StoredSettings& store, const QString& defaultFolder) {
    const QString print = sectionPath(kSectionPrint);
    const QString general = sectionPath(kSectionGeneral);
    const QVariant storedFolder = store.value(settings::RootKey::CurrentUser, print, kFolderValue);
    // Only an invalid QVariant, meaning no stored value, gives defaultFolder; any stored value,
    // even an empty string, is used as is.
    folder = storedFolder.isValid() ? storedFolder.toString() : defaultFolder;
    const auto ticked = [&store, &general](const QString& name, bool byDefault) {
        const QVariant stored = store.value(settings::RootKey::CurrentUser, general, name);
        // Only the exact text "1" counts as ticked; "0", "true" or any other stored text reads as
        // unticked, and only a missing value gives the default.
        return stored.isValid() ? stored.toString() == QLatin1String("1") : byDefault;
    };
    // With nothing stored, the HTML report and opening it in the browser are on, and the text file
    // and opening it are off.
    toHtml = ticked(kToHtmlValue, true);
    toTextFile = ticked(kToTextFileValue, false);
    openInBrowser = ticked(kOpenInBrowserValue, true);
    openTextFile = ticked(kOpenTextFileValue, false);
}

void PrintReportConfig::write(settings::SettingsBatch& batch) const {
    const QString print = sectionPath(kSectionPrint);
    const QString general = sectionPath(kSectionGeneral);
    batch.setText(settings::RootKey::CurrentUser, print, kFolderValue, folder);
    batch.setText(settings::RootKey::CurrentUser, general, kToHtmlValue, flag(toHtml));
    batch.setText(settings::RootKey::CurrentUser, general, kToTextFileValue, flag(toTextFile));
    batch.setText(settings::RootKey::CurrentUser, general, kOpenInBrowserValue,
                  flag(openInBrowser));
    batch.setText(settings::RootKey::CurrentUser, general, kOpenTextFileValue, flag(openTextFile));
}

PrintReportConfig PrintReportConfig::load(const QString& defaultFolder) {
    PrintReportConfig config;
    config.read(settings::StoredSettings(), defaultFolder);
    return config;
}

bool PrintReportConfig::save() const {
    // Unlike the application's key, this area makes its keys on demand.
    if (!settings::ensureSettingSection(platform::kProductName, kSectionPrint) ||
        !settings::ensureSettingSection(platform::kProductName, kSectionGeneral)) {
        return false;
    }
    settings::SettingsBatch batch;
    write(batch);
    // save reports exactly what the batch commit returns.
    return batch.commit();
}

} // namespace vantrel::tools
