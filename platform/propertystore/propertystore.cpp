// GLib before any Qt header: its "signals" field clashes with Qt's keyword.
#include <gsf/gsf-utils.h>

#include "propertystore.h"

#include "compoundfile.h"
#include "oledocument.h"

#include <mutex>

namespace {

class OlePropertyReader : public PropertyReader {
public:
    std::unique_ptr<PropertyDocument> getdocumentproperties(const QString &path) override
    {
        if (path.isEmpty())
            throw PropertyError(QStringLiteral("No document name was given."));
        auto streams = CompoundFile::readPropertyStreams(path);
        return std::make_unique<OleDocument>(path, std::move(streams.summary), std::move(streams.documentSummary));
    }
};

std::unique_ptr<PropertyReader> makeOleReader()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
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
    return previous == &makeOleReader ? nullptr : previous;
}
