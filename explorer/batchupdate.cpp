/*
 * Writes one batch of property values into a document in three passes: the seven built-in fields,
 * then the four custom fields, then the grid rows. Any value that is empty is skipped. A built-in
 * write that throws is ignored and the work goes on. A custom property that cannot be written
 * either way ends the document and returns a message naming it.
 */
#include "explorer/batchupdate.h"

#include "platform/propertystore/propertystore.h"
#include "platform/textfile.h"

namespace {

// Built-in writes are best effort. Any std::exception is swallowed, so one rejected built-in never
// stops the fields or rows that follow it.
void setBuiltInQuietly(PropertyDocument &doc, const QString &name, const QString &value)
{
    try {
        doc.setBuiltIn(name, value);
    } catch (const std::exception &) {
        // a failed built-in write is passed by
    }
}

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

QString BatchUpdate::completeText() const
{
    return QStringLiteral("Update Complete");
}

std::optional<QString> BatchUpdate::writeDocument(PropertyDocument &doc)
{
    const BuilderFields &f = m_fields;
    const QList<QPair<QString, QString>> builtIns {
        {QStringLiteral("Title"), f.title},       {QStringLiteral("Keywords"), f.keywords},
        {QStringLiteral("Category"), f.category}, {QStringLiteral("Subject"), f.subject},
        {QStringLiteral("Company"), f.company},   {QStringLiteral("Author"), f.author},
        {QStringLiteral("Comments"), f.comments}};
    // Empty fields are skipped, so a blank field leaves the document's existing value in place
    // rather than clearing it.
    for (const auto &[name, value] : builtIns)
        if (!value.isEmpty())
            setBuiltInQuietly(doc, name, value);

    const QList<QPair<QString, QString>> customs {
        {QStringLiteral("Description"), f.description},
        {QStringLiteral("Copyright"), f.copyright},
        {QStringLiteral("Language"), f.language},
        {QStringLiteral("document number"), f.documentNumber}};
    for (const auto &[name, value] : customs) {
        if (value.isEmpty())
            continue;
        // Fields try setCustomValue first and fall back to addCustom when the set throws. Only
        // when both throw does the method return, leaving the remaining fields and every row
        // unwritten.
        try {
            doc.setCustomValue(name, value);
        } catch (const std::exception &) {
            try {
                doc.addCustom(name, value);
            } catch (const std::exception &e) {
                return failureText(name, e);
            }
        }
    }

    // Rows come after the fields, so a row naming the same property wins.
    for (const BuilderRow &row : m_rows) {
        // Both name and value are trimmed with trimAnsi, so a value made only of spaces counts as
        // empty and its row is skipped.
        const QString name = trimAnsi(row.name);
        const QString value = trimAnsi(row.value);
        if (value.isEmpty())
            continue;
        // Built-in names match case-sensitively. For example, "Title" goes to setBuiltInQuietly,
        // while "title" is written as a custom property.
        if (isBuilderBuiltInName(name)) {
            setBuiltInQuietly(doc, name, value);
            continue;
        }
        // Rows try the opposite order from the fields: addCustom first, then setCustomValue when
        // the add throws.
        try {
            doc.addCustom(name, value);
        } catch (const std::exception &) {
            try {
                doc.setCustomValue(name, value);
            } catch (const std::exception &e) {
                return failureText(name, e);
            }
        }
    }
    // nullopt means every non-empty custom value was written and every non-empty built-in value
    // was attempted.
    return std::nullopt;
}
