/*
 * Builds the modal About dialog. It has a title bar in the program's colours, a description, the
 * inside version and a column of link labels, with OK at the bottom. Each link shows its address
 * as a tooltip and hands it to platform::shellOpen when clicked. A fixed-size layout makes the
 * dialog exactly as large as its contents.
 */
#include "app/frmAbout.h"

#include "app/LinkLabel.h"
#include "platform/Identity.h"
#include "platform/ShellOpen.h"
#include "ui/ProgramColours.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel::app {

frmAbout::frmAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint),
      lblAppName(new QLabel(platform::kProductTitle, this)),
      lblDesc(new QLabel(
          QStringLiteral("Create MP3 CDs with 200 + of audio tracks, from many types of audio "
                         "files!"),
          this)),
      lblVersionInside(new QLabel(
          QStringLiteral("Inside version:") + QLatin1Char(' ') + platform::kFullVersion, this)),
      cmdOK(new QPushButton(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(platform::kProductTitle);
    setModal(true);

    auto* picTitle = new QWidget(this);
    picTitle->setObjectName(QStringLiteral("picTitle"));
    lblAppName->setObjectName(QStringLiteral("lblAppName"));
    // The title bar's label is scaled by 1.6 here, against 1.1 in the main window's title bar.
    tracks::SetUpTitleBar(picTitle, lblAppName, 1.6);
    tracks::PaintProgramColours({picTitle, {lblAppName}, nullptr, {}});
    auto* titleLayout = new QHBoxLayout(picTitle);
    titleLayout->setContentsMargins(12, 8, 12, 8);
    titleLayout->addWidget(lblAppName);

    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    // Word wrap with a minimum width lets the text wrap, instead of widening the fixed-size dialog
    // to the length of one line.
    lblDesc->setWordWrap(true);
    lblDesc->setMinimumWidth(360);
    lblVersionInside->setObjectName(QStringLiteral("lblVersionInside"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // OK is the default button, so Enter closes the dialog.
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 12);
    body->addWidget(lblDesc);
    body->addWidget(lblVersionInside);
    body->addSpacing(6);
    body->addWidget(addLink(QStringLiteral("lblHomePage"),
                            platform::kProductTitle + QStringLiteral(" - Home Page"),
                            platform::kProductPageUrl));
    body->addWidget(addLink(QStringLiteral("lblSite"),
                            platform::kMakerName + QStringLiteral(" - Home Page"),
                            platform::kHomePageUrl));
    body->addWidget(
        addLink(QStringLiteral("lblSupport"), QStringLiteral("Support"), platform::kSupportUrl));
    body->addWidget(addLink(QStringLiteral("lblProducts"), QStringLiteral("More Products..."),
                            platform::kHomePageUrl + QStringLiteral("/products.html")));
    // The object name "Label1" stays as it is and is only a name: the text and address come from
    // the arguments.
    body->addWidget(addLink(QStringLiteral("Label1"), QStringLiteral("Developer Tools"),
                            platform::kHomePageUrl + QStringLiteral("/developers")));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    body->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(picTitle);
    layout->addLayout(body);
    // SetFixedSize pins the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Every link is a child of the dialog and is placed by the caller. The lambda captures its own
// copy of url, so each link opens its own address.
LinkLabel* frmAbout::addLink(const QString& name, const QString& text, const QString& url) {
    auto* link = new LinkLabel(text, this);
    link->setObjectName(name);
    link->setToolTip(url);
    connect(link, &LinkLabel::clicked, this, [url] { platform::shellOpen(url); });
    return link;
}

} // namespace vantrel::app
