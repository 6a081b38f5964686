/*
 * Writes the builder's field values and grid rows into each document it is given. writeDocument
 * writes the built-in fields, then the custom fields, then the rows, and skips empty values. A
 * built-in failure goes to builtInNotWritten and never stops the document. A custom property that
 * cannot be written either way ends the document with a message. Fields and rows are copied into
 * members at construction, so later edits in the builder do not change a pass already made.
 */
#include "explorer/builder/batchupdate.h"

#include "platform/propertystore/propertystore.h"
#include "platform/textfile.h"

namespace {

QString failureText(const QString &name, const std::exception &e)
{
    return QStringLiteral("the custom property \"") + name + QStringLiteral("\" could not be written (")
        + QString::fromStdString(e.what()) + QLatin1Char(')');
}

} // namespace

BatchUpdate::BatchUpdate(const BuilderFields &fields, const QList<BuilderRow> &rows, ProgressSink &progress,
                         Messages &messages)
    : DocumentPass(progress, messages)
    , m_fields(fields)
    , m_rows(rows)
{
}

// A built-in failure is handed to builtInNotWritten and returns normally, so the document's
// remaining writes still go on.
void BatchUpdate::setBuiltIn(PropertyDocument &doc, const QString &name, const QString &value)
{
    try {
        doc.setBuiltIn(name, value);
    } catch (const std::exception &e) {
        builtInNotWritten(doc, name, e);
    }
}

// Set when the document has the property, add when it has not; the other way is the
// second attempt. Asking first keeps exceptions off the path of every document.
std::optional<QString> BatchUpdate::writeCustom(PropertyDocument &doc, const QString &name, const QString &value)
{
    // hasCustom is asked once, before both attempts, so the fallback picks the other call using
    // that same answer.
    const bool exists = doc.hasCustom(name);
    try {
        if (exists)
            doc.setCustomValue(name, value);
        else
            doc.addCustom(name, value);
        return std::nullopt;
    } catch (const std::exception &) {
    }
    // Reached only after the first attempt threw. For example, for a property that exists,
    // setCustomValue was tried and addCustom is tried now.
    try {
        if (exists)
            doc.addCustom(name, value);
        else
            doc.setCustomValue(name, value);
    } catch (const std::exception &e) {
        return failureText(name, e);
    }
    return std::nullopt;
}

QString BatchUpdate::runningText() const
{
    return QStringLiteral("Updating Documents, Please Wait ...");
}

QString BatchUpdate::completeText() const
{
    return QStringLiteral("Update Complete");
}

std::optional<QString> BatchUpdate::writeDocument(PropertyDocument &doc)
{
    const BuilderFields &f = m_fields;
    // builtInFields gives seven pairs in a fixed order. An empty value leaves that property as the
    // document already has it.
    for (const auto &[name, value] : f.builtInFields())
        if (!value.isEmpty())
            setBuiltIn(doc, name, value);

    for (const auto &[name, value] : f.customFields()) {
        if (value.isEmpty())
            continue;
        // The first custom property that fails both ways returns at once, leaving later fields and
        // all rows unwritten for this document.
        if (auto failure = writeCustom(doc, name, value))
            return failure;
    }

    // Rows come after the fields, so a row naming the same property wins.
    for (const BuilderRow &row : m_rows) {
        // Names and values are trimmed, so a value of spaces alone is skipped like an empty one.
        const QString name = trimAnsi(row.name);
        const QString value = trimAnsi(row.value);
        if (value.isEmpty())
            continue;
        // The match is exact and case-sensitive. "Author" is set as a built-in, while "author"
        // goes through writeCustom.
        if (isBuilderBuiltInName(name)) {
            setBuiltIn(doc, name, value);
            continue;
        }
        if (auto failure = writeCustom(doc, name, value))
            return failure;
    }
    return std::nullopt;
}
