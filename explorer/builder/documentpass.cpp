/*
 * Runs one pass of property writes over a batch of paths and reports the outcome in a message box.
 * run sorts the batch into .ppt, .xls and .doc lists and launches a fresh reader for each
 * non-empty list in that order. For each path it opens the document, hands it to the subclass's
 * writeDocument, then commits it. Open and save failures are recorded and skipped, while a reader
 * that cannot start or a failed write stops the pass and lists everything after it as not reached.
 * Every exit goes through finish, which copies the built-ins collected by builtInNotWritten into
 * the report, releases the reader and shows the final box.
 */
#include "explorer/builder/documentpass.h"

#include "explorer/shared/documentkind.h"
#include "explorer/shared/progresssink.h"
#include "platform/messages.h"
#include "platform/propertystore/propertystore.h"
#include "explorer/shared/passreader.h"

namespace {

QString section(const QString &heading, const QStringList &paths)
{
    // An empty list gives an empty string, so a section appears only when it has entries;
    // otherwise it is a blank line, the heading, and one CR LF line for each line cutList returns.
    if (paths.isEmpty())
        return {};
    QString text = QStringLiteral("\r\n\r\n") + heading;
    for (const QString &line : cutList(paths))
        text += QStringLiteral("\r\n") + line;
    return text;
}

} // namespace

bool PassReport::clean() const
{
    // NoFiles counts as clean, so an empty batch ends in an information box; any entry in a
    // failure list makes the report unclean even when the pass ran to its end.
    return (stop == Stop::None || stop == Stop::NoFiles) && unopened.isEmpty() && notSaved.isEmpty()
        && notSupported.isEmpty() && notReached.isEmpty() && builtInsNotWritten.isEmpty();
}

QString PassReport::finalText() const
{
    QString text;
    // The headline depends only on the stop kind; the sections below are appended for every kind,
    // each only when its list has entries.
    switch (stop) {
    case Stop::None:
    case Stop::NoFiles:
        text = QStringLiteral("Update Complete");
        break;
    case Stop::ReaderFailed:
        text = QStringLiteral("Update Not Complete\r\n\r\nThe property reader could not be started: ") + failureText;
        break;
    case Stop::WriteFailed:
        text = QStringLiteral("Update Not Complete\r\n\r\nThe update stopped at ") + failedDocument + QStringLiteral(": ")
            + failureText + QStringLiteral("\r\nNothing was written to that document.");
        break;
    }
    text += section(QStringLiteral("These documents could not be opened and were not updated:"), unopened);
    text += section(QStringLiteral("These documents could not be saved and were left as they were:"), notSaved);
    text += section(QStringLiteral("These files are not .doc, .xls or .ppt documents and were not updated:"), notSupported);
    text += section(QStringLiteral("These documents were not updated because the update stopped:"), notReached);
    text += section(QStringLiteral("These properties could not be written (the rest of each document was saved):"),
                    builtInsNotWritten);
    return text;
}

DocumentPass::DocumentPass(ProgressSink &progress, Messages &messages)
    : m_progress(progress)
    , m_messages(messages)
{
}

DocumentPass::~DocumentPass() = default;

PassReport DocumentPass::run(const QStringList &batchFiles, std::unique_ptr<PropertyReader> &reader)
{
    PassReport report;
    // An empty batch still goes through finish, so the final box follows this message.
    if (batchFiles.isEmpty()) {
        m_messages.information(QStringLiteral("There are no files selected for Update!"));
        report.stop = PassReport::Stop::NoFiles;
        finish(report, reader);
        return report;
    }

    m_progress.processEvents();
    m_progress.setStatus(QStringLiteral("Building Office Update List"));
    const DocumentBatches batches = SortByDocumentKind(batchFiles);
    const QStringList &doc = batches.doc, &ppt = batches.ppt, &xls = batches.xls;
    // notSupported is built from the whole batch rather than the sorted lists, so it is known
    // before any document is opened and is reported even when the pass stops early.
    for (const QString &path : batchFiles) {
        const DocKind kind = DocumentKind(path);
        // A blank line of a path list is no file.
        if (kind == DocKind::Mdb || (kind == DocKind::None && !path.isEmpty()))
            report.notSupported << path;
    }

    // completed starts at zero and is shown before it is incremented, so the first finished file
    // reads "0 of N", where N is the count ShowPassProgress returned.
    const int total = ShowPassProgress(m_progress, batches, runningText());

    int completed = 0;
    // The kinds run in this fixed order; the index k lets a stop list the current kind and every
    // later one as not reached.
    const QList<const QStringList *> kinds {&ppt, &xls, &doc};
    for (int k = 0; k < kinds.size(); ++k) {
        const QStringList &paths = *kinds.at(k);
        if (paths.isEmpty())
            continue;
        // The previous reader is released before a new one is launched, so only one reader is held
        // at a time.
        reader.reset();
        reader = LaunchPropertyReader(&createPropertyReader, m_messages, &report.failureText);
        if (!reader) {
            m_progress.hideWindow();
            report.stop = PassReport::Stop::ReaderFailed;
            // Starts at k itself, because none of the documents of the kind whose reader failed
            // were tried.
            for (int rest = k; rest < kinds.size(); ++rest)
                report.notReached << *kinds.at(rest);
            finish(report, reader);
            return report;
        }

        for (int i = 0; i < paths.size(); ++i) {
            const QString &p = paths.at(i);
            m_progress.setStatus(QStringLiteral("Opening Document: ") + p);
            std::unique_ptr<PropertyDocument> document;
            // An exception while opening is treated like a null result: the path goes to unopened
            // and the loop moves on.
            try {
                document = reader->getdocumentproperties(p);
            } catch (const std::exception &) {
            }
            if (!document) {
                report.unopened << p;
                continue;
            }

            m_progress.setStatus(QStringLiteral("Updating Document: ") + p);
            const std::optional<QString> failure = writeDocument(*document);
            if (failure) {
                // Keep the document whole: none of its changes reach the file.
                document->discard();
                document.reset();
                report.stop = PassReport::Stop::WriteFailed;
                report.failedDocument = p;
                report.failureText = *failure;
                // paths.mid(i + 1) holds the rest of this kind; the failing document is named
                // through failedDocument, not notReached. For example, a failure at i = 2 of five
                // paths lists paths 3 and 4.
                report.notReached << paths.mid(i + 1);
                for (int rest = k + 1; rest < kinds.size(); ++rest)
                    report.notReached << *kinds.at(rest);
                finish(report, reader);
                return report;
            }

            m_progress.setStatus(QStringLiteral("Saving Document Updates: ") + p);
            try {
                // A save failure affects only this document: its changes are discarded, the
                // exception text is kept beside the path, and it is neither counted as completed
                // nor stepped on the bar.
                document->commit();
            } catch (const std::exception &e) {
                document->discard();
                report.notSaved << p + QStringLiteral(" - ") + QString::fromStdString(e.what());
                continue;
            }
            document.reset();
            report.updated << p;

            m_progress.setStatus(QStringLiteral("Completed File: ") + QString::number(completed) + QStringLiteral(" of ")
                                 + QString::number(total) + QLatin1Char(' ') + p);
            ++completed;
            m_progress.step();
            m_progress.processEvents();
        }
        reader.reset();
    }

    m_progress.setCaption(completeText());
    m_progress.processEvents();
    m_progress.setStatus(completeText());
    m_progress.processEvents();
    finish(report, reader);
    return report;
}

void DocumentPass::builtInNotWritten(const PropertyDocument &doc, const QString &name, const std::exception &e)
{
    // Entries gather in the member across every document of the pass and reach the report only
    // through finish, in the form "path: name (reason)".
    m_builtInsNotWritten << doc.path() + QStringLiteral(": ") + name + QStringLiteral(" (")
            + QString::fromStdString(e.what()) + QLatin1Char(')');
}

void DocumentPass::finish(PassReport &report, std::unique_ptr<PropertyReader> &reader)
{
    report.builtInsNotWritten = m_builtInsNotWritten;
    reader.reset();
    m_progress.processEvents();
    m_progress.setBarVisible(false);
    m_progress.processEvents();
    m_progress.hideWindow();
    m_progress.processEvents();
    // A clean report gives an information box, an unclean report whose pass ran to its end gives a
    // warning, and an unclean report whose pass stopped gives an error.
    const QString text = report.finalText();
    if (report.clean())
        m_messages.information(text);
    else if (report.stop == PassReport::Stop::None)
        m_messages.warning(text);
    else
        m_messages.error(text);
}
