// How the list builder's cost per file grows with the tree: a tree of 10,000 files and one of
// 100,000 of the same shape (more top folders of the same size), each collected
//  - whole, by one Add Directory of its root;
//  - folder by folder, one Add Directory per top folder, so that the held list grows;
// printing the cost per file of each and the ratio of the large tree to the small one (goal:
// at most 1.1). Each is the best of five runs with the folders in the cache, each run in a
// new process (this program started again), as a user's first Add Directory in a new list
// builder: the memory it takes is new to it at either size. (Runs in one process would reuse
// the heap of the run before for the small tree but not for the large one, whose buffers the
// allocator hands back to the system, and so would measure the allocator, not the list builder.)
#include "listbuilder/collectedlist.h"
#include "listbuilder/filecollector.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int SubFolders = 10, FilesPerFolder = 500, Runs = 5;

QStringList makeTree(const QString &root, int topFolders)
{
    QStringList tops;
    for (int t = 0; t < topFolders; ++t) {
        const QString top = root + QStringLiteral("/top%1").arg(t);
        tops << top;
        for (int s = 0; s < SubFolders; ++s) {
            const QString dir = top + QStringLiteral("/sub%1").arg(s);
            QDir().mkpath(dir);
            for (int f = 0; f < FilesPerFolder; ++f) {
                QFile file(dir + QStringLiteral("/Report %1.%2").arg(f).arg(f % 3 ? "doc" : "txt"));
                file.open(QIODevice::WriteOnly);
            }
        }
    }
    return tops;
}

// Nanoseconds per file of adding each of `folders` in turn to one list.
double onePass(const QStringList &folders, qsizetype expected)
{
    QElapsedTimer timer;
    timer.start();
    CollectedList list;
    for (const QString &folder : folders) {
        QStringList include, batch;
        FileCollector::AddFileNames(folder, true, batch, include);
        list.AddItemsToListView(batch);
    }
    const double ns = double(timer.nsecsElapsed());
    if (list.count() != expected)
        std::printf("warning: %d files collected, %lld expected\n", list.count(), static_cast<long long>(expected));
    return ns / double(expected);
}

// The best of the runs, each in a new process.
double perFile(const QString &warmup, const QStringList &folders, qsizetype expected)
{
    double best = 1e18;
    for (int run = 0; run < Runs; ++run) {
        int fds[2];
        if (::pipe(fds) != 0)
            return -1;
        std::vector<QByteArray> args{"bench_listbuilder_growth", "--pass", QByteArray::number(expected),
                                      QFile::encodeName(warmup)};
        for (const QString &folder : folders)
            args.push_back(QFile::encodeName(folder));
        std::vector<char *> argv;
        for (QByteArray &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::execv("/proc/self/exe", argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        char text[64] = {};
        const ssize_t n = child < 0 ? -1 : ::read(fds[0], text, sizeof text - 1);
        ::close(fds[0]);
        if (child > 0)
            ::waitpid(child, nullptr, 0);
        if (n <= 0) {
            std::printf("warning: a run failed\n");
            continue;
        }
        best = std::min(best, std::atof(text));
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 4 && std::strcmp(argv[1], "--pass") == 0) {
        QStringList folders;
        for (int i = 4; i < argc; ++i)
            folders << QFile::decodeName(argv[i]);
        // One untimed pass over another folder first: what a process does once (loading,
        // first calls) is not a cost per file.
        onePass({QFile::decodeName(argv[3])}, SubFolders * FilesPerFolder);
        std::printf("%f\n", onePass(folders, std::atoll(argv[2])));
        return 0;
    }
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small")), large = dir.filePath(QStringLiteral("large"));
    const QStringList smallTops = makeTree(small, 2), largeTops = makeTree(large, 20);
    const QString warmup = makeTree(dir.filePath(QStringLiteral("warmup")), 1).first();
    const qsizetype smallFiles = 2 * SubFolders * FilesPerFolder, largeFiles = 20 * SubFolders * FilesPerFolder;
    onePass({large}, largeFiles); // the folders into the cache
    onePass({small}, smallFiles);
    const double wholeSmall = perFile(warmup, {small}, smallFiles), wholeLarge = perFile(warmup, {large}, largeFiles);
    const double topsSmall = perFile(warmup, smallTops, smallFiles), topsLarge = perFile(warmup, largeTops, largeFiles);
    std::printf("cost per file (ns)          %lld files  %lld files  ratio (goal <= 1.1)\n",
                static_cast<long long>(smallFiles), static_cast<long long>(largeFiles));
    std::printf("whole tree, one add:        %11.0f  %11.0f  %5.2f\n", wholeSmall, wholeLarge, wholeLarge / wholeSmall);
    std::printf("each top folder by itself:  %11.0f  %11.0f  %5.2f\n", topsSmall, topsLarge, topsLarge / topsSmall);
    return 0;
}
