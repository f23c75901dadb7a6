#pragma once

#include "platform/Identity.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace vantrel::settings {

// "SOFTWARE\Kelvara\Vantrel": the application's key below the machine root.
QString applicationKeyRoot();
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

// Every setting the program works from, loaded from the store at start and
// after each OK of the options dialog. Nothing else reads the store.
struct Options {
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
    bool EjectCD = false;
    bool TurnOffComputer = false;
    bool PlaySound = false;
    // Read the disc back after writing it ("Events", "chkVerify"); on until
    // the user clears the burn window's box.
    bool Verify = true;
    QString SoundFile;
    bool NoticeApp = false;
    QString NoticeAppCommand;
    qint16 DefaultMp3Bitrate = 0;
    qint16 DefaultMp3Quality = 0;
    qint16 DefaultMp3MaxVbrBitrate = 0;
    bool DefaultMp3Vbr = false;
    bool DefaultMp3CopyTags = false;
    bool ConvertMp3AsWell = false;
    // Tracks a burn job decodes at once; 0 means one per core. Stored under
    // Formats\MP3 as "ParallelJobs", so a user can lower it.
    int ParallelJobs = 0;
};

// The one record for the whole run.
extern Options ProgramOptions;

// The bitrate list shared by every MP3 bitrate choice, in kbit/s.
const QList<int>& mp3Bitrates();
// The quality list, index 0 ("very high") to 8 ("ground"); the index is
// what the format text and the settings keep.
const QStringList& mp3QualityNames();

// The reading half of the options dialog's GetOptions: fills `options` from
// the store, each value on its own; a value that is missing takes its
// fallback, one that does not convert leaves the field as it was. Creates
// the default temp folder when none is stored.
void loadProgramOptions(Options& options);

// Stores the burn window's "Verify written data" choice and puts it into
// ProgramOptions; false when the store refused it.
bool storeVerifyChoice(bool verify);

} // namespace vantrel::settings
