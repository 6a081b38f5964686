// Reads every built-in and custom value of many copies of a document, then commits a change
// to some of them, and prints documents per second; the commit is set against copying the
// same files (with and without fsync).
// Usage: propertystore_bench [document] [read copies] [commit copies]
#include "platform/propertystore/propertystore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char *const kBuiltIns[] = {"Title", "Subject", "Author", "Keywords", "Comments",
                                 "LastEditedBy", "Category", "Manager", "Company", "Version"};

QStringList makeCopies(const QString &source, const QString &folder, int count)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/doc%1.doc").arg(i);
        QFile::copy(source, path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        paths << path;
    }
    return paths;
}

double readAll(PropertyReader &reader, const QStringList &paths, qint64 &chars)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString &path : paths) {
        auto doc = reader.getdocumentproperties(path);
        for (const char *name : kBuiltIns)
            chars += doc->builtIn(QLatin1String(name)).size();
        for (const QString &name : doc->customNames()) {
            try {
                chars += doc->customValue(name).size();
            } catch (const PropertyError &) {
            }
        }
    }
    return timer.nsecsElapsed() / 1e9;
}

void copyFile(const QString &from, const QString &to, bool sync)
{
    QFile in(from);
    in.open(QIODevice::ReadOnly);
    const QByteArray bytes = in.readAll();
    const int fd = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (::write(fd, bytes.constData(), bytes.size()) != bytes.size())
        std::perror("write");
    if (sync)
        ::fsync(fd);
    ::close(fd);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString source = args.size() > 1 ? args.at(1)
                                           : QStringLiteral(BRCT_SOURCE_DIR "/tests/fixtures/sample.doc");
    const int readCount = args.size() > 2 ? args.at(2).toInt() : 10000;
    const int commitCount = args.size() > 3 ? args.at(3).toInt() : 1000;
    QTemporaryDir dir;
    const QStringList readPaths = makeCopies(source, dir.filePath("read"), readCount);
    auto reader = createPropertyReader();
    qint64 chars = 0;
    readAll(*reader, readPaths, chars); // warms the page cache
    const double readSeconds = readAll(*reader, readPaths, chars);
    std::printf("%s: %lld bytes\n", qPrintable(source), static_cast<long long>(QFileInfo(source).size()));
    std::printf("read:   %d documents in %.3f s = %.0f documents/s (all built-ins and custom values)\n", readCount,
                readSeconds, readCount / readSeconds);

    // The machine's disk is shared: each figure is the best of three rounds.
    const QStringList commitPaths = makeCopies(source, dir.filePath("commit"), commitCount);
    QElapsedTimer timer;
    double commitSeconds = 1e9, copySeconds[2] = {1e9, 1e9};
    int n = 0;
    for (int round = 0; round < 3; ++round) {
        timer.start();
        for (const QString &path : commitPaths) {
            auto doc = reader->getdocumentproperties(path);
            doc->setBuiltIn(QStringLiteral("Title"), QStringLiteral("Changed %1").arg(n++));
            doc->commit();
        }
        commitSeconds = std::min(commitSeconds, timer.nsecsElapsed() / 1e9);
        for (int sync = 0; sync < 2; ++sync) {
            timer.restart();
            for (const QString &path : commitPaths) {
                const QString copy = path + QStringLiteral(".copy");
                QFile::remove(copy);
                copyFile(path, copy, sync); // a new file, as a commit makes
            }
            copySeconds[sync] = std::min(copySeconds[sync], timer.nsecsElapsed() / 1e9);
        }
    }
    std::printf("commit: %d documents in %.3f s = %.0f documents/s (read, change the title, commit)\n", commitCount,
                commitSeconds, commitCount / commitSeconds);
    std::printf("copy:   %.3f s with fsync (commit/copy = %.2f), %.3f s without (commit/copy = %.2f)\n",
                copySeconds[1], commitSeconds / copySeconds[1], copySeconds[0], commitSeconds / copySeconds[0]);
    return chars > 0 ? 0 : 1;
}
