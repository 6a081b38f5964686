#pragma once
// The frame shared by the builder's update and removal passes: sorting the batch by
// document kind, one reader per kind (.ppt, .xls, .doc), progress texts, and the
// report at the end. A subclass writes one opened document.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

class Messages;
class ProgressSink;
class PropertyDocument;
class PropertyReader;

struct PassReport {
    enum class Stop { None, NoFiles, ReaderFailed, WriteFailed };
    Stop stop = Stop::None;
    QString failedDocument; // WriteFailed: the document left untouched
    QString failureText;
    QStringList updated;      // written and saved
    QStringList unopened;     // could not be opened
    QStringList notSaved;     // written, but saving failed (file left as it was)
    QStringList notSupported; // .mdb and paths of no document kind
    QStringList notReached;   // not tried because the pass stopped
    QStringList builtInsNotWritten; // "document: property (reason)"; the rest of the document was saved
    // The text and kind of the box at the end of the pass.
    bool clean() const;
    QString finalText() const;
};

class DocumentPass {
public:
    DocumentPass(ProgressSink &progress, Messages &messages);
    virtual ~DocumentPass();

    // Runs the pass over `batchFiles`. `reader` is the builder's reader variable: replaced for
    // each kind and released at the end.
    PassReport run(const QStringList &batchFiles, std::unique_ptr<PropertyReader> &reader);

protected:
    // Writes one document. Returns the failure text when the document must be left
    // untouched and the pass stopped.
    virtual std::optional<QString> writeDocument(PropertyDocument &doc) = 0;
    // Caption while the pass runs.
    virtual QString runningText() const = 0;
    // Caption and status at the end of the pass.
    virtual QString completeText() const = 0;
    // A built-in that could not be written is passed by; the report names it at the end.
    void builtInNotWritten(const PropertyDocument &doc, const QString &name, const std::exception &e);

private:
    void finish(PassReport &report, std::unique_ptr<PropertyReader> &reader);

    ProgressSink &m_progress;
    Messages &m_messages;
    QStringList m_builtInsNotWritten;
};
