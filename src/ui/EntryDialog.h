#pragma once

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantrel::tracks {

// Lays out a small dialog that asks for one line of text: an optional prompt,
// the box, then OK and Cancel at the right. OK is the default button, so
// Enter in the box presses it; Cancel rejects. The dialog keeps the size its
// contents need. What OK does is the dialog's own.
void LayOutEntryDialog(QDialog* dialog, QLineEdit* box, QPushButton* ok, QPushButton* cancel,
                       QLabel* prompt = nullptr);

} // namespace vantrel::tracks
