#pragma once
// The reading pass of the search: opens each found document's properties and keeps the
// documents whose properties satisfy every criterion.
#include "platform/propertystore/propertystore.h"

#include <QList>
#include <QString>
#include <QStringList>

class Messages;
class ProgressSink;

// One row of the criteria grid: a property name and the value searched for.
struct SearchCriterion {
    QString name;
    QString value;
    bool operator==(const SearchCriterion &) const = default;
};

struct MatchReport {
    QStringList matched;  // kept, in reading order
    QStringList unopened; // could not be opened, so never tested
    int opened = 0;       // documents opened and tested
    bool matchAll = false; // no usable criterion: every document kept unread
    bool stopped = false;  // the running flag was cleared before the end
    bool readerFailed = false;
    QString failureText;

    // Nothing matched only because no document could be opened.
    bool nothingOpened() const { return matched.isEmpty() && opened == 0 && !unopened.isEmpty(); }
};

class MatchPass {
public:
    MatchPass(ProgressSink &progress, Messages &messages, PropertyReaderFactory factory = &createPropertyReader);

    // Reads `paths` kind by kind (.xls, .doc, .ppt). `exactMatchOnly` is read at each test and
    // `running` after each document, so both may change while the pass lets events run.
    MatchReport run(const QStringList &paths, const QList<SearchCriterion> &criteria, const bool &exactMatchOnly,
                    const bool &running);

    // The criteria with both name and value non-blank after trimming, trimmed, in order.
    static QList<SearchCriterion> usableCriteria(const QList<SearchCriterion> &criteria);
    // The matching rule for one trimmed criterion on one document.
    static bool criterionHolds(const PropertyDocument &document, const SearchCriterion &criterion, bool exact);
    // The nine built-ins read directly; every other name is a custom property.
    static const QStringList &directProperties();

private:
    ProgressSink &m_progress;
    Messages &m_messages;
    PropertyReaderFactory m_factory;
};
