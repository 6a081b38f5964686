/*
 * Supplies property readers through a replaceable factory; by default a reader reads a compound
 * file's property sets and wraps them in an OleDocument. A factory installed through
 * setPropertyReaderFactory stays in use until a null factory brings the default back.
 */
#include "propertystore.h"

#include "compoundfile.h"
#include "oledocument.h"


namespace {

class OlePropertyReader : public PropertyReader {
public:
    std::unique_ptr<PropertyDocument> getdocumentproperties(const QString &path) override
    {
        if (path.isEmpty())
            throw PropertyError(QStringLiteral("No document name was given."));
        return std::make_unique<OleDocument>(path, CompoundFile::readProperties(path));
    }
};

std::unique_ptr<PropertyReader> makeOleReader()
{
    return std::make_unique<OlePropertyReader>();
}

PropertyReaderFactory &currentFactory()
{
    static PropertyReaderFactory factory = &makeOleReader;
    return factory;
}

} // namespace

std::unique_ptr<PropertyReader> createPropertyReader()
{
    std::unique_ptr<PropertyReader> reader = currentFactory()();
    if (!reader)
        throw PropertyError(QStringLiteral("The property reader cannot be created."));
    return reader;
}

PropertyReaderFactory setPropertyReaderFactory(PropertyReaderFactory factory)
{
    PropertyReaderFactory previous = currentFactory();
    currentFactory() = factory ? factory : &makeOleReader;
    // Returns null when the default was in use, so a caller can pass the result straight back to
    // restore it.
    return previous == &makeOleReader ? nullptr : previous;
}
