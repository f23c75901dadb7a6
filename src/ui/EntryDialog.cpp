/*
 * Arranges the prompt, the entry box and the two buttons of a one-line entry dialog.
 */
#include "ui/EntryDialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel::tracks {

void LayOutEntryDialog(QDialog* dialog, QLineEdit* box, QPushButton* ok, QPushButton* cancel,
                       QLabel* prompt) {
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // Constructing the layout on the dialog installs it there, so this is meant to run once per
    // dialog.
    auto* layout = new QVBoxLayout(dialog);
    if (prompt) {
        layout->addWidget(prompt);
    }
    layout->addWidget(box);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Only Cancel is connected; OK's clicked signal is left for the caller.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

} // namespace vantrel::tracks
