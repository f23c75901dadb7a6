#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vantrel::trackprops {

// Renames the source file a properties window shows. The typed name is a
// name in the same folder; the rename never replaces another file. On
// success the new path goes into the properties window's source box; on
// failure a message names the system's reason, the dialog stays open and
// nothing changes on disk.
class frmFileRenameTaskProp : public QDialog {
    Q_OBJECT
public:
    frmFileRenameTaskProp(QPlainTextEdit* TextBoxFileName, QWidget* owner = nullptr);

    QLineEdit* FileNameBox() const { return txtFileName; }

    // OK: renames and closes; false (dialog kept open) on failure.
    bool cmdOK_Click();

    // Puts the file-name part of the source box into the name box and shows
    // the dialog modally.
    static void Run(QPlainTextEdit* TextBoxFileName, QWidget* owner);

private:
    QPlainTextEdit* m_source;
    QLineEdit* txtFileName;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
};

} // namespace vantrel::trackprops
