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

#include <cstdio>
#include <exception>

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

size_t toFile(char *data, size_t size, size_t count, void *user)
{
    auto *file = static_cast<QFile *>(user);
    const qint64 n = static_cast<qint64>(size * count);
    return file->write(data, n) == n ? size * count : 0;
}

size_t toBuffer(char *data, size_t size, size_t count, void *user)
{
    static_cast<QByteArray *>(user)->append(data, static_cast<qsizetype>(size * count));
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

struct FtpClient::Session {
    CurlHandle curl;
    QByteArray host; // "ftp://host[:port]"
    char errorText[CURL_ERROR_SIZE] = {};
    QPointer<FtpClient> owner;
    qint64 lastReported = -1;
};

namespace {
int progress(void *user, curl_off_t /*dltotal*/, curl_off_t dlnow, curl_off_t, curl_off_t)
{
    auto *s = static_cast<FtpClient::Session *>(user);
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
} // namespace

FtpClient::FtpClient(QObject *parent) : QObject(parent)
{
    initCurlOnce();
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
    emit Error(code, text);
    throw FtpError(code, text);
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
    const QUrl probe(QStringLiteral("ftp://") + RemoteHost + QStringLiteral("/"));
    if (RemoteHost.isEmpty() || !probe.isValid() || probe.host().isEmpty() || !probe.userInfo().isEmpty()
        || probe.path() != QStringLiteral("/"))
        fail(BadSetting, QStringLiteral("The update server \"%1\" is not a host name.").arg(RemoteHost));

    auto session = std::make_unique<Session>();
    session->owner = this;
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
    // Connect and log on only: the log-on folder itself, no transfer.
    curl_easy_setopt(c, CURLOPT_URL, (session->host + '/').constData());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);

    CURLcode rc = CURLE_OK;
    run("ftp logon", [&] { rc = curl_easy_perform(c); });
    if (rc != CURLE_OK) {
        const QString text = QString::fromUtf8(curl_easy_strerror(rc))
            + (session->errorText[0] ? QStringLiteral(": ") + QString::fromUtf8(session->errorText) : QString());
        // The failed session is closed here (QUIT when the connection still stands).
        run("ftp close", [&] { session.reset(); });
        fail(rc, text);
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
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, toFile);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, static_cast<QFile *>(&part));

    emit StartTransfer();
    CURLcode rc = CURLE_OK;
    run("ftp download", [&] { rc = curl_easy_perform(c); });
    const bool flushed = part.flush();
    emit EndTransfer();
    if (rc != CURLE_OK)
        fail(rc, QString::fromUtf8(curl_easy_strerror(rc))
                     + (d->errorText[0] ? QStringLiteral(": ") + QString::fromUtf8(d->errorText) : QString()));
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
    QByteArray listing;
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
    if (rc != CURLE_OK)
        fail(rc, QString::fromUtf8(curl_easy_strerror(rc))
                     + (d->errorText[0] ? QStringLiteral(": ") + QString::fromUtf8(d->errorText) : QString()));
    int matches = 0;
    for (const QByteArray &raw : listing.split('\n')) {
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
