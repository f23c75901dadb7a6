#pragma once

#include "platform/Identity.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace vantrel::settings {

// "SOFTWARE\Kelvara\Vantrel": the application's key below the machine root.
QString applicationKeyRoot();
class RegistryRoutines;
// The application's key `subkey` ("General", "Formats\MP3", "Profiles").
RegistryRoutines applicationKey(const QString& subkey);
// "SOFTWARE\Kelvara\FilesDir": the file browser's own key.
QString browserKeyRoot();

// Plays the installer's part on the first start: creates the application's
// key tree (General, Events, Formats\MP3, and the browser's Display key) so
// a later OK of the options dialog can save, and writes the initial values
// below where none is stored. A value already there is never replaced.
void ensureApplicationKeys();

// The installer's title-bar colours (0x00BBGGRR): dark blue, white text.
inline constexpr quint32 kInitialAppColor = 0x00800000;
inline constexpr quint32 kInitialFontColor = 0x00FFFFFF;

class StoredSettings;
class SettingsBatch;

// The settings, one config type per key group of the store. Each reads and
// writes its own values side by side, and each key name and default is
// written once, in ProgramOptions.cpp. read() takes every value on its own: a
// missing value takes its fallback, one that does not convert leaves the
// field as it was. write() stores what the options dialog edits, as the texts
// the store has always held ("1"/"0", numbers, paths as they stand).

// Key "General".
struct GeneralConfig {
    bool UseProgramBrowser = false;
    bool CloseAddWindowAfterAddingFiles = false;
    bool TransparentOnOnTop = false;
    bool AutoSaveTracksList = false;
    bool EraseTmpOnOpen = false;
    bool EraseTmpOnExit = false;
    bool ShowPlayer = false;
    bool ShowGridLines = false;
    bool ShowGridHotTrack = false;
    bool ShowTitleBar = false;
    quint32 AppColor = 0;  // 0x00BBGGRR
    quint32 FontColor = 0; // 0x00BBGGRR
    QString TempDir;       // ends in "/"

    // Creates the default temp folder when none is stored.
    void read(const StoredSettings& store);
    void write(SettingsBatch& batch) const;
};

// Key "Events".
struct EventsConfig {
    bool EjectCD = false;
    bool TurnOffComputer = false;
    bool PlaySound = false;
    // Read the disc back after writing it; on until the user clears the burn
    // window's box, which stores it (storeVerifyChoice): the options dialog
    // does not edit it.
    bool Verify = true;
    QString SoundFile;
    bool NoticeApp = false;
    QString NoticeAppCommand;

    void read(const StoredSettings& store);
    void write(SettingsBatch& batch) const;
};

// Key "Formats\MP3": the default MP3 format of a new track.
struct Mp3Config {
    qint16 DefaultMp3Bitrate = 0;       // 0: none chosen, stored as ""
    qint16 DefaultMp3Quality = 0;       // index into mp3QualityNames()
    qint16 DefaultMp3MaxVbrBitrate = 0; // 0: none chosen, stored as ""
    bool DefaultMp3Vbr = false;
    bool DefaultMp3CopyTags = false;
    bool ConvertMp3AsWell = false;
    // Tracks a burn job decodes at once; 0 means one per core. A user can
    // lower it in the store; the program never writes it.
    int ParallelJobs = 0;

    void read(const StoredSettings& store);
    void write(SettingsBatch& batch) const;
};

// Every setting the program works from, loaded from the store at start and
// after each OK of the options dialog. Nothing else reads these keys.
struct Options : GeneralConfig, EventsConfig, Mp3Config {
    void read(const StoredSettings& store);
    void write(SettingsBatch& batch) const;
};

// The one record for the whole run.
extern Options ProgramOptions;

// The bitrate list shared by every MP3 bitrate choice, in kbit/s.
const QList<int>& mp3Bitrates();
// The quality list, index 0 ("very high") to 8 ("ground"); the index is
// what the format text and the settings keep.
const QStringList& mp3QualityNames();

// Fills `options` from one read of the store (Options::read).
void loadProgramOptions(Options& options);

// Stores `options` in one store transaction: a crash or a failed write leaves
// the store wholly as it was or wholly new. False when a value could not be
// stored (no key, a store that cannot be read or written). `afterEach` is
// handed to RegistryStore::setValues.
bool saveProgramOptions(const Options& options,
                        const std::function<void(qsizetype valuesSet)>& afterEach = {});

// Stores the burn window's "Verify written data" choice and puts it into
// ProgramOptions; false when the store refused it.
bool storeVerifyChoice(bool verify);

} // namespace vantrel::settings
