#include "platform/ftpclient.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>

#include <QElapsedTimer>

#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <set>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct CurlDeleter {
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// libcurl's global state is set up once, before any worker thread uses it.
void initCurlOnce()
{
    static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)done;
}

// The failures the client reports itself, beside libcurl's own codes.
constexpr int NoMatchingEntry = 1001;
constexpr int IncompleteFile = 1002;
constexpr int LocalFileError = 1003;
constexpr int NotLoggedOn = 1004;
constexpr int BadSetting = 1005;
constexpr int TooLarge = 1006;
constexpr int Stopped = 1007;

// A product's folder holds a few files: a listing past this is not one to read.
constexpr qint64 MaxListingSize = 4 * 1024 * 1024;

// How long a QUIT that libcurl left to us may take to be answered.
constexpr int QuitReplyMilliseconds = 1000;

// The local file of a download and the most it may take.
struct FileSink {
    QFile *file = nullptr;
    qint64 limit = -1;
    qint64 written = 0;
    bool overflow = false;
};

size_t toFile(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<FileSink *>(user);
    const qint64 n = static_cast<qint64>(size * count);
    // Cut off as soon as the server sends more than it may: nothing past the bound is kept.
    if (sink->limit >= 0 && sink->written + n > sink->limit) {
        sink->overflow = true;
        return 0;
    }
    if (sink->file->write(data, n) != n)
        return 0;
    sink->written += n;
    return size * count;
}

// A folder listing held in memory, cut off past its bound.
struct BufferSink {
    QByteArray bytes;
    qint64 limit = 0;
    bool overflow = false;
};

size_t toBuffer(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<BufferSink *>(user);
    const qint64 n = static_cast<qint64>(size * count);
    if (sink->bytes.size() + n > sink->limit) {
        sink->overflow = true;
        return 0;
    }
    sink->bytes.append(data, static_cast<qsizetype>(n));
    return size * count;
}

QDateTime listTime(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

int monthNumber(const QString &name)
{
    static const QStringList months = {QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                       QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                       QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                       QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    return int(months.indexOf(name.toLower())) + 1;
}

} // namespace

struct FtpClient::Sockets {
    std::atomic<bool> stopped{false};
    std::mutex lock;
    std::set<curl_socket_t> open;
};

struct FtpClient::Session {
    ~Session() { curl.reset(); } // libcurl still calls the callbacks below while it closes

    CurlHandle curl;
    QByteArray host; // "ftp://host[:port]"
    char errorText[CURL_ERROR_SIZE] = {};
    QPointer<FtpClient> owner;
    qint64 lastReported = -1;
    std::shared_ptr<FtpClient::Sockets> sockets;
    // The control connection: the socket open when the server's greeting came.
    curl_socket_t lastOpened = CURL_SOCKET_BAD;
    curl_socket_t control = CURL_SOCKET_BAD;
    bool quitSent = false;
};

namespace {
int progress(void *user, curl_off_t /*dltotal*/, curl_off_t dlnow, curl_off_t, curl_off_t)
{
    auto *s = static_cast<FtpClient::Session *>(user);
    if (s->sockets->stopped)
        return 1;
    if (dlnow != s->lastReported) {
        s->lastReported = dlnow;
        const qint64 now = dlnow;
        QPointer<FtpClient> owner = s->owner;
        QMetaObject::invokeMethod(owner.data(), [owner, now] {
            if (owner)
                emit owner->Transfer(now);
        }, Qt::QueuedConnection);
    }
    return 0;
}

int socketOpened(void *user, curl_socket_t fd, curlsocktype)
{
    auto *s = static_cast<FtpClient::Session *>(user);
    const std::lock_guard<std::mutex> guard(s->sockets->lock);
    s->sockets->open.insert(fd);
    s->lastOpened = fd;
    return s->sockets->stopped ? CURL_SOCKOPT_ERROR : CURL_SOCKOPT_OK;
}

// The commands libcurl sends and the replies it reads: they tell which socket carries the
// session and whether libcurl said QUIT on it itself.
int watchCommands(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto *s = static_cast<FtpClient::Session *>(user);
    const QByteArray line = QByteArray::fromRawData(data, qsizetype(qMin<size_t>(size, 4)));
    if (type == CURLINFO_HEADER_IN && s->control == CURL_SOCKET_BAD && line.startsWith("220")) {
        s->control = s->lastOpened;
        s->quitSent = false;
    } else if (type == CURLINFO_HEADER_OUT && s->control != CURL_SOCKET_BAD && line.startsWith("QUIT")) {
        s->quitSent = true;
    }
    return 0;
}

// libcurl drops a control connection without QUIT after a refused log-on or a transfer it
// cut off (it takes the connection for unusable then), although the server still listens.
// The server is told here, on the socket libcurl is about to close, and given a moment to
// answer. Nothing is sent when the server has already ended the connection, or when the
// action was stopped (its sockets are shut down already).
void sayQuit(curl_socket_t fd)
{
    pollfd p{fd, POLLIN, 0};
    char byte;
    if (::poll(&p, 1, 0) > 0
        && ((p.revents & (POLLHUP | POLLERR)) != 0 || ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0))
        return;
    static const char quit[] = "QUIT\r\n";
    if (::send(fd, quit, sizeof quit - 1, MSG_NOSIGNAL) != ssize_t(sizeof quit - 1))
        return;
    ::shutdown(fd, SHUT_WR);
    QElapsedTimer clock;
    clock.start();
    char reply[512];
    for (qint64 left = QuitReplyMilliseconds; left > 0; left = QuitReplyMilliseconds - clock.elapsed()) {
        p.revents = 0;
        if (::poll(&p, 1, int(left)) <= 0 || ::recv(fd, reply, sizeof reply, MSG_DONTWAIT) <= 0)
            break;
    }
}

int socketClosing(void *user, curl_socket_t fd)
{
    auto *s = static_cast<FtpClient::Session *>(user);
    if (fd == s->control) {
        if (!s->quitSent && !s->sockets->stopped)
            sayQuit(fd);
        s->control = CURL_SOCKET_BAD;
    }
    const std::lock_guard<std::mutex> guard(s->sockets->lock);
    s->sockets->open.erase(fd);
    return ::close(fd);
}
} // namespace

FtpClient::FtpClient(QObject *parent) : QObject(parent), m_sockets(std::make_shared<Sockets>())
{
    initCurlOnce();
}

void FtpClient::stop()
{
    m_sockets->stopped = true;
    // A blocking wait for a server that does not answer ends at once on a shut down socket.
    const std::lock_guard<std::mutex> guard(m_sockets->lock);
    for (const curl_socket_t fd : m_sockets->open)
        ::shutdown(fd, SHUT_RDWR);
}

void FtpClient::resume()
{
    m_sockets->stopped = false;
}

FtpClient::~FtpClient()
{
    // curl_easy_cleanup sends QUIT on a live connection; a short wait at most.
    d.reset();
}

bool FtpClient::loggedOn() const
{
    return d && d->curl;
}

void FtpClient::fail(int code, const QString &text)
{
    if (m_sockets->stopped)
        throw FtpError(Stopped, QStringLiteral("Stopped."));
    emit Error(code, text);
    throw FtpError(code, text);
}

void FtpClient::failTransfer(int rc, const char *errorText)
{
    fail(rc, QString::fromUtf8(curl_easy_strerror(CURLcode(rc)))
                 + (errorText[0] ? QStringLiteral(": ") + QString::fromUtf8(errorText) : QString()));
}

void FtpClient::run(const char *what, const std::function<void()> &job)
{
    std::exception_ptr error;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            job();
        } catch (...) {
            error = std::current_exception();
        }
    }));
    worker->setObjectName(QString::fromLatin1(what));
    QEventLoop loop;
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    if (!worker->isFinished())
        loop.exec();
    worker->wait();
    if (error)
        std::rethrow_exception(error);
}

QByteArray FtpClient::urlFor(const QString &path, const QString &file) const
{
    QByteArray url = d->host + '/';
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        url += QUrl::toPercentEncoding(part) + '/';
    if (!file.isEmpty())
        url += QUrl::toPercentEncoding(file);
    return url;
}

void FtpClient::logon()
{
    logoff();
    if (m_sockets->stopped)
        fail(Stopped, QString());
    const QUrl probe(QStringLiteral("ftp://") + RemoteHost + QStringLiteral("/"));
    if (RemoteHost.isEmpty() || !probe.isValid() || probe.host().isEmpty() || !probe.userInfo().isEmpty()
        || probe.path() != QStringLiteral("/"))
        fail(BadSetting, QStringLiteral("The update server \"%1\" is not a host name.").arg(RemoteHost));

    auto session = std::make_unique<Session>();
    session->owner = this;
    session->sockets = m_sockets;
    session->curl.reset(curl_easy_init());
    if (!session->curl)
        fail(CURLE_FAILED_INIT, QStringLiteral("The FTP library could not start."));
    session->host = "ftp://" + probe.authority(QUrl::FullyEncoded).toUtf8();

    CURL *c = session->curl.get();
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, session->errorText);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, User.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, Password.toUtf8().constData());
    const long timeout = qMax(1, TimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, timeout);
    curl_easy_setopt(c, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    if (!ProxyAddress.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_PROXY, ProxyAddress.toUtf8().constData());
        // FTP commands pass through the proxy in a tunnel, so listings and modes still work.
        curl_easy_setopt(c, CURLOPT_HTTPPROXYTUNNEL, 1L);
        curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, ProxyUser.toUtf8().constData());
        curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, ProxyPassword.toUtf8().constData());
    }
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, session.get());
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_SOCKOPTFUNCTION, socketOpened);
    curl_easy_setopt(c, CURLOPT_SOCKOPTDATA, session.get());
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, socketClosing);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, session.get());
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, watchCommands);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, session.get());
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    // Connect and log on only: the log-on folder itself, no transfer.
    curl_easy_setopt(c, CURLOPT_URL, (session->host + '/').constData());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);

    CURLcode rc = CURLE_OK;
    run("ftp logon", [&] { rc = curl_easy_perform(c); });
    if (rc != CURLE_OK) {
        const QByteArray errorText(session->errorText);
        // libcurl has closed the connection of a failed log-on already (with QUIT when the
        // server still listened, see sayQuit); the handle goes with it.
        run("ftp close", [&] { session.reset(); });
        failTransfer(rc, errorText.constData());
    }
    d = std::move(session);
}

void FtpClient::logoff()
{
    if (!d)
        return;
    std::unique_ptr<Session> session = std::move(d);
    run("ftp logoff", [&] { session.reset(); });
}

void FtpClient::download()
{
    if (!loggedOn())
        fail(NotLoggedOn, QStringLiteral("Not logged on."));
    const QFileInfo local(LocalFile);
    if (RemoteFile.isEmpty() || LocalFile.isEmpty() || local.isDir())
        fail(BadSetting, QStringLiteral("No file to transfer."));

    QTemporaryFile part(local.absolutePath() + QStringLiteral("/.") + local.fileName() + QStringLiteral(".XXXXXX"));
    if (!part.open())
        fail(LocalFileError, QStringLiteral("Cannot create file %1").arg(LocalFile));

    CURL *c = d->curl.get();
    d->errorText[0] = 0;
    d->lastReported = -1;
    curl_easy_setopt(c, CURLOPT_URL, urlFor(RemotePath, RemoteFile).constData());
    curl_easy_setopt(c, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, Mode == TransferMode::Ascii ? 1L : 0L);
    FileSink sink;
    sink.file = &part;
    sink.limit = ExpectedSize >= 0 ? ExpectedSize : MaximumSize;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, toFile);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    // A size the server tells beforehand that passes the bound ends the transfer before it starts.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(qMax<qint64>(sink.limit, 0)));

    emit StartTransfer();
    CURLcode rc = CURLE_OK;
    run("ftp download", [&] { rc = curl_easy_perform(c); });
    const bool flushed = part.flush();
    emit EndTransfer();
    if (sink.overflow || rc == CURLE_FILESIZE_EXCEEDED)
        fail(TooLarge, QStringLiteral("The file %1 is larger than the %2 bytes expected.").arg(RemoteFile).arg(sink.limit));
    if (rc != CURLE_OK)
        failTransfer(rc, d->errorText);
    if (!flushed)
        fail(LocalFileError, QStringLiteral("Cannot write file %1").arg(LocalFile));
    if (ExpectedSize >= 0 && part.size() != ExpectedSize)
        fail(IncompleteFile, QStringLiteral("The file %1 arrived with %2 of %3 bytes.")
                                 .arg(RemoteFile).arg(part.size()).arg(ExpectedSize));
    part.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    if (::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(LocalFile).constData()) != 0)
        fail(LocalFileError, QStringLiteral("Cannot create file %1").arg(LocalFile));
    part.setAutoRemove(false);
}

void FtpClient::listDirectoryLong()
{
    if (!loggedOn())
        fail(NotLoggedOn, QStringLiteral("Not logged on."));
    CURL *c = d->curl.get();
    d->errorText[0] = 0;
    BufferSink listing;
    listing.limit = MaxListingSize;
    // The whole folder is listed and filtered here, so a name never becomes part of a command.
    curl_easy_setopt(c, CURLOPT_URL, urlFor(RemotePath, QString()).constData());
    curl_easy_setopt(c, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 0L);
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, toBuffer);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &listing);

    CURLcode rc = CURLE_OK;
    run("ftp list", [&] { rc = curl_easy_perform(c); });
    if (listing.overflow)
        fail(TooLarge, QStringLiteral("The listing of the folder of %1 is larger than %2 bytes.").arg(RemoteFile).arg(MaxListingSize));
    if (rc != CURLE_OK)
        failTransfer(rc, d->errorText);
    int matches = 0;
    for (const QByteArray &raw : listing.bytes.split('\n')) {
        Entry e;
        if (!parseListLine(QString::fromUtf8(raw).remove(QLatin1Char('\r')), e) || e.name != RemoteFile)
            continue;
        ++matches;
        emit DirList(e.name, e.time, e.size, e.isDir);
    }
    if (matches == 0)
        fail(NoMatchingEntry, QStringLiteral("%1 was not found on the server.").arg(RemoteFile));
}

bool FtpClient::parseListLine(const QString &line, Entry &entry)
{
    static const QRegularExpression unix(QStringLiteral(
        R"(^([-dlcbps])\S{9}\S*\s+\d+\s+\S+\s+(?:\S+\s+)?(\d+)\s+([A-Za-z]{3})\s+(\d{1,2})\s+(\d{1,2}:\d{2}|\d{4}) (.+)$)"));
    static const QRegularExpression dos(QStringLiteral(
        R"(^(\d{2})-(\d{2})-(\d{2}|\d{4})\s+(\d{1,2}):(\d{2})\s*([AaPp][Mm])\s+(<DIR>|\d+)\s+(.+)$)"));
    if (const auto m = unix.match(line); m.hasMatch()) {
        entry.isDir = m.captured(1) == QLatin1String("d");
        entry.size = m.captured(2).toLongLong();
        QString name = m.captured(6);
        if (m.captured(1) == QLatin1String("l"))
            name = name.section(QStringLiteral(" -> "), 0, 0);
        entry.name = name;
        const int month = monthNumber(m.captured(3));
        const int day = m.captured(4).toInt();
        const QString when = m.captured(5);
        if (when.contains(QLatin1Char(':')))
            entry.time = listTime(QDate::currentDate().year(), month, day, when.section(QLatin1Char(':'), 0, 0).toInt(),
                                  when.section(QLatin1Char(':'), 1).toInt());
        else
            entry.time = listTime(when.toInt(), month, day, 0, 0);
        return !entry.name.isEmpty();
    }
    if (const auto m = dos.match(line); m.hasMatch()) {
        int year = m.captured(3).toInt();
        if (year < 100)
            year += year < 70 ? 2000 : 1900;
        int hour = m.captured(4).toInt() % 12;
        if (m.captured(6).toUpper() == QLatin1String("PM"))
            hour += 12;
        entry.time = listTime(year, m.captured(1).toInt(), m.captured(2).toInt(), hour, m.captured(5).toInt());
        entry.isDir = m.captured(7) == QLatin1String("<DIR>");
        entry.size = entry.isDir ? 0 : m.captured(7).toLongLong();
        entry.name = m.captured(8);
        return true;
    }
    return false;
}
