/*
 * Puts window behaviour around the list-file reading and writing: a progress bar while saving, and
 * while opening, questions about missing files and the adding window for the rest. OpenTracksList
 * reads the whole file first and clears the model only once the file is known to be a tracks list.
 * The existing paths then go to a frmStat that lives only inside a block, and after it the track
 * settings file is applied to the same list.
 */
#include "ui/TracksListWindow.h"

#include "platform/FileSystemServices.h"
#include "platform/Identity.h"
#include "platform/MessageBoxes.h"
#include "tracks/TrackSettingsFile.h"
#include "ui/ProgramMessage.h"
#include "ui/frmStat.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace vantrel::tracks {

namespace {

bool askAboutMissing(QWidget* owner, const QString& path) {
    // Only Cancel stops; OK or any other answer reads on.
    return AskProgramMessage(owner,
                             QStringLiteral("The file '") + path + QStringLiteral("' does not exist."),
                             platform::MessageIcon::Information, platform::MessageButtons::OkCancel,
                             platform::kVersionedTitle) != platform::MessageAnswer::Cancel;
}

void refuseAsNoList(QWidget* owner, const QString& path) {
    AskProgramMessage(owner,
                      QStringLiteral("The file '") + path +
                          QStringLiteral("' is not a tracks list. The list was left as it is."),
                      platform::MessageIcon::Warning, platform::MessageButtons::Ok,
                      platform::kVersionedTitle);
}

} // namespace

bool SaveTracksList(TracksModel& tracks, const QString& sPath, QProgressBar* progress) {
    if (!progress) {
        // Without a bar the save runs with an empty SaveProgress.
        return SaveTracksList(tracks, sPath, SaveProgress{});
    }
    return SaveTracksList(tracks, sPath,
                          SaveProgress{[progress](int rows) {
                                           // Range 0 to the row count, so 200 rows fill the bar at
                                           // 200.
                                           progress->setRange(0, rows);
                                           progress->setValue(0);
                                           progress->show();
                                       },
                                       [progress](int written) {
                                           progress->setValue(written);
                                           // The window paints while a long list is saved.
                                           QCoreApplication::processEvents();
                                       },
                                       [progress] {
                                           // Reset and hidden at the end, so the bar is out of
                                           // sight between saves.
                                           progress->setValue(0);
                                           progress->hide();
                                       }});
}

bool OpenTracksList(TracksModel& tracks, const QString& sPath, QWidget* owner) {
    const ListFileContent content = ReadListFile(sPath);
    // An unreadable file returns false with no message and the list untouched.
    if (!content.readable) {
        return false;
    }
    if (!content.isList) {
        refuseAsNoList(owner, sPath);
        return false;
    }
    // Clearing before the loop means that cancelling at the first missing file still leaves an
    // empty list with freshly computed totals.
    tracks.Clear();
    tracks.TotalTracksTimes();
    QStringList kept;
    for (const QString& line : content.lines) {
        // Events run for each line so the window stays responsive while many lines are checked.
        QCoreApplication::processEvents();
        if (platform::FileExists(line)) {
            kept << line;
        } else if (!askAboutMissing(owner, line)) {
            // Files kept before the Cancel are still added.
            break;
        }
    }
    if (kept.isEmpty()) {
        // With nothing to add, no adding window opens and the settings file is not applied, yet
        // the open counts as done.
        return true;
    }
    {
        // The block ends the window's life before the settings are applied: its destructor runs
        // Unload and shuts its engine down.
        frmStat adding(owner);
        adding.AddToDataBurnList(kept, tracks, owner);
    }
    // All lines of the file are passed, not only `kept`, so the settings file is checked against
    // the list as written in the file.
    ApplyTrackSettingsFile(tracks, sPath, content.lines);
    return true;
}

} // namespace vantrel::tracks
