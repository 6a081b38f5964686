#pragma once
// An FTP client over libcurl in the shape of a component: settings as fields, one
// action at a time, each run on a worker thread while the caller's event loop keeps
// the window responsive. Events arrive on the caller's thread. Actions that fail
// report through Error and then throw FtpError.
#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>
#include <stdexcept>

class FtpError : public std::runtime_error {
public:
    FtpError(int code, const QString &text) : std::runtime_error(text.toStdString()), m_code(code), m_text(text) {}
    int code() const { return m_code; }
    QString text() const { return m_text; }

private:
    int m_code;
    QString m_text;
};

class FtpClient : public QObject {
    Q_OBJECT
public:
    enum class TransferMode { Ascii, Binary };

    explicit FtpClient(QObject *parent = nullptr);
    ~FtpClient() override; // logs off when still logged on

    // Settings, read when an action starts.
    QString RemoteHost; // "host" or "host:port"
    QString User;
    QString Password;
    QString ProxyAddress; // empty: the environment's proxy settings, if any
    QString ProxyUser;
    QString ProxyPassword;
    QString RemotePath;   // "tidewell/x/": relative to the log-on folder, '/'-separated
    QString RemoteFile;   // a bare file name
    QString LocalFile;
    TransferMode Mode = TransferMode::Binary;
    int TimeoutSeconds = 30; // connect, server reply, and no data flowing
    // A download is accepted only at this size (from a listing); -1 accepts any size.
    // A transfer that passes it is cut off at once, whether or not the server told the size.
    qint64 ExpectedSize = -1;
    // Without an expected size: the most a download may bring; -1 sets no bound.
    qint64 MaximumSize = -1;

    // Connect and log on; a session already open is closed first.
    void logon();
    // RemotePath + RemoteFile into LocalFile, through a temporary file in LocalFile's
    // folder renamed over LocalFile only when complete: a failure leaves no file there.
    void download();
    // Long listing of RemotePath; one DirList per entry named exactly RemoteFile.
    // Fails when no entry matches.
    void listDirectoryLong();
    // Sends QUIT and closes the connection; does nothing when not logged on.
    void logoff();
    bool loggedOn() const;

    // From the caller's thread while an action runs: ends it at once, and makes every later
    // action fail, until resume(). A stopped action throws FtpError without an Error event.
    void stop();
    void resume();

    struct Entry {
        QString name;
        qint64 size = -1;
        QDateTime time;
        bool isDir = false;
    };
    // One line of a long listing (Unix or DOS style); false when it is not one.
    static bool parseListLine(const QString &line, Entry &entry);

signals:
    void StartTransfer();
    void Transfer(qint64 bytesTransferred);
    void EndTransfer();
    void DirList(const QString &fileName, const QDateTime &fileTime, qint64 fileSize, bool isDir);
    void Error(int errorCode, const QString &description);

public:
    struct Session; // the libcurl handle of one log-on; internal
    struct Sockets; // the sockets of the running action, for stop(); internal

private:
    void run(const char *what, const std::function<void()> &job);
    [[noreturn]] void fail(int code, const QString &text);
    [[noreturn]] void failTransfer(int rc, const char *errorText);
    QByteArray urlFor(const QString &path, const QString &file) const;

    std::unique_ptr<Session> d;
    std::shared_ptr<Sockets> m_sockets;
};
