#include "settings/ProgramOptions.h"

#include "platform/ProgramHome.h"
#include "settings/DiscProfiles.h"
#include "settings/RegistryRoutines.h"
#include "settings/TempFolder.h"

#include <QDir>

#include <algorithm>
#include <optional>

namespace vantrel::settings {

Options ProgramOptions;

QString applicationKeyRoot() {
    return QStringLiteral("SOFTWARE\\") + platform::kMakerName + QLatin1Char('\\') +
           platform::kProductName;
}

QString browserKeyRoot() {
    return QStringLiteral("SOFTWARE\\") + platform::kMakerName + QStringLiteral("\\FilesDir");
}

void ensureApplicationKeys() {
    RegistryRoutines app;
    app.KeyRoot = applicationKeyRoot();
    app.Subkey = QStringLiteral("General");
    const bool newInstall = !app.KeyExists();
    for (const QString& subkey :
         {QStringLiteral("General"), QStringLiteral("Events"), QStringLiteral("Formats\\MP3")}) {
        app.Subkey = subkey;
        if (!app.KeyExists()) {
            app.CreateKey();
        }
    }
    // The installer's initial values: readable title bars and visible
    // progress bars (a missing colour reads as black), and the bitrates a new
    // track's format starts from. A value already stored is the user's.
    const auto initial = [&app](const QString& subkey, const QString& name, const QString& value) {
        app.Subkey = subkey;
        if (!app.GetRegistryValue(name).isValid()) {
            app.SetRegistryValue(name, value, 1);
        }
    };
    initial(QStringLiteral("General"), QStringLiteral("picColor"),
            QString::number(kInitialAppColor));
    initial(QStringLiteral("General"), QStringLiteral("picTextColor"),
            QString::number(kInitialFontColor));
    initial(QStringLiteral("Formats\\MP3"), QStringLiteral("cboMP3Bit"), QStringLiteral("128"));
    initial(QStringLiteral("Formats\\MP3"), QStringLiteral("cboMP3VBRBit"), QStringLiteral("320"));
    initial(QStringLiteral("Formats\\MP3"), QStringLiteral("cboQualityMP3"), QStringLiteral("2"));

    // Discs for car and home players unless the user had the program
    // before profiles existed.
    if (newInstall) {
        storeInitialDiscProfile();
    }

    RegistryRoutines browser;
    browser.KeyRoot = browserKeyRoot();
    browser.Subkey = QStringLiteral("Display");
    if (!browser.KeyExists()) {
        browser.CreateKey();
    }
}

const QList<int>& mp3Bitrates() {
    static const QList<int> rates{32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    return rates;
}

const QStringList& mp3QualityNames() {
    static const QStringList names{QStringLiteral("very high"),  QStringLiteral("pretty high"),
                                   QStringLiteral("high"),       QStringLiteral("almost high"),
                                   QStringLiteral("middle"),     QStringLiteral("less then middle"),
                                   QStringLiteral("almost low"), QStringLiteral("pretty low"),
                                   QStringLiteral("ground")};
    return names;
}

namespace {

// The stored text of a value, or nothing when it is missing.
std::optional<QString> storedText(const RegistryRoutines& key, const QString& name) {
    const QVariant value = key.GetRegistryValue(name);
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.toString();
}

// A whole number as the stored text spells it; a missing value reads as 0,
// text that is no number as nothing.
std::optional<qint64> storedNumber(const RegistryRoutines& key, const QString& name) {
    const auto text = storedText(key, name);
    if (!text || text->trimmed().isEmpty()) {
        return 0;
    }
    bool ok = false;
    const qint64 n = text->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

void readFlag(const RegistryRoutines& key, const QString& name, bool& field) {
    if (const auto n = storedNumber(key, name)) {
        field = *n != 0;
    }
}

void readColour(const RegistryRoutines& key, const QString& name, quint32& field) {
    if (const auto n = storedNumber(key, name)) {
        field = static_cast<quint32>(*n);
    }
}

// A flag that is on unless a value says otherwise.
void readFlagOnWhenMissing(const RegistryRoutines& key, const QString& name, bool& field) {
    if (!storedText(key, name)) {
        field = true;
        return;
    }
    readFlag(key, name, field);
}

// A bitrate enters only when the stored text is one of the list's entries.
void readBitrate(const RegistryRoutines& key, const QString& name, qint16& field) {
    const auto text = storedText(key, name);
    if (!text) {
        return;
    }
    bool ok = false;
    const int rate = text->toInt(&ok);
    if (ok && mp3Bitrates().contains(rate) && QString::number(rate) == *text) {
        field = static_cast<qint16>(rate);
    }
}

} // namespace

void loadProgramOptions(Options& options) {
    RegistryRoutines key;
    key.KeyRoot = applicationKeyRoot();

    key.Subkey = QStringLiteral("General");
    readFlag(key, QStringLiteral("chkUseProgramBrowser"), options.UseProgramBrowser);
    readFlag(key, QStringLiteral("chkCloseAddWindowAfterAddingFiles"),
             options.CloseAddWindowAfterAddingFiles);
    readFlag(key, QStringLiteral("chkTransparentOnOnTop"), options.TransparentOnOnTop);
    readFlag(key, QStringLiteral("chkDisplayPlayer"), options.ShowPlayer);
    readFlag(key, QStringLiteral("chkDisplayGridHotTrack"), options.ShowGridHotTrack);
    readFlag(key, QStringLiteral("chkDisplayTitle"), options.ShowTitleBar);
    readFlag(key, QStringLiteral("chkDisplayGridLine"), options.ShowGridLines);
    readColour(key, QStringLiteral("picColor"), options.AppColor);
    readColour(key, QStringLiteral("picTextColor"), options.FontColor);

    const QString tempDir = storedText(key, QStringLiteral("txtTempDIr")).value_or(QString());
    if (tempDir.isEmpty()) {
        const QString fallback = defaultTempFolder();
        QDir().mkpath(fallback);
        options.TempDir = fallback;
    } else {
        // A stored folder that no longer exists is used as it stands.
        options.TempDir = tempDir;
    }

    readFlag(key, QStringLiteral("chkAutoSaveTraksList"), options.AutoSaveTracksList);
    readFlag(key, QStringLiteral("chkEraseTmpOnOpen"), options.EraseTmpOnOpen);
    readFlag(key, QStringLiteral("chkEraseTmpOnExit"), options.EraseTmpOnExit);

    key.Subkey = QStringLiteral("Events");
    readFlag(key, QStringLiteral("chkOpenDestFolder"), options.EjectCD);
    readFlag(key, QStringLiteral("chkTurnOffComputer"), options.TurnOffComputer);
    readFlag(key, QStringLiteral("chkPlaySound"), options.PlaySound);
    readFlagOnWhenMissing(key, QStringLiteral("chkVerify"), options.Verify);
    const QString sound = storedText(key, QStringLiteral("txtPlayAtEnd")).value_or(QString());
    const bool noFileName = sound.isEmpty() || sound.endsWith(QLatin1Char('/'));
    options.SoundFile =
        noFileName ? platform::programFile(QStringLiteral("sound/notify.wav")) : sound;
    readFlag(key, QStringLiteral("chkNoticeApp"), options.NoticeApp);
    options.NoticeAppCommand = storedText(key, QStringLiteral("txtAppNotice")).value_or(QString());

    key.Subkey = QStringLiteral("Formats\\MP3");
    readBitrate(key, QStringLiteral("cboMP3Bit"), options.DefaultMp3Bitrate);
    if (const auto quality = storedNumber(key, QStringLiteral("cboQualityMP3"))) {
        if (*quality >= 0 && *quality <= 8) {
            options.DefaultMp3Quality = static_cast<qint16>(*quality);
        }
    }
    readBitrate(key, QStringLiteral("cboMP3VBRBit"), options.DefaultMp3MaxVbrBitrate);
    readFlag(key, QStringLiteral("chkMP3VBR"), options.DefaultMp3Vbr);
    readFlag(key, QStringLiteral("chkCopyTagsSourceMP3"), options.DefaultMp3CopyTags);
    readFlag(key, QStringLiteral("chkConvertMP3AsWell"), options.ConvertMp3AsWell);
    if (const auto jobs = storedNumber(key, QStringLiteral("ParallelJobs"))) {
        // Below 0 reads as "one per core"; the burn job caps what is above.
        options.ParallelJobs = static_cast<int>(std::clamp<qint64>(*jobs, 0, 1 << 16));
    }
}

bool storeVerifyChoice(bool verify) {
    ProgramOptions.Verify = verify;
    RegistryRoutines key;
    key.KeyRoot = applicationKeyRoot();
    key.Subkey = QStringLiteral("Events");
    if (!key.KeyExists()) {
        key.CreateKey();
    }
    constexpr qint32 kRegSz = 1;
    return key.SetRegistryValue(QStringLiteral("chkVerify"),
                                verify ? QStringLiteral("1") : QStringLiteral("0"), kRegSz);
}

} // namespace vantrel::settings
