#pragma once
// The verify pass: checks documents against the rules of a rule grid and writes, per
// document, the passed or failed lines into two panes, with a summary of each at the end.
#include "explorer/shared/gridmodel.h"
#include "platform/propertystore/propertystore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Messages;
class PaneSink;
class ProgressSink;

struct VerifyReport {
    enum class Stop { None, NoFiles, ReaderFailed };
    Stop stop = Stop::None;
    int total = 0;          // entries of the input list, checked or not
    int failed = 0;         // documents that failed a rule or could not be opened
    QStringList lastBuffer; // the lines of the last document processed
};

class VerifyPass {
public:
    struct Rule {
        QString name;     // trimmed, as the rule base spells it
        QString required; // trimmed; empty: any value that is not empty
    };

    VerifyPass(const GridModel &rules, const QString &schemaName, ProgressSink &progress, Messages &messages,
               PaneSink &passed, PaneSink &failed, PropertyReaderFactory factory = &createPropertyReader);

    // The wait before the progress window closes at the end of a run (none by default).
    void setEndPause(std::function<void()> pause) { m_endPause = std::move(pause); }

    // Runs over `files`; `reader` is the window's reader variable, replaced for each kind
    // and released at the end, however the run ends.
    VerifyReport run(const QStringList &files, std::unique_ptr<PropertyReader> &reader);

    // The rules of a rule grid: rows 1 on; a row with no name is not a rule.
    static QList<Rule> rulesOf(const GridModel &grid);
    // The report lines of one opened document: its path, then one line per failed rule.
    static QStringList checkDocument(const PropertyDocument &doc, const QString &path, const QList<Rule> &rules);
    // The document's value for a rule name, as text; empty when it cannot be read.
    static QString currentValue(const PropertyDocument &doc, const QString &name);

    static QString passedHeading(const QString &schemaName);
    static QString failedHeading(const QString &schemaName);

private:
    QList<Rule> m_rules;
    QString m_schemaName;
    ProgressSink &m_progress;
    Messages &m_messages;
    PaneSink &m_passed;
    PaneSink &m_failed;
    PropertyReaderFactory m_factory;
    std::function<void()> m_endPause;
};
