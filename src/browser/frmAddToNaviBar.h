#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vantrel::browser {

class FavouritesPane;

// The small dialog that adds, edits and removes one favourite of the pane.
// Made for one use; every change rewrites the favourites file and then
// rebuilds or updates the pane it was given.
class frmAddToNaviBar : public QDialog {
    Q_OBJECT
public:
    explicit frmAddToNaviBar(FavouritesPane& pane, QWidget* owner = nullptr);

    bool bEditMode = false;
    QString sSelectedPathName;
    QString sSelectedPathPath;
    int nSelectedLabelIndex = 0;

    void cmdSelectPath_Click();
    void cmdOK_Click();
    void cmdDelete_Click();

    // Runs Remove for the favourite named sSelectedPathName; true when the
    // file was rewritten.
    bool DeleteExist();

    QLineEdit* txtName;
    QPlainTextEdit* txtDir;
    QPushButton* cmdSelectPath;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdDelete;

private:
    void AddFavourite(const QString& name, const QString& location);
    void UpdateFavourite(const QString& name, const QString& location);

    FavouritesPane& m_pane;
    QLabel* lblName;
    QLabel* lblLocation;
};

} // namespace vantrel::browser
