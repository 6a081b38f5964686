/*
 * Removes from one open document the properties that a builder profile marks with the word
 * "remove". writeDocument goes through the profile's rows first and then its fixed fields. A
 * built-in property is cleared to empty text and a custom one is deleted. The DocumentPass base
 * receives the document through this override.
 */
#include "explorer/propertyremoval.h"

#include "platform/propertystore/propertystore.h"
#include "platform/textfile.h"

namespace {

void clearBuiltIn(PropertyDocument &doc, const QString &name)
{
    // A built-in that cannot be set is skipped, so one failure does not stop the remaining
    // removals.
    try {
        doc.setBuiltIn(name, QString());
    } catch (const std::exception &) {
    }
}

void removeCustom(PropertyDocument &doc, const QString &name)
{
    try {
        doc.removeCustom(name);
    } catch (const std::exception &) {
        // most often the document does not have it
    }
}

} // namespace

PropertyRemoval::PropertyRemoval(const BuilderFields &fields, const QList<BuilderRow> &rows, ProgressSink &progress,
                                 Messages &messages)
    : DocumentPass(progress, messages)
    , m_fields(fields)
    , m_rows(rows)
{
}

// A value is marked when, trimmed by trimAnsi, it reads "remove" in any case: " Remove " counts
// and "removed" does not.
bool PropertyRemoval::isMarked(const QString &value)
{
    return trimAnsi(value).compare(QLatin1String("remove"), Qt::CaseInsensitive) == 0;
}

QString PropertyRemoval::completeText() const
{
    return QStringLiteral("Property Removal Complete");
}

std::optional<QString> PropertyRemoval::writeDocument(PropertyDocument &doc)
{
    for (const BuilderRow &row : m_rows) {
        if (!isMarked(row.value))
            continue;
        const QString name = trimAnsi(row.name);
        // A row naming a built-in has that property emptied; every other row name is removed as a
        // custom property.
        if (isBuilderBuiltInName(name))
            clearBuiltIn(doc, name);
        else
            removeCustom(doc, name);
    }

    const BuilderFields &f = m_fields;
    const QList<QPair<QString, QString>> builtIns {
        {QStringLiteral("Title"), f.title},       {QStringLiteral("Keywords"), f.keywords},
        {QStringLiteral("Category"), f.category}, {QStringLiteral("Subject"), f.subject},
        {QStringLiteral("Company"), f.company},   {QStringLiteral("Author"), f.author},
        {QStringLiteral("Comments"), f.comments}};
    for (const auto &[name, value] : builtIns)
        if (isMarked(value))
            clearBuiltIn(doc, name);

    // These four fields are custom properties, not built-ins, so they are deleted rather than
    // emptied.
    const QList<QPair<QString, QString>> customs {
        {QStringLiteral("Description"), f.description},
        {QStringLiteral("Copyright"), f.copyright},
        {QStringLiteral("Language"), f.language},
        {QStringLiteral("document number"), f.documentNumber}};
    for (const auto &[name, value] : customs)
        if (isMarked(value))
            removeCustom(doc, name);
    // No message is returned for the document, since each failed removal was already ignored
    // above.
    return std::nullopt;
}
