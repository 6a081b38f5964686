// Feeds bytes to the property store's parsers: as a whole compound file and as a property
// set stream; whatever parses is also changed and serialized, and must parse again, and a
// container that parses must be rewritten with the new streams or refused, never changed
// elsewhere. The same bytes are also read as a file read in part, from a first read of a few
// sectors, which must agree with the whole read: the same error, or the same properties.
#include "platform/propertystore/compoundfile.h"
#include "platform/propertystore/olecontainer.h"
#include "platform/propertystore/oledocument.h"
#include "platform/propertystore/propertyset.h"

#include <functional>
#include <memory>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void exercise(OleDocument &doc, const OleContainer *container = nullptr)
{
    for (const char *name : {"Title", "Subject", "Author", "Keywords", "Comments", "LastEditedBy", "Category",
                             "Manager", "Company", "Version"})
        (void)doc.builtIn(QString::fromLatin1(name));
    const QStringList names = doc.customNames();
    for (const QString &n : names) {
        if (!doc.hasCustom(n))
            std::abort(); // every listed name is reachable
        try {
            (void)doc.customValue(n);
        } catch (const PropertyError &) {
        }
    }
    try {
        doc.setBuiltIn(QStringLiteral("Title"), QStringLiteral("Τίτλος 標題"));
        doc.setBuiltIn(QStringLiteral("Author"), QString());
        if (!names.isEmpty())
            doc.setCustomValue(names.first(), QStringLiteral("42"));
        if (names.size() > 1)
            doc.removeCustom(names.at(1));
        doc.addCustom(QStringLiteral("Ονομα"), QStringLiteral("τιμή"));
    } catch (const PropertyError &) {
    }
    const auto streams = doc.pendingStreams();
    for (const auto &[name, bytes] : streams) {
        try {
            (void)PropertySet::parse(bytes);
        } catch (const PropertyError &e) {
            std::fprintf(stderr, "written stream does not parse: %s\n", e.what());
            std::abort(); // what we write must read back
        }
    }
    if (container && !streams.empty()) {
        // The streams put over the container's own sectors: the result must parse and hold
        // everything else unchanged.
        if (QByteArray patched; container->patched(streams, patched)) {
            try {
                if (!container->sameContentExcept(OleContainer::parse(patched, QStringLiteral("patched")), streams))
                    std::abort();
            } catch (const PropertyError &e) {
                std::fprintf(stderr, "patched container does not parse: %s\n", e.what());
                std::abort();
            }
        }
        // What a commit would write: checked against the original by rebuild itself; it must
        // open again with the new streams.
        QByteArray rebuilt;
        try {
            rebuilt = CompoundFile::rebuild(*container, streams);
        } catch (const PropertyError &) {
        }
        if (!rebuilt.isEmpty()) {
            CompoundFile::PropertyStreams back;
            try {
                back = CompoundFile::readPropertyStreams(rebuilt);
            } catch (const PropertyError &e) {
                std::fprintf(stderr, "written container does not parse: %s\n", e.what());
                std::abort();
            }
            if (streams.count(CompoundFile::summaryStreamName())
                && back.summary != streams.at(CompoundFile::summaryStreamName()))
                std::abort();
            if (streams.count(CompoundFile::documentSummaryStreamName())
                && back.documentSummary != streams.at(CompoundFile::documentSummaryStreamName()))
                std::abort();
        }
    }
    doc.discard();
}

struct Outcome {
    QString error;
    QStringList texts; // the built-ins, then each custom's name and text
};

Outcome readAll(const std::function<std::unique_ptr<OleDocument>()> &open)
{
    Outcome out;
    try {
        const auto doc = open();
        for (const char *name : {"Title", "Subject", "Author", "Keywords", "Comments", "LastEditedBy", "Category",
                                 "Manager", "Company", "Version"})
            out.texts << doc->builtIn(QString::fromLatin1(name));
        for (const QString &n : doc->customNames()) {
            out.texts << n;
            try {
                out.texts << doc->customValue(n);
            } catch (const PropertyError &e) {
                out.texts << e.text();
            }
        }
    } catch (const PropertyError &e) {
        out.error = e.text();
    }
    return out;
}

// The bytes read in part, through a file: what a read of properties gets must be what the
// whole read gets, and bytes it did not read must never be looked at.
void compareWithPartRead(const QByteArray &bytes, qsizetype firstRead)
{
    static const int fd = ::memfd_create("document", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, 0) != 0
        || ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0) != bytes.size())
        std::abort();
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    const Outcome whole = readAll([&] {
        const OleContainer container = OleContainer::parse(bytes, path);
        const auto streams = CompoundFile::propertyStreams(container);
        return std::make_unique<OleDocument>(QString(), streams.summary, streams.documentSummary);
    });
    const Outcome part = readAll([&] {
        CompoundFile::Properties read = CompoundFile::readProperties(path, firstRead);
        for (auto *stream : {&read.summary, &read.documentSummary}) {
            for (const auto &[offset, length] : *stream ? (*stream)->unread : decltype((*stream)->unread)())
                std::memset((*stream)->bytes.data() + offset, 0xA5, length); // never looked at
        }
        return std::make_unique<OleDocument>(path, std::move(read));
    });
    if (whole.error != part.error || whole.texts != part.texts) {
        std::fprintf(stderr, "read in part differs: \"%s\" / \"%s\"\n", qPrintable(whole.error), qPrintable(part.error));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const OleContainer container = OleContainer::parse(bytes, QStringLiteral("input"));
        auto streams = CompoundFile::propertyStreams(container);
        OleDocument doc(QString(), streams.summary, streams.documentSummary);
        exercise(doc, &container);
    } catch (const PropertyError &) {
    }
    // A first read of one to eight sectors of 512 bytes, or of all the bytes.
    const qsizetype firstRead = size > 0 && data[size - 1] % 9 ? 512 * qsizetype(data[size - 1] % 9) * 4 : 64 * 1024;
    compareWithPartRead(bytes, firstRead);
    try {
        const QByteArray copy(bytes.constData(), bytes.size());
        OleDocument doc(QString(), copy, copy);
        exercise(doc);
    } catch (const PropertyError &) {
    }
    return 0;
}
