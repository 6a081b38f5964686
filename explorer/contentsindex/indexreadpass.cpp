/*
 * Reads the chosen property tags of each document and files one index entry per document.
 * ReadIndexDocuments sorts the paths by document kind and launches a fresh property reader for
 * each kind that has paths. For each document it reads the values through readTags and takes the
 * Title, then discards the document. It hands the values to the IndexEntryWriter and adds the
 * resulting entry to the CategoryIndex under its category. The running callback is checked between
 * steps, so a stop request ends the pass early, as does a reader that cannot be launched, and the
 * report records which happened.
 */
#include "explorer/contentsindex/indexreadpass.h"

#include "explorer/shared/documentkind.h"
#include "explorer/shared/progresssink.h"
#include "platform/messages.h"
#include "platform/propertystore/propertystore.h"
#include "platform/textfile.h"
#include "explorer/shared/passreader.h"

#include <memory>

namespace {

// For these names the built-in property is used, and a custom property of the same name is
// ignored.
const QStringList BuiltInTags {QStringLiteral("Title"),    QStringLiteral("Author"),   QStringLiteral("Comments"),
                               QStringLiteral("Keywords"), QStringLiteral("Subject"),  QStringLiteral("Category"),
                               QStringLiteral("Manager"),  QStringLiteral("Company"),  QStringLiteral("Version")};

// Any exception thrown while reading the property counts as an absent value, so one bad property
// does not end the document.
QString customOrEmpty(PropertyDocument &document, const QString &name)
{
    try {
        return document.hasCustom(name) ? document.customValue(name) : QString();
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

IndexReadPass::IndexReadPass(ProgressSink &progress, Messages &messages)
    : m_progress(progress)
    , m_messages(messages)
{
}

IndexValueList IndexReadPass::readTags(PropertyDocument &document, const QStringList &displayTags)
{
    IndexValueList values;
    values.reserve(displayTags.size());
    // Each display tag gets exactly one value, in the same order as the tags, even when every read
    // fails.
    for (const QString &tag : displayTags) {
        QString value;
        try {
            const QString name = trimAnsi(tag);
            // The name is tried as given, then in lower case. For example, "Project" is tried
            // first, then "project".
            value = customOrEmpty(document, name);
            if (value.isEmpty())
                value = customOrEmpty(document, name.toLower());
            // A custom property never stands in for a built-in of the same name.
            if (BuiltInTags.contains(name)) {
                // contains compares case-sensitively, so only an exact match such as "Title" goes
                // here. A tag written "title" is read as a custom property. A failed built-in read
                // leaves the value empty rather than keeping the custom one.
                value.clear();
                try {
                    value = document.builtIn(name);
                } catch (const std::exception &) {
                }
            }
        } catch (const std::exception &) {
            // An error anywhere in this tag only empties its value. The remaining tags are still
            // read.
            value.clear();
        }
        // An empty value becomes IndexEntryWriter::UnknownValue, so the writer receives some text
        // for every tag.
        values.append({tag, value.isEmpty() ? IndexEntryWriter::UnknownValue : value});
    }
    return values;
}

IndexReadReport IndexReadPass::ReadIndexDocuments(const QStringList &paths, const QStringList &displayTags,
                                                  const IndexEntryWriter &writer, CategoryIndex &index,
                                                  const std::function<bool()> &running)
{
    IndexReadReport report;
    // With no paths, or when already stopped, no progress is shown and no reader is launched. All
    // counts in the report stay at zero.
    if (paths.isEmpty() || !running())
        return report;

    const DocumentBatches batches = SortByDocumentKind(paths);
    const QStringList &doc = batches.doc, &ppt = batches.ppt, &xls = batches.xls;
    const int total = ShowPassProgress(m_progress, batches, ReadingCaption);

    std::unique_ptr<PropertyReader> reader;
    // Every return path calls this, so the progress window is always hidden and the reader
    // released.
    auto end = [&] {
        m_progress.hideWindow();
        reader.reset();
    };

    int completed = 0;
    // Kinds are read in the order xls, doc, ppt. A kind with no paths launches no reader.
    for (const QStringList *kind : {&xls, &doc, &ppt}) {
        if (kind->isEmpty())
            continue;
        // A new reader is launched for each kind. The previous reader was released at the end of
        // the last kind.
        reader = LaunchPropertyReader(&createPropertyReader, m_messages, &report.failureText);
        if (!reader) {
            report.readerFailed = true;
            end();
            return report;
        }
        // Lets the progress window handle pending events, such as a stop request, before running
        // is asked.
        m_progress.processEvents();
        if (!running()) {
            report.stopped = true;
            end();
            return report;
        }

        for (const QString &path : *kind) {
            m_progress.processEvents();
            if (!running()) {
                report.stopped = true;
                end();
                return report;
            }
            m_progress.setStatus(QStringLiteral("Opening Document: ") + path);
            std::unique_ptr<PropertyDocument> document;
            try {
                // If the call throws, document stays null, so the path is counted as unopened,
                // just as when the call returns null.
                document = reader->getdocumentproperties(path);
            } catch (const std::exception &) {
            }
            if (!document) {
                report.unopened << path;
                continue;
            }
            m_progress.setStatus(QStringLiteral("Reading Document: ") + path);
            const IndexValueList values = readTags(*document, displayTags);
            QString title;
            try {
                title = document->builtIn(QStringLiteral("Title"));
            } catch (const std::exception &) {
            }
            // Reading only: nothing may be written back when the document is released.
            document->discard();
            document.reset();

            IndexEntry entry = writer.WriteIndexEntry(values, path, title);
            QString entryText;
            for (const QString &line : entry.lines)
                entryText += line + QStringLiteral("\r\n");
            index.add(entry.category, {entry.linkText, path, entryText});
            ++report.read;

            // The count shown is the number finished before this document, so the first document
            // shows "0 of N".
            m_progress.setStatus(QStringLiteral("Completed File: %1 of %2 %3").arg(completed).arg(total).arg(path));
            ++completed;
            m_progress.step();
            m_progress.processEvents();
        }
        // Releases this kind's reader before the next kind launches its own.
        reader.reset();
    }

    m_progress.processEvents();
    m_progress.setStatus(QStringLiteral("Office Document Index Build Complete"));
    // Several rounds of events give the final status a chance to show before the window is hidden.
    for (int i = 0; i < 3; ++i)
        m_progress.processEvents();
    end();
    return report;
}
