#pragma once

#include <QString>

// Who the program is: set once and never changed. Every caption and every
// message box title comes from here.
namespace vantrel::platform {

inline const QString kMakerName = QStringLiteral("Kelvara");
inline const QString kProductName = QStringLiteral("Vantrel");
inline const QString kVersion = QStringLiteral("2.0");
inline const QString kFullVersion = QStringLiteral("2.0.0");
// "Vantrel 2.0": the main window caption and every message box title.
inline const QString kProductTitle = kProductName + QLatin1Char(' ') + kVersion;
// "Vantrel - 2.0": the title of the few boxes that show the version apart.
inline const QString kVersionedTitle = kProductName + QStringLiteral(" - ") + kVersion;

// The maker's pages. The domain is a reserved example domain until the
// project has a public site, so a link never leads to someone else's page.
inline const QString kHomePageUrl = QStringLiteral("https://kelvara.example");
inline const QString kProductPageUrl = kHomePageUrl + QStringLiteral("/vantrel");
inline const QString kSupportUrl = kProductPageUrl + QStringLiteral("/support.html");
inline const QString kHelpUrl = kProductPageUrl + QStringLiteral("/help.html");

} // namespace vantrel::platform
