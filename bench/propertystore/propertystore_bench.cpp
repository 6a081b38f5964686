// Reading document properties against the floor of reading the files at all, on three corpora
// made from committed sources at run time:
//  - small: copies of the fixtures, 10 .doc : 1 .xls : 1 .ppt (default 10,000 documents);
//  - large: 200 copies of a .doc of several MB, a long text with pictures, made with LibreOffice
//    by make-large-doc.py (skipped when soffice is missing; --large FILE uses a given one);
//  - ppt: 1,000 copies of sample.ppt, whose summary stream holds a 442 KB thumbnail.
// For each it prints, per document: microseconds warm (best of three rounds) and bytes read
// (rchar of /proc/self/io) of a read of the ten built-ins and every custom value through the
// property store, and of open + read() of the whole file; and their ratio. The peak RSS after
// the small corpus is printed too (flat is the goal).
// Usage: propertystore_bench [small documents] [--large FILE]
#include "platform/propertystore/propertystore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kBuiltIns[] = {"Title", "Subject", "Author", "Keywords", "Comments",
                                 "LastEditedBy", "Category", "Manager", "Company", "Version"};

QString fixture(const char *name) { return QStringLiteral(BRCT_SOURCE_DIR "/tests/fixtures/") + QLatin1String(name); }

QString copyAs(const QString &source, const QString &folder, int i)
{
    const QString path = folder + QStringLiteral("/%1-%2").arg(i).arg(QFileInfo(source).fileName());
    if (!QFile::copy(source, path))
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
    return path;
}

// Ten .doc, one .xls, one .ppt in every twelve, each kind cycling through its fixtures.
QStringList smallCorpus(const QString &folder, int count)
{
    const char *const docs[] = {"sample.doc", "unicode.doc", "embedded.doc"};
    const char *const xls[] = {"sample.xls", "nocustom.xls"};
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const int slot = i % 12;
        const char *source = slot < 10 ? docs[(i / 12 * 10 + slot) % 3] : slot == 10 ? xls[(i / 12) % 2] : "sample.ppt";
        paths << copyAs(fixture(source), folder, i);
    }
    return paths;
}

QStringList copies(const QString &source, const QString &folder, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << copyAs(source, folder, i);
    return paths;
}

qint64 readProperties(PropertyReader &reader, const QStringList &paths, int from, int to)
{
    qint64 chars = 0;
    for (int i = from; i < to; ++i) {
        auto doc = reader.getdocumentproperties(paths.at(i));
        for (const char *name : kBuiltIns)
            chars += doc->builtIn(QLatin1String(name)).size();
        for (const QString &name : doc->customNames()) {
            try {
                chars += doc->customValue(name).size();
            } catch (const PropertyError &) {
                // binary values have no text form
            }
        }
    }
    return chars;
}

// The floor: open, size, read() of the whole file into a buffer of its own, close.
qint64 readBytes(const QList<QByteArray> &nativePaths)
{
    qint64 total = 0;
    for (const QByteArray &path : nativePaths) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        ::fstat(fd, &st);
        QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
        total += ::read(fd, bytes.data(), size_t(bytes.size()));
        ::close(fd);
    }
    return total;
}

// Bytes this process has read through read() and its kind so far.
qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return 0;
}

double peakRssMb()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

struct Figure {
    double micros = 0;   // per document, best of three warm rounds
    double bytes = 0;    // per document, of one round
};

template<typename F> Figure measure(int count, F run)
{
    run(); // warms the page cache and the allocator
    Figure figure;
    figure.micros = 1e9;
    for (int round = 0; round < 3; ++round) {
        const qint64 before = bytesRead();
        QElapsedTimer timer;
        timer.start();
        run();
        figure.micros = std::min(figure.micros, timer.nsecsElapsed() / 1e3 / count);
        figure.bytes = double(bytesRead() - before) / count;
    }
    return figure;
}

qint64 g_sink = 0;

void report(const char *name, PropertyReader &reader, const QStringList &paths)
{
    QList<QByteArray> nativePaths;
    for (const QString &p : paths)
        nativePaths << QFile::encodeName(p);
    const int count = int(paths.size());
    const Figure floor = measure(count, [&] { g_sink += readBytes(nativePaths); });
    const Figure store = measure(count, [&] { g_sink += readProperties(reader, paths, 0, count); });
    std::printf("%-6s %6d docs | open+read(): %9.2f us %10.0f B | property read: %9.2f us %10.0f B | ratio %5.2f\n",
                name, count, floor.micros, floor.bytes, store.micros, store.bytes, store.micros / floor.micros);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString large;
    if (const qsizetype at = args.indexOf(QStringLiteral("--large")); at >= 0 && at + 1 < args.size()) {
        large = args.at(at + 1);
        args.remove(at, 2);
    }
    const int count = std::max(1000, args.isEmpty() ? 10000 : args.first().toInt());
    auto reader = createPropertyReader();

    QTemporaryDir dir;
    for (const char *sub : {"small", "large", "ppt"})
        QDir(dir.path()).mkdir(QLatin1String(sub));
    std::printf("per document, warm; bytes are rchar of /proc/self/io\n");
    {
        const QStringList paths = smallCorpus(dir.path() + QStringLiteral("/small"), count);
        const double rssBefore = peakRssMb();
        g_sink += readProperties(*reader, paths, 0, count);
        report("small", *reader, paths);
        std::printf("       peak RSS %.1f MB before reading, %.1f MB after\n", rssBefore, peakRssMb());
        for (const QString &p : paths)
            QFile::remove(p);
    }
    if (large.isEmpty()) {
        large = dir.path() + QStringLiteral("/large.doc");
        const int made = QProcess::execute(QStringLiteral("python3"),
                                           {QStringLiteral(BRCT_SOURCE_DIR "/bench/propertystore/make-large-doc.py"), large});
        if (made != 0)
            large.clear();
    }
    if (large.isEmpty() || !QFile::exists(large)) {
        std::printf("large: skipped (no LibreOffice to make the document)\n");
    } else {
        std::printf("large: %s, %lld bytes\n", qPrintable(QFileInfo(large).fileName()), QFileInfo(large).size());
        const QStringList paths = copies(large, dir.path() + QStringLiteral("/large"), 200);
        report("large", *reader, paths);
        for (const QString &p : paths)
            QFile::remove(p);
    }
    report("ppt", *reader, copies(fixture("sample.ppt"), dir.path() + QStringLiteral("/ppt"), 1000));
    return g_sink > 0 ? 0 : 1;
}
