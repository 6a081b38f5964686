// Feeds bytes to the property store's parsers: as a whole compound file and as a property
// set stream; whatever parses is also changed and serialized, and must parse again, and a
// container that parses must be rewritten with the new streams or refused, never changed
// elsewhere.
#include "platform/propertystore/compoundfile.h"
#include "platform/propertystore/olecontainer.h"
#include "platform/propertystore/oledocument.h"
#include "platform/propertystore/propertyset.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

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
    try {
        const QByteArray copy(bytes.constData(), bytes.size());
        OleDocument doc(QString(), copy, copy);
        exercise(doc);
    } catch (const PropertyError &) {
    }
    return 0;
}
