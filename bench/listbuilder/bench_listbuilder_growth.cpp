// How the list builder's cost per file grows with the tree: a tree of 10,000 files and one of
// 100,000 of the same shape (more top folders of the same size), each collected
//  - whole, by one Add Directory of its root;
//  - folder by folder, one Add Directory per top folder, so that the held list grows;
// printing the cost per file of each and the ratio of the large tree to the small one, from the
// best of nine runs with the folders in the cache, measured two ways:
//  - warm: runs in this process, which keeps the memory it frees (goal: ratio at most 1.1).
//    Left to its defaults, the allocator hands the large tree's buffers back to the system
//    after each run but keeps the small tree's, and the ratio measures the allocator.
//  - first add in a new process (this program started again): the memory is new to the
//    process at either size, and the first touch of memory costs this machine more per page
//    the more the process takes; printed with that cost alone (bytes allocated and touched
//    per file as a list of paths takes them) as the floor of that ratio.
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
#include <malloc.h>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int SubFolders = 10, FilesPerFolder = 500, Runs = 9;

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

// The best of the runs in this process.
double perFileWarm(const QStringList &folders, qsizetype expected)
{
    double best = 1e18;
    for (int run = 0; run < Runs; ++run)
        best = std::min(best, onePass(folders, expected));
    return best;
}

// Nanoseconds per file of allocating and touching what a list of `files` paths takes.
double touchOnly(qsizetype files)
{
    constexpr size_t PerFile = 160; // a path of 60-odd characters and its header
    QElapsedTimer timer;
    timer.start();
    std::vector<char *> blocks;
    blocks.reserve(size_t(files));
    for (qsizetype i = 0; i < files; ++i) {
        char *p = static_cast<char *>(std::malloc(PerFile));
        std::memset(p, int(i), PerFile);
        blocks.push_back(p);
    }
    const double ns = double(timer.nsecsElapsed()) / double(files);
    for (char *p : blocks)
        std::free(p);
    return ns;
}

// The best of the runs, each in a new process: `mode` and its arguments after the program's name.
double perFileNew(const std::vector<QByteArray> &mode)
{
    double best = 1e18;
    for (int run = 0; run < Runs; ++run) {
        int fds[2];
        if (::pipe(fds) != 0)
            return -1;
        std::vector<QByteArray> args{"bench_listbuilder_growth"};
        args.insert(args.end(), mode.begin(), mode.end());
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
    if (argc > 2 && std::strcmp(argv[1], "--touch") == 0) {
        touchOnly(SubFolders * FilesPerFolder);
        std::printf("%f\n", touchOnly(std::atoll(argv[2])));
        return 0;
    }
    // Freed memory stays with the process, for the warm runs.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small")), large = dir.filePath(QStringLiteral("large"));
    const QStringList smallTops = makeTree(small, 2), largeTops = makeTree(large, 20);
    const QString warmup = makeTree(dir.filePath(QStringLiteral("warmup")), 1).first();
    const qsizetype smallFiles = 2 * SubFolders * FilesPerFolder, largeFiles = 20 * SubFolders * FilesPerFolder;
    onePass({large}, largeFiles); // the folders into the cache
    onePass({small}, smallFiles);
    const auto fresh = [&](const QStringList &folders, qsizetype expected) {
        std::vector<QByteArray> mode{"--pass", QByteArray::number(expected), QFile::encodeName(warmup)};
        for (const QString &folder : folders)
            mode.push_back(QFile::encodeName(folder));
        return perFileNew(mode);
    };
    const auto touch = [&](qsizetype files) { return perFileNew({"--touch", QByteArray::number(files)}); };
    const struct {
        const char *what;
        double small, large;
    } rows[] = {
        {"warm (goal: ratio <= 1.1)", -1, -1},
        {"  whole tree, one add", perFileWarm({small}, smallFiles), perFileWarm({large}, largeFiles)},
        {"  each top folder by itself", perFileWarm(smallTops, smallFiles), perFileWarm(largeTops, largeFiles)},
        {"first add in a new process", -1, -1},
        {"  whole tree, one add", fresh({small}, smallFiles), fresh({large}, largeFiles)},
        {"  each top folder by itself", fresh(smallTops, smallFiles), fresh(largeTops, largeFiles)},
        {"  the machine alone: memory touched", touch(smallFiles), touch(largeFiles)},
    };
    std::printf("cost per file (ns)                     %lld files  %lld files  ratio\n",
                static_cast<long long>(smallFiles), static_cast<long long>(largeFiles));
    for (const auto &r : rows) {
        if (r.small < 0)
            std::printf("%s\n", r.what);
        else
            std::printf("%-36s %11.0f  %12.0f  %5.2f\n", r.what, r.small, r.large, r.large / r.small);
    }
    return 0;
}
