/*
 * Builds the removal pass on top of DocumentPass. For each opened document, writeDocument walks
 * the grid rows and then the built-in and custom fields, and each value marked "remove" either
 * clears a built-in by writing an empty string or deletes a custom property. It always returns
 * nullopt, so it never stops the pass. A built-in that fails is reported through
 * builtInNotWritten, while a failed custom removal is passed over silently.
 */
#include "explorer/builder/propertyremoval.h"

#include "platform/propertystore/propertystore.h"
#include "platform/textfile.h"

namespace {

void removeCustom(PropertyDocument &doc, const QString &name)
{
    if (!doc.hasCustom(name))
        return; // most documents lack most of the names
    // A removal that throws leaves the property in place and is not reported.
    try {
        doc.removeCustom(name);
    } catch (const std::exception &) {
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

bool PropertyRemoval::isMarked(const QString &value)
{
    // Values such as "  remove " and "REMOVE" match, while "removed" does not.
    return trimAnsi(value).compare(QLatin1String("remove"), Qt::CaseInsensitive) == 0;
}

void PropertyRemoval::clearBuiltIn(PropertyDocument &doc, const QString &name)
{
    try {
        doc.setBuiltIn(name, QString());
    } catch (const std::exception &e) {
        builtInNotWritten(doc, name, e);
    }
}

QString PropertyRemoval::runningText() const
{
    return QStringLiteral("Removing Properties, Please Wait ...");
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
        if (isBuilderBuiltInName(name))
            clearBuiltIn(doc, name);
        else
            removeCustom(doc, name);
    }

    const BuilderFields &f = m_fields;
    for (const auto &[name, value] : f.builtInFields())
        if (isMarked(value))
            clearBuiltIn(doc, name);

    for (const auto &[name, value] : f.customFields())
        if (isMarked(value))
            removeCustom(doc, name);
    return std::nullopt;
}
