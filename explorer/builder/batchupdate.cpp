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

void BatchUpdate::setBuiltIn(PropertyDocument &doc, const QString &name, const QString &value)
{
    try {
        doc.setBuiltIn(name, value);
    } catch (const std::exception &e) {
        builtInNotWritten(doc, name, e);
    }
}

QString BatchUpdate::completeText() const
{
    return QStringLiteral("Update Complete");
}

std::optional<QString> BatchUpdate::writeDocument(PropertyDocument &doc)
{
    const BuilderFields &f = m_fields;
    for (const auto &[name, value] : f.builtInFields())
        if (!value.isEmpty())
            setBuiltIn(doc, name, value);

    for (const auto &[name, value] : f.customFields()) {
        if (value.isEmpty())
            continue;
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
        const QString name = trimAnsi(row.name);
        const QString value = trimAnsi(row.value);
        if (value.isEmpty())
            continue;
        if (isBuilderBuiltInName(name)) {
            setBuiltIn(doc, name, value);
            continue;
        }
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
    return std::nullopt;
}
