#pragma once
// Reads one document into the builder's fields and the values of its named grid rows.
#include "explorer/builder/builderfields.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class Messages;
class PropertyReader;

class ReadProperties {
public:
    enum class Outcome { Read, NoReader, NotOpened };
    struct Result {
        Outcome outcome = Outcome::Read;
        BuilderFields fields;
        // One entry per data row: the value read, or nullopt for a row with an empty name
        // (its cell keeps what it held).
        QList<std::optional<QString>> rowValues;
    };

    // `reader` is the builder's reader variable: a new reader is created into it. On a
    // document that cannot be opened the reader is released again; otherwise it is kept.
    // A field or row that cannot be read is left empty.
    static Result run(const QString &path, const QStringList &rowNames, std::unique_ptr<PropertyReader> &reader,
                      Messages &messages);
};
