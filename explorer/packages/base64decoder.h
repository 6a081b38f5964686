#pragma once
// A streaming decoder of the standard Base64 alphabet (RFC 2045): fed in chunks of any
// size and split, it skips line breaks and blanks and keeps at most three characters
// between calls, so a document of any size decodes with flat memory.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class Base64Decoder {
public:
    // The decoder's own error codes, as the log shows them after "Error Code: ".
    enum Error { NoError = 0, InvalidCharacter = 1, DataAfterPadding = 2, Truncated = 3 };

    // Appends the bytes that `chunk` completes to `out`; false on the first error.
    bool feed(QByteArrayView chunk, QByteArray &out);
    // Ends the text; false when it ends inside a group (one without its "=" included).
    bool finish(QByteArray &out);

    Error error() const { return m_error; }
    QString errorText() const;
    // Characters taken so far (blanks included), where an error was found.
    qint64 position() const { return m_position; }

private:
    bool fail(Error error);

    quint32 m_bits = 0;
    int m_count = 0;   // significant characters of the current group
    int m_padding = 0; // "=" seen at the end of the current group
    bool m_ended = false;
    qint64 m_position = 0;
    Error m_error = NoError;
};
