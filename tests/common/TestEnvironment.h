#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <ostream>

class QWidget;

namespace vantrel::test {

// Gives a test its own program home and settings store in a fresh temporary
// folder, and puts the previous environment back when it goes.
class ScopedProgramHome {
public:
    ScopedProgramHome();
    ~ScopedProgramHome();
    ScopedProgramHome(const ScopedProgramHome&) = delete;
    ScopedProgramHome& operator=(const ScopedProgramHome&) = delete;

    QString root() const { return m_dir.path(); }
    QString home() const;       // $VANTREL_HOME
    QString configHome() const; // $XDG_CONFIG_HOME
    // A scratch folder for test files, created on demand.
    QString scratch(const QString& name = QStringLiteral("files")) const;

private:
    QTemporaryDir m_dir;
    std::optional<QByteArray> m_oldHome;
    std::optional<QByteArray> m_oldConfig;
};

// Writes bytes to a file, creating its folder; returns the path.
QString writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// Runs a program to completion and returns its exit code (-1 when it could not
// start or timed out); standard output goes into *out when given.
int runProgram(const QString& program, const QStringList& arguments, QByteArray* out = nullptr,
               int timeoutMs = 120000);

// The interpreter that has Debian's Python modules (mutagen).
QString debianPython();

// True where the project's test script runs the tests (VANTREL_TESTS_STRICT
// set): there every test must run, and one that cannot fails.
bool strictTests();

// Runs `answer` on the next modal window as soon as it is up, so a test can
// work a dialog that the code under test opens with exec(). A dialog nobody
// answers within `giveUpMs` is left alone (the test then fails on its own
// timeout rather than here). Message boxes are answered with
// vantrel::platform::ScopedMessageScript instead; no real box ever shows.
void whenModal(std::function<void(QWidget*)> answer, int giveUpMs = 60000);

} // namespace vantrel::test

// For a test that needs something of the machine (user namespaces, a peer
// program): when `available` is false the test ends here, failing with `why`
// under the project's test script (a skipped test would leave CI green) and
// skipped with `why` elsewhere.
#define VANTREL_REQUIRE(available, why)                                                            \
    do {                                                                                           \
        if (!(available)) {                                                                        \
            if (::vantrel::test::strictTests()) {                                                  \
                FAIL() << "cannot run on this machine: " << (why)                                  \
                       << " (VANTREL_TESTS_STRICT is set, so this fails instead of skipping)";     \
            }                                                                                      \
            GTEST_SKIP() << (why);                                                                 \
        }                                                                                          \
    } while (false)

// Lets GoogleTest print QStrings in failure messages and after "<<".
inline std::ostream& operator<<(std::ostream& os, const QString& text) {
    return os << text.toStdString();
}
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
