/*
 * Passes a later start's files to the copy that already runs, over a local socket. The later start
 * frames its request with EncodeHandOver and sends it with HandOverToRunningCopy, which retries
 * the connection and waits for a one-byte answer, all within one deadline. On the other end,
 * RunningCopyServer closes any connection whose peer is another user. It waits until a whole frame
 * has arrived, checks it with decode, answers it and then emits received. The answer is a refusal,
 * with no signal, once setAccepting(false) has been called.
 */
#include "app/RunningCopy.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QIODevice>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <algorithm>

#include <sys/socket.h>
#include <unistd.h>

namespace vantrel::app {

namespace {

constexpr quint32 kMagic = 0x56414E54; // "VANT"
// A request whose version byte differs from this one fails decode and is aborted unanswered.
constexpr quint8 kVersion = 1;
// The one byte the server answers with. Only this value makes HandOverToRunningCopy return true.
constexpr char kConfirmed = 'k';
constexpr char kRefused = 'n';
// Fixed on both ends, so the bytes do not depend on the Qt version's default stream format.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;
// Far more paths than a command line can carry; a longer request is no
// request of ours.
constexpr qint64 kMaxRequestBytes = 64 * 1024 * 1024;
// The 4-byte length that starts every frame.
constexpr int kLengthBytes = sizeof(quint32);

} // namespace

// Builds the payload first so its size is known, then writes the length and the payload after it.
// A 30-byte payload gives a 34-byte frame.
QByteArray EncodeHandOver(const HandOver& request) {
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out << kMagic << kVersion << request.listFiles << request.tracks;
    }
    QByteArray framed;
    QDataStream out(&framed, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << static_cast<quint32>(payload.size());
    framed += payload;
    return framed;
}

namespace {

// Accepts only a payload with the right magic and version, two lists that read without error, and
// no bytes left over. Trailing bytes fail it too.
bool decode(const QByteArray& payload, HandOver* request) {
    QDataStream in(payload);
    in.setVersion(kStreamVersion);
    quint32 magic = 0;
    quint8 version = 0;
    in >> magic >> version;
    if (magic != kMagic || version != kVersion) {
        return false;
    }
    in >> request->listFiles >> request->tracks;
    return in.status() == QDataStream::Ok && in.atEnd();
}

// SO_PEERCRED gives the credentials of the process at the socket's other end. A failed call or a
// short answer counts as another user, so the connection is refused.
bool peerIsThisUser(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                     &size) != 0 ||
        size != sizeof(peer)) {
        return false;
    }
    return peer.uid == ::geteuid();
}

} // namespace

RunningCopyServer::RunningCopyServer(QObject* parent)
    : QObject(parent), m_server(new QLocalServer(this)) {
    // Set before listen, so the socket file is made owner-only.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &RunningCopyServer::onNewConnection);
}

RunningCopyServer::~RunningCopyServer() = default;

bool RunningCopyServer::listen(const QString& socketPath) {
    // Removes a socket file left by an earlier run, so listen does not fail on it.
    QLocalServer::removeServer(socketPath);
    return m_server->listen(socketPath);
}

QString RunningCopyServer::errorString() const {
    return m_server->errorString();
}

void RunningCopyServer::onNewConnection() {
    // Takes every pending connection, since several can wait behind one signal.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsThisUser(*socket)) {
            ++m_refused;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Each readyRead tries again until the frame is complete.
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // Data may already be buffered before readyRead was connected, so one read is tried at
        // once.
        readRequest(socket);
    }
}

void RunningCopyServer::readRequest(QLocalSocket* socket) {
    // Only peeks at the length, so a partial frame stays buffered until more arrives.
    if (socket->bytesAvailable() < kLengthBytes) {
        return;
    }
    quint32 length = 0;
    {
        QDataStream header(socket->peek(kLengthBytes));
        header.setVersion(kStreamVersion);
        header >> length;
    }
    // Over the limit, or undecodable below, the socket is aborted with no answer, and the sender
    // times out.
    if (length > kMaxRequestBytes) {
        socket->abort();
        return;
    }
    // With a length of 30, nothing is read until 34 bytes are buffered.
    if (socket->bytesAvailable() < kLengthBytes + static_cast<qint64>(length)) {
        return;
    }
    socket->skip(kLengthBytes);
    const QByteArray payload = socket->read(length);
    HandOver request;
    if (!decode(payload, &request)) {
        socket->abort();
        return;
    }
    // Answers before emitting, so the later start is not kept waiting while the handler runs.
    socket->write(m_accepting ? &kConfirmed : &kRefused, 1);
    socket->flush();
    socket->disconnectFromServer();
    if (m_accepting) {
        emit received(request);
    }
}

// left() shares one deadline between connecting, writing and reading. With timeoutMs 2000 and 1500
// spent on retries, writing and reading share the last 500 ms, and any stage that runs out returns
// false.
bool HandOverToRunningCopy(const QString& socketPath, const HandOver& request, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    const auto left = [&] {
        return std::max(0, timeoutMs - static_cast<int>(waited.elapsed()));
    };
    QLocalSocket socket;
    // The running copy takes the lock a moment before it listens: a start
    // in between finds no socket yet and tries again until the time is up.
    for (;;) {
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(left())) {
            break;
        }
        socket.abort();
        if (left() == 0) {
            return false;
        }
        // Waits at most 50 ms, and never past the deadline, before the next attempt.
        QThread::msleep(std::min(50, left()));
    }
    socket.write(EncodeHandOver(request));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(left())) {
            return false;
        }
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(left())) {
            return false;
        }
    }
    char answer = 0;
    // A refusal, or no byte at all, gives false.
    return socket.read(&answer, 1) == 1 && answer == kConfirmed;
}

} // namespace vantrel::app
