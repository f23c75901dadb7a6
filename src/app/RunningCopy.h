#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace vantrel::app {

// What a later start hands to the running copy: the files it was given
// (absolute paths), or nothing, which only brings the window to the front.
struct HandOver {
    QStringList listFiles;
    QStringList tracks;

    friend bool operator==(const HandOver&, const HandOver&) = default;
};

// The running copy's end of the hand-over: a local socket in the folder of
// the one-copy lock (platform::SingleInstance), which only this user can
// enter. The socket file itself is owner-only, and every connection's peer
// is checked (SO_PEERCRED): one of another user is closed unread, so no
// other user can make the program open a file, even where the folder's
// permissions would let them in. Lives on the GUI thread; `received` comes
// there once a request has been read whole and answered.
class RunningCopyServer : public QObject {
    Q_OBJECT
public:
    explicit RunningCopyServer(QObject* parent = nullptr);
    ~RunningCopyServer() override;

    // Listens on `socketPath`. A socket file already there is that of a copy
    // which ended without removing it (the caller holds the lock), so it is
    // replaced. False, with errorString(), when it cannot listen.
    bool listen(const QString& socketPath);
    QString errorString() const;
    // While not accepting (the program is ending), a request is read and
    // answered with a refusal, so a later start says the program runs
    // instead of waiting for an answer.
    void setAccepting(bool accepting) { m_accepting = accepting; }
    // Connections refused because their peer was another user.
    int refusedPeers() const { return m_refused; }

signals:
    void received(const vantrel::app::HandOver& request);

private:
    void onNewConnection();
    void readRequest(QLocalSocket* socket);

    QLocalServer* m_server;
    int m_refused = 0;
    bool m_accepting = true;
};

// A request as it goes over the socket: its length (4 bytes, big-endian),
// then the magic "VANT", a version byte and the two path lists in
// QDataStream's Qt 6.4 format. The running copy answers one byte once it
// has read it.
QByteArray EncodeHandOver(const HandOver& request);

// A later start's end: hands `request` to the copy listening on
// `socketPath` and waits up to `timeoutMs` for it to confirm. False when no
// copy answers (none listens there yet, or it is stuck) or it refuses.
bool HandOverToRunningCopy(const QString& socketPath, const HandOver& request, int timeoutMs);

} // namespace vantrel::app
