// Unpacks an archive of many small members (5,000 by default; BRCT_BENCH_MEMBERS sets
// another count) with the package reader's unzip step and with `unzip -q`, each into a
// fresh folder on the same file system, and prints both times and their ratio. The unzip
// step makes every member durable before it takes its name; `unzip` does not sync at all.
#include "explorer/packages/unpackarchive.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

bool makeArchive(const QString &path, int members)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    QRandomGenerator generator(11);
    for (int i = 0; i < members; ++i) {
        // Small documents of 200 to 4,000 bytes of text.
        QByteArray text(200 + int(generator.bounded(3800)), Qt::Uninitialized);
        for (char &c : text)
            c = char('a' + generator.bounded(26));
        const QByteArray name = "member" + QByteArray::number(i) + ".doc";
        zip_source_t *source = zip_source_buffer_create(nullptr, 0, 0, nullptr);
        zip_source_begin_write(source);
        zip_source_write(source, text.constData(), zip_uint64_t(text.size()));
        zip_source_commit_write(source);
        if (zip_file_add(archive, name.constData(), source, 0) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

// Median seconds of `runs` calls, each into a fresh folder below `root`.
double medianSeconds(const QString &root, int runs, const std::function<bool(const QString &folder)> &unpack)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const QString folder = root + QStringLiteral("/run") + QString::number(run);
        QDir().mkpath(folder);
        QElapsedTimer timer;
        timer.start();
        if (!unpack(folder))
            return -1;
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
        QDir(folder).removeRecursively();
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main()
{
    const int members = qEnvironmentVariableIsSet("BRCT_BENCH_MEMBERS") ? qEnvironmentVariableIntValue("BRCT_BENCH_MEMBERS")
                                                                       : 5000;
    const int runs = 5;
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("many.zip"));
    if (!makeArchive(zip, members)) {
        std::fprintf(stderr, "cannot make the archive\n");
        return 1;
    }
    std::printf("archive: %d members, %lld bytes\n", members, QFile(zip).size());

    const double ours = medianSeconds(dir.filePath(QStringLiteral("ours")), runs, [&](const QString &folder) {
        QString message;
        int code = 0;
        UnpackLimits limits;
        limits.maxMembers = members;
        return UnpackArchive(zip, folder + QStringLiteral("/x"), QString(), message, code, limits);
    });
    std::printf("UnpackArchive: %.3f s (median of %d)\n", ours, runs);

    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty()) {
        std::printf("unzip is not installed: no comparison\n");
        return ours < 0 ? 1 : 0;
    }
    const double theirs = medianSeconds(dir.filePath(QStringLiteral("unzip")), runs, [&](const QString &folder) {
        QProcess process;
        process.start(unzip, {QStringLiteral("-q"), zip, QStringLiteral("-d"), folder});
        return process.waitForFinished(-1) && process.exitCode() == 0;
    });
    std::printf("unzip -q:      %.3f s (median of %d)\n", theirs, runs);
    std::printf("ratio UnpackArchive / unzip: %.2f\n", ours / theirs);
    return 0;
}
