/*
 * Reads one document's properties for the builder. run starts a new reader, opens the path, fills
 * the eleven fields from fixed built-in and custom names, and reads a value for each named grid
 * row. It then discards the document so nothing is written back. Single reads that fail give empty
 * strings through the two helpers, so only a missing reader or an unopened document changes the
 * outcome.
 */
#include "explorer/builder/readproperties.h"

#include "platform/messages.h"
#include "platform/propertystore/propertystore.h"
#include "platform/textfile.h"
#include "explorer/shared/passreader.h"

namespace {

QString readBuiltIn(const PropertyDocument &doc, const QString &name)
{
    try {
        return doc.builtIn(name);
    } catch (const std::exception &) {
        return {};
    }
}

QString readCustom(const PropertyDocument &doc, const QString &name)
{
    try {
        return doc.customValue(name);
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

ReadProperties::Result ReadProperties::run(const QString &path, const QStringList &rowNames,
                                           std::unique_ptr<PropertyReader> &reader, Messages &messages)
{
    Result result;
    reader.reset();
    reader = LaunchPropertyReader(&createPropertyReader, messages);
    if (!reader) {
        // The fields stay empty; any message about the failed start is left to
        // LaunchPropertyReader, which is handed messages.
        result.outcome = Outcome::NoReader;
        return result;
    }

    std::unique_ptr<PropertyDocument> doc;
    try {
        doc = reader->getdocumentproperties(path);
    } catch (const std::exception &) {
        // The reader is released on both open failures; on success it stays in `reader` for the
        // caller.
        messages.error(QStringLiteral("Unable To Open Document - Error SelFile(1)"));
        reader.reset();
        result.outcome = Outcome::NotOpened;
        return result;
    }
    if (!doc) {
        messages.error(QStringLiteral("Unable To Open Document - Error SelFile(1)"));
        reader.reset();
        result.outcome = Outcome::NotOpened;
        return result;
    }

    BuilderFields &f = result.fields;
    f.keywords = readBuiltIn(*doc, QStringLiteral("Keywords"));
    f.description = readCustom(*doc, QStringLiteral("Description"));
    f.title = readBuiltIn(*doc, QStringLiteral("Title"));
    f.category = readBuiltIn(*doc, QStringLiteral("Category"));
    f.subject = readBuiltIn(*doc, QStringLiteral("Subject"));
    f.company = readBuiltIn(*doc, QStringLiteral("Company"));
    f.author = readBuiltIn(*doc, QStringLiteral("Author"));
    f.copyright = readCustom(*doc, QStringLiteral("Copyright"));
    f.language = readCustom(*doc, QStringLiteral("Language"));
    f.comments = readBuiltIn(*doc, QStringLiteral("Comments"));
    f.documentNumber = readCustom(*doc, QStringLiteral("document number"));

    for (const QString &raw : rowNames) {
        const QString name = trimAnsi(raw);
        if (name.isEmpty()) {
            // The nullopt keeps rowValues aligned with rowNames index by index, so the caller can
            // match each entry to its row.
            result.rowValues << std::nullopt;
            continue;
        }
        // The trimmed name picks the lookup: names that isBuilderBuiltInName accepts are read as
        // built-ins, and all others as custom properties.
        result.rowValues << (isBuilderBuiltInName(name) ? readBuiltIn(*doc, name) : readCustom(*doc, name));
    }
    // A read changes nothing; make sure releasing the document writes nothing.
    doc->discard();
    return result;
}
