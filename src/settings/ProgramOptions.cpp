/*
 * Holds the run's one settings record, every key name, and the code that ties each config group to
 * its key. GroupReader takes values from one StoredSettings snapshot. GroupWriter puts them into a
 * SettingsBatch, which saveProgramOptions commits as one transaction. ensureApplicationKeys builds
 * the key tree and the installer's values on first start. storeVerifyChoice writes its single
 * value straight through RegistryRoutines, outside any batch.
 */
#include "settings/ProgramOptions.h"

#include "platform/ProgramHome.h"
#include "settings/BrowserDisplayConfig.h"
#include "settings/DiscProfiles.h"
#include "settings/RegistryRoutines.h"
#include "settings/StoredSettings.h"
#include "settings/TempFolder.h"

#include <QDir>

#include <algorithm>
#include <optional>

namespace vantrel::settings {

// storeVerifyChoice also writes into this record directly, besides loadProgramOptions filling it.
Options ProgramOptions;

namespace {

// Every key of the application's groups, once. Their spelling (typos
// included) is what stores written by every earlier version hold.
const QString kGeneral = QStringLiteral("General");
const QString kEvents = QStringLiteral("Events");
const QString kMp3 = QStringLiteral("Formats\\MP3");

const QString kUseProgramBrowser = QStringLiteral("chkUseProgramBrowser");
const QString kCloseAddWindow = QStringLiteral("chkCloseAddWindowAfterAddingFiles");
const QString kTransparentOnOnTop = QStringLiteral("chkTransparentOnOnTop");
const QString kDisplayPlayer = QStringLiteral("chkDisplayPlayer");
const QString kDisplayGridHotTrack = QStringLiteral("chkDisplayGridHotTrack");
const QString kDisplayTitle = QStringLiteral("chkDisplayTitle");
const QString kDisplayGridLine = QStringLiteral("chkDisplayGridLine");
const QString kAppColor = QStringLiteral("picColor");
const QString kFontColor = QStringLiteral("picTextColor");
const QString kTempDir = QStringLiteral("txtTempDIr");
const QString kAutoSaveTracksList = QStringLiteral("chkAutoSaveTraksList");
const QString kEraseTmpOnOpen = QStringLiteral("chkEraseTmpOnOpen");
const QString kEraseTmpOnExit = QStringLiteral("chkEraseTmpOnExit");

const QString kEjectCD = QStringLiteral("chkOpenDestFolder"); // the box that ejects the disc
const QString kTurnOffComputer = QStringLiteral("chkTurnOffComputer");
const QString kPlaySound = QStringLiteral("chkPlaySound");
const QString kVerify = QStringLiteral("chkVerify");
const QString kSoundFile = QStringLiteral("txtPlayAtEnd");
const QString kNoticeApp = QStringLiteral("chkNoticeApp");
const QString kNoticeAppCommand = QStringLiteral("txtAppNotice");

const QString kMp3Bitrate = QStringLiteral("cboMP3Bit");
const QString kMp3Quality = QStringLiteral("cboQualityMP3");
const QString kMp3MaxVbrBitrate = QStringLiteral("cboMP3VBRBit");
const QString kMp3Vbr = QStringLiteral("chkMP3VBR");
const QString kMp3CopyTags = QStringLiteral("chkCopyTagsSourceMP3");
const QString kConvertMp3AsWell = QStringLiteral("chkConvertMP3AsWell");
const QString kParallelJobs = QStringLiteral("ParallelJobs");

// The installer's bitrates and quality for a new track's format.
const QString kInitialMp3Bitrate = QStringLiteral("128");
const QString kInitialMp3MaxVbrBitrate = QStringLiteral("320");
const QString kInitialMp3Quality = QStringLiteral("2");

} // namespace

// Carries no root name; RegistryRoutines and GroupReader add the machine root separately.
QString applicationKeyRoot() {
    return QStringLiteral("SOFTWARE\\") + platform::kMakerName + QLatin1Char('\\') +
           platform::kProductName;
}

// Only aims at KeyRoot\subkey and creates nothing. Callers test KeyExists and call CreateKey
// before writing, since SetRegistryValue returns false on a missing key.
RegistryRoutines applicationKey(const QString& subkey) {
    RegistryRoutines key;
    key.KeyRoot = applicationKeyRoot();
    key.Subkey = subkey;
    return key;
}

// Sits beside the product's key under the maker's name, not below the product.
QString browserKeyRoot() {
    return QStringLiteral("SOFTWARE\\") + platform::kMakerName + QStringLiteral("\\FilesDir");
}

// New install is judged only by "General" being absent, and before the loop. Taken after the loop,
// "General" would always exist, so the initial disc profile would never be stored.
void ensureApplicationKeys() {
    RegistryRoutines app;
    app.KeyRoot = applicationKeyRoot();
    app.Subkey = kGeneral;
    const bool newInstall = !app.KeyExists();
    // Reuses the same object, changing only Subkey for each group.
    for (const QString& subkey : {kGeneral, kEvents, kMp3}) {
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
            // Type 1 takes SetRegistryValue's text branch: UTF-8 with a closing NUL.
            app.SetRegistryValue(name, value, 1);
        }
    };
    // Stored as decimal text: 0x00800000 becomes "8388608" and 0x00FFFFFF becomes "16777215",
    // which colour() reads back through number().
    initial(kGeneral, kAppColor, QString::number(kInitialAppColor));
    initial(kGeneral, kFontColor, QString::number(kInitialFontColor));
    initial(kMp3, kMp3Bitrate, kInitialMp3Bitrate);
    initial(kMp3, kMp3MaxVbrBitrate, kInitialMp3MaxVbrBitrate);
    initial(kMp3, kMp3Quality, kInitialMp3Quality);

    // Discs for car and home players unless the user had the program
    // before profiles existed.
    if (newInstall) {
        storeInitialDiscProfile();
    }

    // The browser's Display key is checked on every start, including upgrades where the
    // application keys already existed.
    RegistryRoutines browser;
    browser.KeyRoot = browserKeyRoot();
    browser.Subkey = BrowserDisplayConfig::subkey();
    if (!browser.KeyExists()) {
        browser.CreateKey();
    }
}

// Built once on first call. It holds the same fourteen rates as FitFloorConfig's own list, which
// is kept separately.
const QList<int>& mp3Bitrates() {
    static const QList<int> rates{32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    return rates;
}

// Settings keep the position, not the text. Reordering or inserting here changes what every stored
// quality means.
const QStringList& mp3QualityNames() {
    static const QStringList names{QStringLiteral("very high"),  QStringLiteral("pretty high"),
                                   QStringLiteral("high"),       QStringLiteral("almost high"),
                                   QStringLiteral("middle"),     QStringLiteral("less then middle"),
                                   QStringLiteral("almost low"), QStringLiteral("pretty low"),
                                   QStringLiteral("ground")};
    return names;
}

namespace {

// One key group of the application's key, read from one snapshot of the store.
class GroupReader {
public:
    // m_key is the path below the root, e.g. applicationKeyRoot() + "\General"; the root goes
    // separately to StoredSettings as LocalMachine.
    GroupReader(const StoredSettings& store, const QString& group)
        : m_store(store), m_key(applicationKeyRoot() + QLatin1Char('\\') + group) {}

    // The stored text of a value, or nothing when it is missing.
    std::optional<QString> text(const QString& name) const {
        return m_store.text(RootKey::LocalMachine, m_key, name);
    }

    // A whole number as the stored text spells it; a missing value reads as
    // 0, text that is no number as nothing.
    std::optional<qint64> number(const QString& name) const {
        // Missing or blank reads as 0. A missing flag therefore turns off, and a missing colour
        // becomes 0, which is black.
        const auto stored = text(name);
        if (!stored || stored->trimmed().isEmpty()) {
            return 0;
        }
        bool ok = false;
        const qint64 n = stored->trimmed().toLongLong(&ok);
        // "12abc" gives nothing, so the callers below leave their field untouched.
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }

    void flag(const QString& name, bool& field) const {
        // Any non-zero number is on: "2" and "-1" both set true, "0" clears, and "yes" changes
        // nothing.
        if (const auto n = number(name)) {
            field = *n != 0;
        }
    }

    // A flag that is on unless a value says otherwise.
    void flagOnWhenMissing(const QString& name, bool& field) const {
        // Only a wholly missing value forces true. A value present but blank goes through number()
        // as 0 and turns the flag off.
        if (!text(name)) {
            field = true;
            return;
        }
        flag(name, field);
    }

    void colour(const QString& name, quint32& field) const {
        if (const auto n = number(name)) {
            // The cast keeps the low 32 bits, so "-1" becomes 0xFFFFFFFF.
            field = static_cast<quint32>(*n);
        }
    }

    // A bitrate enters only when the stored text is one of the list's entries.
    void bitrate(const QString& name, qint16& field) const {
        const auto stored = text(name);
        if (!stored) {
            return;
        }
        bool ok = false;
        const int rate = stored->toInt(&ok);
        // The round trip rejects spellings that toInt accepts: "0128" parses as 128 but "128" !=
        // "0128", so the field stays. The "" that write stores for none fails toInt and also
        // leaves the field as it is.
        if (ok && mp3Bitrates().contains(rate) && QString::number(rate) == *stored) {
            field = static_cast<qint16>(rate);
        }
    }

private:
    const StoredSettings& m_store;
    QString m_key;
};

// One key group of the application's key, written into a batch.
class GroupWriter {
public:
    // Values only go into the batch here; the store sees them when saveProgramOptions commits it.
    GroupWriter(SettingsBatch& batch, const QString& group)
        : m_batch(batch), m_key(applicationKeyRoot() + QLatin1Char('\\') + group) {}

    void text(const QString& name, const QString& value) const {
        m_batch.setText(RootKey::LocalMachine, m_key, name, value);
    }
    // Flags are stored as "1" or "0".
    void flag(const QString& name, bool on) const {
        text(name, on ? QStringLiteral("1") : QStringLiteral("0"));
    }
    void number(const QString& name, qint64 value) const { text(name, QString::number(value)); }
    // A bitrate is stored as its list entry's text; none chosen as "".
    void bitrate(const QString& name, qint16 rate) const {
        // 0 or below stores "", which bitrate() on the read side leaves without effect.
        text(name, rate > 0 ? QString::number(rate) : QString());
    }

private:
    SettingsBatch& m_batch;
    QString m_key;
};

} // namespace

void GeneralConfig::read(const StoredSettings& store) {
    const GroupReader key(store, kGeneral);
    key.flag(kUseProgramBrowser, UseProgramBrowser);
    key.flag(kCloseAddWindow, CloseAddWindowAfterAddingFiles);
    key.flag(kTransparentOnOnTop, TransparentOnOnTop);
    key.flag(kDisplayPlayer, ShowPlayer);
    key.flag(kDisplayGridHotTrack, ShowGridHotTrack);
    key.flag(kDisplayTitle, ShowTitleBar);
    key.flag(kDisplayGridLine, ShowGridLines);
    key.colour(kAppColor, AppColor);
    key.colour(kFontColor, FontColor);
    // A missing value and an empty one are treated alike.
    const QString tempDir = key.text(kTempDir).value_or(QString());
    if (tempDir.isEmpty()) {
        const QString fallback = defaultTempFolder();
        // The default folder is created on every read that falls back to it.
        QDir().mkpath(fallback);
        TempDir = fallback;
    } else {
        // A stored folder that no longer exists is used as it stands.
        TempDir = tempDir;
    }
    key.flag(kAutoSaveTracksList, AutoSaveTracksList);
    key.flag(kEraseTmpOnOpen, EraseTmpOnOpen);
    key.flag(kEraseTmpOnExit, EraseTmpOnExit);
}

// Unlike read, this sets every GeneralConfig field, in the order the store has always been
// written.
void GeneralConfig::write(SettingsBatch& batch) const {
    const GroupWriter key(batch, kGeneral);
    key.flag(kDisplayPlayer, ShowPlayer);
    key.flag(kDisplayGridHotTrack, ShowGridHotTrack);
    key.flag(kDisplayTitle, ShowTitleBar);
    key.flag(kDisplayGridLine, ShowGridLines);
    key.number(kAppColor, AppColor);
    key.number(kFontColor, FontColor);
    key.text(kTempDir, TempDir);
    key.flag(kUseProgramBrowser, UseProgramBrowser);
    key.flag(kCloseAddWindow, CloseAddWindowAfterAddingFiles);
    key.flag(kTransparentOnOnTop, TransparentOnOnTop);
    key.flag(kAutoSaveTracksList, AutoSaveTracksList);
    key.flag(kEraseTmpOnOpen, EraseTmpOnOpen);
    key.flag(kEraseTmpOnExit, EraseTmpOnExit);
}

void EventsConfig::read(const StoredSettings& store) {
    const GroupReader key(store, kEvents);
    key.flag(kEjectCD, EjectCD);
    key.flag(kTurnOffComputer, TurnOffComputer);
    key.flag(kPlaySound, PlaySound);
    key.flagOnWhenMissing(kVerify, Verify);
    const QString sound = key.text(kSoundFile).value_or(QString());
    const bool noFileName = sound.isEmpty() || sound.endsWith(QLatin1Char('/'));
    // A stored path ending in '/' names a folder without a file. It falls back to the program's
    // notify.wav, which the next save then writes back.
    SoundFile = noFileName ? platform::programFile(QStringLiteral("sound/notify.wav")) : sound;
    key.flag(kNoticeApp, NoticeApp);
    NoticeAppCommand = key.text(kNoticeAppCommand).value_or(QString());
}

// Verify is not written here, so an OK of the options dialog cannot overwrite the burn window's
// stored choice.
void EventsConfig::write(SettingsBatch& batch) const {
    const GroupWriter key(batch, kEvents);
    key.flag(kEjectCD, EjectCD);
    key.flag(kTurnOffComputer, TurnOffComputer);
    key.flag(kPlaySound, PlaySound);
    key.text(kSoundFile, SoundFile);
    key.flag(kNoticeApp, NoticeApp);
    key.text(kNoticeAppCommand, NoticeAppCommand);
}

void Mp3Config::read(const StoredSettings& store) {
    const GroupReader key(store, kMp3);
    key.bitrate(kMp3Bitrate, DefaultMp3Bitrate);
    // Missing reads as 0 ("very high"). Only 0 to 8 enter, so 9 or -1 leave the field as it was.
    if (const auto quality = key.number(kMp3Quality)) {
        if (*quality >= 0 && *quality < mp3QualityNames().size()) {
            DefaultMp3Quality = static_cast<qint16>(*quality);
        }
    }
    key.bitrate(kMp3MaxVbrBitrate, DefaultMp3MaxVbrBitrate);
    key.flag(kMp3Vbr, DefaultMp3Vbr);
    key.flag(kMp3CopyTags, DefaultMp3CopyTags);
    key.flag(kConvertMp3AsWell, ConvertMp3AsWell);
    if (const auto jobs = key.number(kParallelJobs)) {
        // Below 0 reads as "one per core"; the burn job caps what is above.
        ParallelJobs = static_cast<int>(std::clamp<qint64>(*jobs, 0, 1 << 16));
    }
}

// ParallelJobs is left out, so a value the user put in the store survives every save.
void Mp3Config::write(SettingsBatch& batch) const {
    const GroupWriter key(batch, kMp3);
    key.bitrate(kMp3Bitrate, DefaultMp3Bitrate);
    key.number(kMp3Quality, DefaultMp3Quality);
    key.bitrate(kMp3MaxVbrBitrate, DefaultMp3MaxVbrBitrate);
    key.flag(kMp3Vbr, DefaultMp3Vbr);
    key.flag(kMp3CopyTags, DefaultMp3CopyTags);
    key.flag(kConvertMp3AsWell, ConvertMp3AsWell);
}

// The order of the groups is the order the store has always been read and
// written in.
void Options::read(const StoredSettings& store) {
    // Each base is named explicitly because Options::read hides the bases' read. An unqualified
    // read(store) here would call itself.
    GeneralConfig::read(store);
    EventsConfig::read(store);
    Mp3Config::read(store);
}

void Options::write(SettingsBatch& batch) const {
    GeneralConfig::write(batch);
    EventsConfig::write(batch);
    Mp3Config::write(batch);
}

void loadProgramOptions(Options& options) {
    // A fresh snapshot of the store for each load. The temporary lives until read returns.
    options.read(StoredSettings());
}

bool saveProgramOptions(const Options& options,
                        const std::function<void(qsizetype valuesSet)>& afterEach) {
    SettingsBatch batch;
    // Nothing touches the store until commit. A write that fails partway leaves the store as it
    // was, per the transaction.
    options.write(batch);
    RegistryStore store;
    return batch.commit(store, afterEach);
}

bool storeVerifyChoice(bool verify) {
    // Set before the store write, so the run keeps the choice even when the store refuses it and
    // false is returned.
    ProgramOptions.Verify = verify;
    const RegistryRoutines key = applicationKey(kEvents);
    // Events may be missing if the keys were never ensured. Creating it here lets the value be
    // stored.
    if (!key.KeyExists()) {
        key.CreateKey();
    }
    return key.SetRegistryValue(kVerify, verify ? QStringLiteral("1") : QStringLiteral("0"),
                                kRegSz);
}

} // namespace vantrel::settings
