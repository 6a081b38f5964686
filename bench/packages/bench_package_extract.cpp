// Reads and extracts a large package (200 MB of Base64 by default; BRCT_BENCH_PACKAGE_MB
// sets another size) and decodes the same Base64 text with the system's `base64 -d`.
// Reports MB/s of package text and the process's peak resident memory.
#include "explorer/packages/packagelog.h"
#include "explorer/packages/xmlpack.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

struct BigPackage {
    QTemporaryDir dir;
    QString package;
    QString base64Only;
    qint64 packageBytes = 0;

    BigPackage()
    {
        // The size is counted in Base64 text with its line ends, not in raw bytes, so 200 gives a
        // payload of at least 200 MiB of text.
        const qint64 megabytes = qEnvironmentVariableIsSet("BRCT_BENCH_PACKAGE_MB")
                                     ? qEnvironmentVariableIntValue("BRCT_BENCH_PACKAGE_MB")
                                     : 200;
        package = dir.filePath("big.xml");
        base64Only = dir.filePath("big.b64");
        QFile xml(package), text(base64Only);
        xml.open(QIODevice::WriteOnly);
        text.open(QIODevice::WriteOnly);
        xml.write("<?xml version=\"1.0\"?>\r\n<Crateloom>\r\n<DocumentEncoding><EncodingMetadata><FileIdentifier>"
                  "C:\\big\\large.doc</FileIdentifier></EncodingMetadata>\r\n<DocumentData>\r\n");
        // Written in slices of 57 raw bytes (76 Base64 characters a line) so memory stays flat.
        QRandomGenerator generator(7);
        // Holds both generated files for the run: the temporary folder keeps them alive, `package`
        // is the XML with the Base64 payload in CRLF lines, `base64Only` is the same payload with
        // LF line ends, and `packageBytes` is the XML file's size, which the throughput is
        // computed from.
        QByteArray raw(57 * 1024, Qt::Uninitialized);
        const qint64 target = megabytes * 1024 * 1024;
        qint64 written = 0;
        while (written < target) {
            generator.fillRange(reinterpret_cast<quint32 *>(raw.data()), raw.size() / 4);
            const QByteArray encoded = raw.toBase64();
            QByteArray lines;
            // Two bytes per 76-character line for the CRLF, plus two spare.
            lines.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
            for (qsizetype i = 0; i < encoded.size(); i += 76)
                lines += encoded.mid(i, 76) + "\r\n";
            xml.write(lines);
            // `base64 -d` takes line feeds but no carriage returns.
            text.write(QByteArray(lines).replace("\r\n", "\n"));
            // Each slice adds 77,824 + 2,048 = 79,872 bytes, and the loop stops at the first slice
            // reaching the target, so the payload exceeds it by less than one slice.
            written += lines.size();
        }
        xml.write("</DocumentData></DocumentEncoding>\r\n</Crateloom>\r\n");
        packageBytes = xml.size();
    }
};

// A function-local static, so the files are built once on first use, shared by both benchmarks,
// and removed at exit.
BigPackage &bigPackage()
{
    static BigPackage big;
    return big;
}

double peakMegabytes(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    // `ru_maxrss` is a high-water mark over the whole process, so it also covers the package's
    // generation, not just this benchmark.
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

void BM_ListAndExtractPackage(benchmark::State &state)
{
    BigPackage &big = bigPackage();
    for (auto _ : state) {
        QTemporaryDir out;
        RecordingPackageLog log;
        QStringList entries;
        // The list of entries filled here is what the extraction is asked for; each iteration
        // writes into its own temporary folder, removed when the iteration ends.
        ListPackageFiles(big.package, log, entries);
        ExtractionCounters counters;
        if (!ExtractPackageFiles(big.package, out.path(), entries, log, counters, true))
            state.SkipWithError("extraction failed");
    }
    // Throughput is of package text, header and trailer included, not of decoded bytes.
    state.SetBytesProcessed(state.iterations() * big.packageBytes);
    state.counters["peak_rss_MB"] = peakMegabytes(RUSAGE_SELF);
    state.counters["package_MB"] = double(big.packageBytes) / (1024.0 * 1024.0);
}

void BM_SystemBase64Decode(benchmark::State &state)
{
    BigPackage &big = bigPackage();
    for (auto _ : state) {
        QProcess process;
        process.setStandardInputFile(big.base64Only);
        // Overwritten on every iteration.
        process.setStandardOutputFile(big.dir.filePath("decoded.bin"));
        process.start(QStringLiteral("base64"), {QStringLiteral("-d")});
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            state.SkipWithError("base64 -d failed");
    }
    state.SetBytesProcessed(state.iterations() * QFile(big.base64Only).size());
    state.counters["input_MB"] = double(QFile(big.base64Only).size()) / (1024.0 * 1024.0);
    // `RUSAGE_CHILDREN` reports the largest peak among waited-for children, here the `base64`
    // processes.
    state.counters["child_peak_rss_MB"] = peakMegabytes(RUSAGE_CHILDREN);
}

} // namespace

// Real time, because much of the work is file I/O, or in a child process that this process's CPU
// time would not count.
BENCHMARK(BM_ListAndExtractPackage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SystemBase64Decode)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_MAIN();
