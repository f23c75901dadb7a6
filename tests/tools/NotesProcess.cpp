// Not a test: a process holding the notes window, for the tests that end a
// program from outside. It opens the notes of $VANTREL_HOME, types the lines
// given as arguments (Return between them), prints "typed" on standard
// output and runs until it is ended. "--save-delay MS" sets how long after
// typing the notes are saved on their own.
#include "platform/TerminationSignals.h"
#include "tools/frmNotes.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    vantrel::platform::EndProgramOnTerminationSignals();
    QStringList lines = application.arguments().mid(1);
    int saveDelay = vantrel::tools::frmNotes::kDefaultSaveDelayMs;
    if (lines.size() >= 2 && lines.first() == QLatin1String("--save-delay")) {
        saveDelay = lines.at(1).toInt();
        lines = lines.mid(2);
    }
    vantrel::tools::frmNotes notes;
    notes.SetSaveDelay(saveDelay);
    notes.show();
    auto* box = notes.findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    if (!box) {
        return 2;
    }
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            QTest::keyClick(box, Qt::Key_Return);
        }
        QTest::keyClicks(box, lines.at(i));
    }
    std::printf("typed\n");
    std::fflush(stdout);
    return QApplication::exec();
}
