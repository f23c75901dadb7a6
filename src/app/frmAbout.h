#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace vantrel::app {

class LinkLabel;

// The About box: the application title on a title bar in the program's
// colours, a line about what it does, the inside version and the maker's
// links, each opened by the desktop.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner);

private:
    LinkLabel* addLink(const QString& name, const QString& text, const QString& url);

    QLabel* lblAppName;
    QLabel* lblDesc;
    QLabel* lblVersionInside;
    QPushButton* cmdOK;
};

} // namespace vantrel::app
