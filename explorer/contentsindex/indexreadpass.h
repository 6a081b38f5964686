#pragma once
// The reading pass of the contents index: opens each found document (one property
// reader per kind, .xls then .doc then .ppt), reads the displayed tags, has the entry
// written and files it under its category.
#include "explorer/contentsindex/categoryindex.h"
#include "explorer/contentsindex/indexentrywriter.h"

#include <QStringList>
#include <functional>

class Messages;
class ProgressSink;
class PropertyDocument;

struct IndexReadReport {
    int read = 0;             // filed in the category index
    QStringList unopened;     // could not be opened
    bool stopped = false;     // the running flag went down before the end
    bool readerFailed = false;
    QString failureText;
};

class IndexReadPass {
public:
    IndexReadPass(ProgressSink &progress, Messages &messages);

    // `running` is asked before each kind and each document; when it answers false the
    // pass ends after the current document.
    IndexReadReport ReadIndexDocuments(const QStringList &paths, const QStringList &displayTags,
                                       const IndexEntryWriter &writer, CategoryIndex &index,
                                       const std::function<bool()> &running);

    // The value list of one opened document.
    static IndexValueList readTags(PropertyDocument &document, const QStringList &displayTags);

private:
    ProgressSink &m_progress;
    Messages &m_messages;
};
