// Reading document properties against the floor of reading the files at all. Makes a corpus
// of copies of the fixtures (10 .doc : 1 .xls : 1 .ppt), then prints, from one run:
//  - peak RSS after the first 1,000 documents read and after all of them (flat is the goal);
//  - per document, open + read() of the file's bytes, and a read of the ten built-ins and every
//    custom value through the property store, and their ratio (goal: at most 2.5).
// Each figure is the best of three warm rounds.
// Usage: propertystore_bench [documents (default 12000)]
#include "platform/propertystore/propertystore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

// Ten .doc, one .xls, one .ppt in every twelve, each kind cycling through its fixtures.
QStringList makeCorpus(const QString &folder, int count)
{
    const char *const docs[] = {"sample.doc", "unicode.doc", "embedded.doc"};
    const char *const xls[] = {"sample.xls", "nocustom.xls"};
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const int slot = i % 12;
        const char *source = slot < 10 ? docs[(i / 12 * 10 + slot) % 3] : slot == 10 ? xls[(i / 12) % 2] : "sample.ppt";
        const QString path = folder + QStringLiteral("/%1-%2").arg(i).arg(QLatin1String(source));
        if (!QFile::copy(fixture(source), path))
            std::fprintf(stderr, "cannot copy %s\n", source);
        paths << path;
    }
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

double peakRssMb()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

template<typename F> double bestSeconds(F run)
{
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = std::max(1000, app.arguments().size() > 1 ? app.arguments().at(1).toInt() : 12000);
    QTemporaryDir dir;
    const QStringList paths = makeCorpus(dir.path(), count);
    QList<QByteArray> nativePaths;
    for (const QString &p : paths)
        nativePaths << QFile::encodeName(p);
    auto reader = createPropertyReader();

    const double rssBefore = peakRssMb();
    qint64 chars = readProperties(*reader, paths, 0, 1000);
    const double rss1000 = peakRssMb();
    chars += readProperties(*reader, paths, 1000, count);
    const double rssAll = peakRssMb();
    std::printf("corpus: %d documents (10 .doc : 1 .xls : 1 .ppt) made from the fixtures\n", count);
    std::printf("peak RSS: %.1f MB before reading, %.1f MB after 1,000 reads, %.1f MB after %d reads\n", rssBefore,
                rss1000, rssAll, count);

    qint64 bytes = 0;
    const double floor = bestSeconds([&] { bytes += readBytes(nativePaths); });
    const double store = bestSeconds([&] { chars += readProperties(*reader, paths, 0, count); });
    std::printf("open + read():   %7.2f us/document\n", floor * 1e6 / count);
    std::printf("property read:   %7.2f us/document (ten built-ins and every custom value)\n", store * 1e6 / count);
    std::printf("read ratio:      %7.2f (property read / open + read(); goal <= 2.5)\n", store / floor);
    return chars > 0 && bytes > 0 ? 0 : 1;
}
