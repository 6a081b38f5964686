#pragma once
// A real FTP server on 127.0.0.1 for the updater's tests: pyftpdlib started on a free
// port over a temporary root, stopped when the object goes.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

class LoopbackFtp {
public:
    ~LoopbackFtp() { stop(); }

    // Serves `root` to `user`/`password`; `options` ("vanish=NAME", "stall=NAME", "grow=NAME",
    // "nosize=1", "biglist=MIB") make it misbehave as ftpserver.py says.
    bool start(const QString &root, const QString &user, const QString &password, const QString &logPath,
               const QStringList &options = {})
    {
        m_log = logPath;
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                  : QStringLiteral("python3");
        QStringList args{qEnvironmentVariable("BRCT_SOURCE_DIR") + QStringLiteral("/tests/updater/ftpserver.py"), root,
                         user, password, logPath};
        args << options;
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(python, args);
        if (!m_process.waitForStarted())
            return false;
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(20000))
                return false;
        m_port = m_process.readLine().trimmed().toInt();
        return m_port > 0;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

    // The commands of each connection, in order, "CLOSED" last once it has ended.
    QMap<int, QStringList> sessions() const
    {
        QMap<int, QStringList> out;
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() == 2)
                out[parts[0].toInt()] << QString::fromLatin1(parts[1]);
        }
        return out;
    }

    // True when every connection has ended.
    bool allClosed() const
    {
        const auto all = sessions();
        for (const QStringList &commands : all)
            if (commands.isEmpty() || commands.last() != QLatin1String("CLOSED"))
                return false;
        return true;
    }

private:
    QProcess m_process;
    QString m_log;
    int m_port = 0;
};
