#pragma once

#include <QWidget>

class QPlainTextEdit;
class QTimer;

namespace vantrel::tools {

// The notes window: one free text kept in the "Notes" file of the program
// home. Each opening reads the file again; closing writes it. Besides that
// the text is saved shortly after typing stops and whenever the program is
// about to end (the event loop quitting, the desktop session asking to save),
// so a crash or a power-off loses at most the last couple of seconds. Closing
// with typed text that cannot be saved asks first, and No keeps the window.
//
// A window of its own (no parent), not modal: it may outlive the main window,
// and the program runs until it is closed as well. Whoever shows it for a
// user sets Qt::WA_DeleteOnClose.
class frmNotes : public QWidget {
    Q_OBJECT
public:
    explicit frmNotes(QWidget* parent = nullptr);
    ~frmNotes() override;

    // How long after the last change the text is saved.
    static constexpr int kDefaultSaveDelayMs = 2000;
    void SetSaveDelay(int milliseconds);

    // Writes the box into the notes file now; false when that failed (the
    // old file is then still whole). A file that was there but could not be
    // read when the window opened is never written over.
    bool SaveNotes();
    // The question asked when the window closes with text the file could
    // not take; `reason` says why the save failed.
    static QString UnsavedCloseText(const QString& path, const QString& reason);
    // True while the box holds changes the file does not.
    bool HasUnsavedChanges() const { return m_unsaved; }

signals:
    // After every write of the file, with its outcome.
    void notesSaved(bool ok);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SaveIfChanged();

    QPlainTextEdit* Text1;
    QTimer* m_saveTimer;
    QString m_path;
    QString m_saveError; // why the last save failed
    bool m_unsaved = false;
    bool m_keepFile = false; // the notes file is there but could not be read
    bool m_placed = false;
};

} // namespace vantrel::tools
