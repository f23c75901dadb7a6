/*
 * Registers two shots of the MP3 tag editor. One is empty; the other is opened on Song.mp3 in the
 * temporary folder, which ffmpeg makes and cMP3ID3v2 then tags.
 */
#include "ScreenshotRegistry.h"

#include "app/frmMain.h"
#include "id3/cMP3ID3v2.h"
#include "tools/g_frmMP3TagsEditor.h"

#include <QDir>
#include <QProcess>

VANTREL_SCREENSHOT(tageditor, "the MP3 tag editor", [](vantrel::app::frmMain& main) {
    auto editor = std::make_unique<vantrel::tools::g_frmMP3TagsEditor>(&main);
    editor->show();
    return std::unique_ptr<QWidget>(std::move(editor));
});

// The editor over a tagged file (made with the ffmpeg program in the
// temporary folder), both versions on.
VANTREL_SCREENSHOT(tageditor_file, "the MP3 tag editor with a tagged file",
                   [](vantrel::app::frmMain& main) {
                       const QString path = QDir::temp().filePath(QStringLiteral("Song.mp3"));
                       // -map_metadata -1 drops ffmpeg's own metadata and -id3v2_version 0 writes
                       // no ID3v2 tag, so the only tags seen are those set below; -y replaces a
                       // Song.mp3 left from before.
                       QProcess::execute(QStringLiteral("ffmpeg"),
                                         {"-y", "-v", "error", "-f", "lavfi", "-i",
                                          "sine=duration=1", "-c:a", "libmp3lame", "-map_metadata",
                                          "-1", "-id3v2_version", "0", path});
                       // Any std::exception from tagging is swallowed, so the editor is still
                       // opened on the file, whether it is untagged or missing.
                       try {
                           vantrel::id3::cMP3ID3v2 tag;
                           tag.setMP3File(path);
                           tag.setArtist(QStringLiteral("The Artist"));
                           tag.setTitle(QStringLiteral("A Song"));
                           tag.setAlbum(QStringLiteral("The Album"));
                           tag.setYear(QStringLiteral("2004"));
                           tag.setTrack(QStringLiteral("3/12"));
                           tag.setGenre(8);
                           tag.setComment(QStringLiteral("Recorded live"));
                           // Update() runs only after every field is set.
                           tag.Update();
                       } catch (const std::exception&) {
                       }
                       auto editor = std::make_unique<vantrel::tools::g_frmMP3TagsEditor>(&main);
                       editor->OpenFile(path);
                       editor->show();
                       return std::unique_ptr<QWidget>(std::move(editor));
                   });
