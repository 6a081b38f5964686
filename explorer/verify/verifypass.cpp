/*
 * Runs one verify pass over a list of documents, checking each one's properties against the rule
 * rows of a grid and listing it in the passed or failed pane sink. The files are sorted by
 * document kind and handled in batches (spreadsheets, then word documents, then presentations),
 * with a new property reader launched for each batch. Each document is opened, checked with
 * checkDocument, and discarded without being written. Both panes start with a heading and blank
 * line, and a complete run ends each with a summary count. The caller's reader pointer is reset on
 * every return.
 */
#include "explorer/verify/verifypass.h"

#include "explorer/shared/documentkind.h"
#include "explorer/shared/progresssink.h"
#include "explorer/verify/panesink.h"
#include "platform/messages.h"
#include "platform/textfile.h"
#include "explorer/shared/passreader.h"

namespace {

// Heads the summary block at the end of both panes.
const QString SummaryLine = QStringLiteral("------------ SUMMARY ------------");

// Built-ins the rules read by name; any other name is a custom property.
const QStringList &ruleBuiltIns()
{
    // Matching is case-sensitive, so a rule named "title" is not in this list and is looked up as
    // a custom property.
    static const QStringList names {QStringLiteral("Manager"), QStringLiteral("Keywords"), QStringLiteral("Title"),
                                    QStringLiteral("Category"), QStringLiteral("Subject"), QStringLiteral("Company"),
                                    QStringLiteral("Author"), QStringLiteral("Comments")};
    return names;
}

} // namespace

VerifyPass::VerifyPass(const GridModel &rules, const QString &schemaName, ProgressSink &progress, Messages &messages,
                       PaneSink &passed, PaneSink &failed, PropertyReaderFactory factory)
    : m_rules(rulesOf(rules))
    , m_schemaName(schemaName)
    , m_progress(progress)
    , m_messages(messages)
    , m_passed(passed)
    , m_failed(failed)
    , m_factory(factory ? factory : &createPropertyReader)
{
}

QString VerifyPass::passedHeading(const QString &schemaName)
{
    return QStringLiteral("Listing of files that passed the checks - based on schema: ") + schemaName;
}

QString VerifyPass::failedHeading(const QString &schemaName)
{
    // The failed pane opens with this line; splitResults splits a saved results file before it.
    return QStringLiteral("Listing of files that failed the checks - based on schema: ") + schemaName;
}

QList<VerifyPass::Rule> VerifyPass::rulesOf(const GridModel &grid)
{
    QList<Rule> rules;
    // Row 0 is skipped as the heading row; column 0 holds the property name and column 1 the
    // required value.
    for (int r = 1; r < grid.rowCount(); ++r) {
        const QString name = trimAnsi(grid.cell(0, r));
        // A blank row would fail every document once, naming no property.
        if (name.isEmpty())
            continue;
        rules.append({name, trimAnsi(grid.cell(1, r))});
    }
    return rules;
}

QString VerifyPass::currentValue(const PropertyDocument &doc, const QString &name)
{
    // A built-in that throws gives an empty value with no custom lookup; a custom name is tried as
    // written, then lowercased (for example "Owner", then "owner"), and any failure gives an empty
    // value.
    try {
        if (ruleBuiltIns().contains(name))
            return doc.builtIn(name);
    } catch (const std::exception &) {
        return {};
    }
    try {
        return doc.customValue(name);
    } catch (const std::exception &) {
    }
    try {
        return doc.customValue(name.toLower());
    } catch (const std::exception &) {
    }
    return {};
}

QStringList VerifyPass::checkDocument(const PropertyDocument &doc, const QString &path, const QList<Rule> &rules)
{
    // The first line is always the path, so any later line is a broken rule and a size above 1
    // marks a failure.
    QStringList lines {path};
    for (const Rule &rule : rules) {
        const QString value = currentValue(doc, rule.name);
        // A non-empty required value must match exactly: required "Draft" with value "" gives a
        // mismatch line showing an empty current value. An empty required value only asks for some
        // value, so value "x" passes.
        if (value != rule.required && !rule.required.isEmpty()) {
            lines << QLatin1Char(' ') + rule.name + QStringLiteral(" is not the required value, current value is: ") + value
                    + QStringLiteral(" and the required value is: ") + rule.required;
        } else if (value.isEmpty() && rule.required.isEmpty()) {
            lines << QLatin1Char(' ') + rule.name + QStringLiteral(" is not present, this is a required field");
        }
    }
    return lines;
}

VerifyReport VerifyPass::run(const QStringList &files, std::unique_ptr<PropertyReader> &reader)
{
    VerifyReport report;
    // The total counts every listed file, including ones that cannot be opened.
    report.total = int(files.size());
    m_passed.clear();
    m_failed.clear();
    m_passed.addLine(passedHeading(m_schemaName));
    m_failed.addLine(failedHeading(m_schemaName));
    m_failed.addLine(QString());
    m_passed.addLine(QString());

    // Resets the caller's reader on every return from here on, the early ones included.
    struct ReleaseReader {
        std::unique_ptr<PropertyReader> &reader;
        ~ReleaseReader() { reader.reset(); }
    } release {reader};

    // With no files the panes keep only their headings, and no summary is written.
    if (files.isEmpty()) {
        m_messages.information(QStringLiteral("There are no files selected for verification!"));
        report.stop = VerifyReport::Stop::NoFiles;
        return report;
    }

    m_progress.processEvents();
    m_progress.setStatus(QStringLiteral("Building Office Verfication List"));
    const DocumentBatches batches = SortByDocumentKind(files);
    const QStringList &doc = batches.doc, &ppt = batches.ppt, &xls = batches.xls;
    const int total = ShowPassProgress(m_progress, batches, QStringLiteral("Performing Verification of file(s), Please wait..."));

    int completed = 0;
    // Empty batches are skipped, and the previous batch's reader is released before the next one
    // is launched.
    for (const QStringList *paths : {&xls, &doc, &ppt}) {
        if (paths->isEmpty())
            continue;
        reader.reset();
        reader = LaunchPropertyReader(m_factory, m_messages);
        // If a reader cannot be launched the run stops here with the counts so far, and neither
        // pane gets a summary.
        if (!reader) {
            m_progress.hideWindow();
            report.stop = VerifyReport::Stop::ReaderFailed;
            return report;
        }

        for (const QString &p : *paths) {
            m_progress.setStatus(QStringLiteral("Opening Document: ") + p);
            // Cleared for each file, so if the last file could not be opened the buffer ends
            // empty.
            report.lastBuffer.clear();
            std::unique_ptr<PropertyDocument> document;
            try {
                // A thrown error is treated like a null document: the file is listed as failed to
                // open and counted as failed.
                document = reader->getdocumentproperties(p);
            } catch (const std::exception &) {
            }
            if (!document) {
                m_failed.addLine(QStringLiteral("Failed to open: ") + p);
                ++report.failed;
                continue;
            }
            m_progress.setStatus(QStringLiteral("Reading Document: ") + p);
            report.lastBuffer = checkDocument(*document, p, m_rules);
            // Verifying never writes to a document.
            document->discard();
            document.reset();

            QStringList lines = report.lastBuffer;
            lines << QString();
            if (report.lastBuffer.size() > 1) {
                m_failed.addLines(lines);
                ++report.failed;
            } else {
                m_passed.addLines(lines);
            }
            // The count is printed before it is incremented, so the first of 5 files reads "0 of
            // 5".
            m_progress.setStatus(QStringLiteral("Completed File: ") + QString::number(completed) + QStringLiteral(" of ")
                                 + QString::number(total) + QLatin1Char(' ') + p);
            ++completed;
            m_progress.step();
            m_progress.processEvents();
        }
        // The progress window is hidden at the end of each batch.
        m_progress.hideWindow();
    }

    m_progress.setCaption(QStringLiteral("Verification Complete"));
    m_progress.processEvents();
    m_progress.setStatus(QStringLiteral("Verification Complete"));
    m_progress.processEvents();
    m_progress.setBarVisible(false);
    m_progress.processEvents();
    m_progress.processEvents();
    // The optional end pause runs while the finished window is still shown.
    if (m_endPause)
        m_endPause();
    m_progress.hideWindow();

    // For example, 5 files with 2 failures give "2 of 5 failed verification." and "3 of 5 passed
    // verification."
    m_failed.addLines({QString(), SummaryLine,
                       QString::number(report.failed) + QStringLiteral(" of ") + QString::number(report.total)
                           + QStringLiteral(" failed verification.")});
    m_passed.addLines({QString(), SummaryLine,
                       QString::number(report.total - report.failed) + QStringLiteral(" of ")
                           + QString::number(report.total) + QStringLiteral(" passed verification.")});
    return report;
}
