#pragma once

#include "platform/Identity.h"

#include <QString>
#include <QtGlobal>

namespace vantrel::settings {

// "SOFTWARE\Kelvara\Vantrel": the application's key below the machine root.
QString applicationKeyRoot();
// "SOFTWARE\Kelvara\FilesDir": the file browser's own key.
QString browserKeyRoot();

// Plays the installer's part on the first start: creates the application's
// key tree (General, Events, Formats\MP3, and the browser's Display key)
// without values, so a later OK of the options dialog can save.
void ensureApplicationKeys();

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
    QString SoundFile;
    bool NoticeApp = false;
    QString NoticeAppCommand;
    qint16 DefaultMp3Bitrate = 0;
    qint16 DefaultMp3Quality = 0;
    qint16 DefaultMp3MaxVbrBitrate = 0;
    bool DefaultMp3Vbr = false;
    bool DefaultMp3CopyTags = false;
    bool ConvertMp3AsWell = false;
};

// The one record for the whole run.
extern Options ProgramOptions;

// The bitrate list shared by every MP3 bitrate choice, in kbit/s.
const QList<int>& mp3Bitrates();

// The reading half of the options dialog's GetOptions: fills `options` from
// the store, each value on its own; a value that is missing takes its
// fallback, one that does not convert leaves the field as it was. Creates
// the default temp folder when none is stored.
void loadProgramOptions(Options& options);

} // namespace vantrel::settings
