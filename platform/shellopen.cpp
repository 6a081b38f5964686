#include "platform/shellopen.h"

#include "platform/messages.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// An opener that is still running after this long has handed the file to its program (some
// openers wait for the program to end); its later exit says nothing about the opening.
constexpr int WatchMilliseconds = 30000;

const QString NoProgram = QStringLiteral("No program on this desktop opens it.");

QString openerProgram()
{
    const QString named = qEnvironmentVariable("BRCT_DESKTOP_OPENER");
    if (!named.isEmpty())
        return named;
    // Without a display there is no desktop to ask; Qt's own URL handlers are all there is.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return {};
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

QString exitReason(const QString &opener, int code, const QByteArray &errorOutput)
{
    // The opener's own last word says best what it missed.
    const QStringList lines = QString::fromLocal8Bit(errorOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (!line.isEmpty())
            return line;
    }
    switch (code) {
    case 3: return NoProgram;
    case 4: return QStringLiteral("The program that opens it failed.");
    default: return QStringLiteral("%1 ended with code %2.").arg(QFileInfo(opener).fileName()).arg(code);
    }
}

// Starts the opener on `argument` and reports its failure through `failed`.
bool runOpener(const QString &opener, const QString &argument, const OpenFailure &failed)
{
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({argument});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    auto settled = std::make_shared<bool>(false);
    const auto settle = [process, failed, settled](const QString &reason) {
        if (*settled)
            return;
        *settled = true;
        if (!reason.isEmpty() && failed)
            failed(reason);
        if (process->state() == QProcess::NotRunning) {
            process->deleteLater();
            return;
        }
        // Still running: no longer watched, and never killed when the program ends.
        QObject::disconnect(process, nullptr, nullptr, nullptr);
        process->setParent(nullptr);
        QObject::connect(process, &QProcess::readyReadStandardError, process, [process] { process->readAllStandardError(); });
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    };
    QObject::connect(process, &QProcess::errorOccurred, process, [=](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            settle(QStringLiteral("%1 could not be started: %2").arg(opener, process->errorString()));
    });
    QObject::connect(process, &QProcess::finished, process, [=](int code, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit && code == 0)
            settle({});
        else if (status == QProcess::CrashExit)
            settle(QStringLiteral("%1 ended abnormally.").arg(QFileInfo(opener).fileName()));
        else
            settle(exitReason(opener, code, process->readAllStandardError()));
    });
    QTimer::singleShot(WatchMilliseconds, process, [=] { settle({}); });
    process->start();
    return true;
}

bool openThroughDesktop(const QUrl &url, const OpenFailure &failed)
{
    const QString opener = openerProgram();
    if (!opener.isEmpty() && QCoreApplication::instance())
        return runOpener(opener, url.isLocalFile() ? url.toLocalFile() : QString::fromLatin1(url.toEncoded()), failed);
    if (QDesktopServices::openUrl(url))
        return true;
    if (failed)
        failed(NoProgram);
    return false;
}

bool failAtOnce(const OpenFailure &failed, const QString &reason)
{
    if (failed)
        failed(reason);
    return false;
}

} // namespace

bool shellOpenFile(const QString &path, OpenFailure failed)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return failAtOnce(failed, QStringLiteral("The file does not exist."));
    return openThroughDesktop(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()), failed);
}

bool shellOpenUrl(const QString &url, OpenFailure failed)
{
    const QUrl u = QUrl::fromUserInput(url);
    if (!u.isValid() || u.isEmpty())
        return failAtOnce(failed, QStringLiteral("The address is not valid."));
    return openThroughDesktop(u, failed);
}

QUrl mailtoUrl(const QString &subject, const QString &body)
{
    // Mail line ends are CR LF; every character outside the unreserved set is encoded,
    // so "&", "=", "#" and "?" in the texts cannot cut the URL short.
    QString text = body;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QByteArray encoded = "mailto:?subject=" + QUrl::toPercentEncoding(subject) + "&body=" + QUrl::toPercentEncoding(text);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

bool shellMail(const QString &subject, const QString &body, OpenFailure failed)
{
    return openThroughDesktop(mailtoUrl(subject, body), failed);
}

OpenFailure reportNoAssociatedProgram(const QString &path)
{
    const QString text = QStringLiteral("%1 has no program associated with it.").arg(QDir::toNativeSeparators(path));
    return [text](const QString &) { appMessages().error(text); };
}
