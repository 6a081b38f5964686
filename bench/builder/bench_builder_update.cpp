// The builder's batch update over 1,000 document copies (10 .doc : 1 .xls : 1 .ppt), without a
// window, against the floor of saving those files at all. Prints per document, from one run:
//  - the pass (read, change title, keywords, author and two customs, commit);
//  - its own save pattern alone on the same files: read the bytes, write them to the suite's
//    own temporary file beside the document (OwnTemporary, as every save), fsync, rename over
//    the document, flush the folder (as the store does after each rename);
//  - the same with the folder flushed once at the end instead (what a pass that flushed each
//    folder once would cost);
//  - cp + fsync: read the bytes, write them to a new file, fsync;
// and the ratios (goal: pass / save pattern at most 1.2), in wall time and in CPU time (user +
// system: the disk's own waits left out). Each is the best of twelve rounds, in
// which each of the four goes first three times.
#include "explorer/builder/batchupdate.h"
#include "explorer/shared/progresssink.h"
#include "platform/messages.h"
#include "platform/owntemporary.h"
#include "platform/propertystore/propertystore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int Documents = 1000;
constexpr int Rounds = 12;

QStringList copyDocuments(const QTemporaryDir &dir)
{
    const char *const docs[] = {"sample.doc", "unicode.doc", "embedded.doc"};
    QStringList paths;
    for (int i = 0; i < Documents; ++i) {
        const int slot = i % 12;
        const char *kind = slot < 10 ? docs[slot % 3] : slot == 10 ? "sample.xls" : "sample.ppt";
        const QString target = dir.filePath(QStringLiteral("%1-%2").arg(i).arg(QLatin1String(kind)));
        QFile::copy(QStringLiteral(BRCT_FIXTURES "/") + QLatin1String(kind), target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        paths << target;
    }
    return paths;
}

QByteArray readBytes(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    ::fstat(fd, &st);
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    if (::read(fd, bytes.data(), size_t(bytes.size())) != bytes.size())
        std::perror("read");
    ::close(fd);
    return bytes;
}

void writeSynced(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::fsync(fd) != 0)
        std::perror("write");
    ::close(fd);
}

double cpuSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Cost {
    double wall = 1e9; // best of the rounds
    double cpu = 1e9;  // user + system time, best of the rounds
    void measure(const std::function<void()> &run)
    {
        QElapsedTimer timer;
        const double before = cpuSeconds();
        timer.start();
        run();
        wall = std::min(wall, timer.nsecsElapsed() / 1e9);
        cpu = std::min(cpu, cpuSeconds() - before);
    }
};

} // namespace

int main()
{
    QTemporaryDir dir;
    const QStringList paths = copyDocuments(dir);
    QList<QByteArray> native;
    for (const QString &p : paths)
        native << QFile::encodeName(p);
    QTemporaryDir copyDir;
    QList<QByteArray> copies;
    for (int i = 0; i < Documents; ++i)
        copies << QFile::encodeName(copyDir.filePath(QStringLiteral("%1.copy").arg(i)));
    const QList<BuilderRow> rows {{QStringLiteral("Project"), QStringLiteral("Apollo")},
                                  {QStringLiteral("Ratio"), QStringLiteral("7")}};
    Cost pass, save, saveFlushedOnce, copy;
    int failed = 0;
    const auto runPass = [&](int round) {
        pass.measure([&] {
            BuilderFields fields; // new values each round, so that every document changes
            fields.title = QStringLiteral("Benchmark title %1").arg(round);
            fields.keywords = QStringLiteral("one, two, three");
            fields.author = QStringLiteral("Bench Author %1").arg(round);
            fields.description = QStringLiteral("A description long enough to be a realistic abstract of a document.");
            fields.language = QStringLiteral("en-us");
            RecordingProgress progress;
            RecordingMessages messages;
            std::unique_ptr<PropertyReader> reader;
            const PassReport report = BatchUpdate(fields, rows, progress, messages).run(paths, reader);
            if (report.updated.size() != Documents)
                ++failed;
        });
    };
    const auto saveAll = [&](bool flushEach) {
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const QByteArray bytes = readBytes(native.at(i));
            OwnTemporary temporary;
            if (temporary.open(paths.at(i)) != 0
                || ::write(temporary.fd(), bytes.constData(), size_t(bytes.size())) != bytes.size()
                || ::fsync(temporary.fd()) != 0 || temporary.renameOver(native.at(i)) != 0
                || (flushEach && OwnTemporary::flushFolderOf(native.at(i)) != 0))
                std::perror("save");
        }
        if (!flushEach && OwnTemporary::flushFolderOf(native.at(0)) != 0)
            std::perror("flush");
    };
    const auto runSave = [&](int) { save.measure([&] { saveAll(true); }); };
    const auto runSaveFlushedOnce = [&](int) { saveFlushedOnce.measure([&] { saveAll(false); }); };
    // The copies go to a folder of their own: removing them must not weigh on the file
    // system's choice of new inodes beside the documents.
    const auto runCopy = [&](int) {
        copy.measure([&] {
            for (int i = 0; i < Documents; ++i)
                writeSynced(copies.at(i), readBytes(native.at(i)));
        });
        for (const QByteArray &path : copies)
            ::unlink(path.constData());
    };
    // The four take turns and each goes first as often as the others: every file replaced
    // leaves a freed inode that the file system passes over when it makes the next files for
    // a while (ext4 without a journal does), so whichever runs after the others pays more.
    const std::function<void(int)> phases[] = {runPass, runSave, runSaveFlushedOnce, runCopy};
    for (int round = 0; round < Rounds; ++round) {
        for (int k = 0; k < 4; ++k)
            phases[(round + k) % 4](round);
    }
    std::printf("%d documents (10 .doc : 1 .xls : 1 .ppt) made from the fixtures; per document, wall (CPU):\n",
                Documents);
    std::printf("batch update pass:     %8.1f us (%6.1f us)\n", pass.wall * 1e6 / Documents, pass.cpu * 1e6 / Documents);
    std::printf("its save pattern:      %8.1f us (%6.1f us)  read, temporary file, write, fsync, rename, folder flush\n",
                save.wall * 1e6 / Documents, save.cpu * 1e6 / Documents);
    std::printf("folder flushed once:   %8.1f us (%6.1f us)  the same, the folder flushed once at the end\n",
                saveFlushedOnce.wall * 1e6 / Documents, saveFlushedOnce.cpu * 1e6 / Documents);
    std::printf("cp + fsync:            %8.1f us (%6.1f us)\n", copy.wall * 1e6 / Documents, copy.cpu * 1e6 / Documents);
    std::printf("pass / save pattern:   %8.2f (CPU %.2f; goal <= 1.2)\n", pass.wall / save.wall, pass.cpu / save.cpu);
    std::printf("pass / cp + fsync:     %8.2f (CPU %.2f)\n", pass.wall / copy.wall, pass.cpu / copy.cpu);
    if (failed)
        std::printf("warning: %d rounds did not update every document\n", failed);
    return failed ? 1 : 0;
}
