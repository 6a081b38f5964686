/*
 * Finds which of the found paths are Office documents whose properties meet every search
 * criterion. run trims the criteria first. With none left, it keeps every path of a known document
 * kind without opening any. Otherwise it opens spreadsheets, then documents, then presentations,
 * with one property reader per kind, and tests each document with criterionHolds. Matches,
 * unopened files and how the run stopped go into a MatchReport. The caller's running flag is read
 * by reference after event passes, so a Stop handled during those passes ends the run early.
 */
#include "explorer/search/matchpass.h"

#include "explorer/shared/documentkind.h"
#include "explorer/shared/progresssink.h"
#include "platform/messages.h"
#include "platform/textfile.h"
#include "explorer/shared/passreader.h"

#include <QElapsedTimer>

namespace {

constexpr qint64 EventsEveryMillis = 10;

// Only the letters a to z change; accented letters must agree in case.
QString upperAZ(QString text)
{
    // "café" becomes "CAFé", so a criterion "CAFÉ" does not match it.
    for (QChar &c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return text;
}

QString lowerAZ(QString text)
{
    for (QChar &c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() - 'A' + 'a');
    return text;
}

bool readCustom(const PropertyDocument &document, const QString &name, QString &value)
{
    try {
        // Any exception from the document counts as the property being absent.
        value = document.customValue(name);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool allHold(const PropertyDocument &document, const QList<SearchCriterion> &criteria, const bool &exact)
{
    // All criteria must hold; run calls this only with a non-empty list.
    for (const SearchCriterion &c : criteria)
        if (!MatchPass::criterionHolds(document, c, exact))
            return false;
    return true;
}

} // namespace

MatchPass::MatchPass(ProgressSink &progress, Messages &messages, PropertyReaderFactory factory)
    : m_progress(progress)
    , m_messages(messages)
    , m_factory(factory ? factory : &createPropertyReader)
{
}

const QStringList &MatchPass::directProperties()
{
    static const QStringList names {
        QStringLiteral("Title"),   QStringLiteral("Author"),   QStringLiteral("Comments"),
        QStringLiteral("Keywords"), QStringLiteral("Subject"), QStringLiteral("Category"),
        QStringLiteral("Manager"), QStringLiteral("Company"),  QStringLiteral("Version"),
    };
    return names;
}

QList<SearchCriterion> MatchPass::usableCriteria(const QList<SearchCriterion> &criteria)
{
    QList<SearchCriterion> usable;
    for (const SearchCriterion &c : criteria) {
        // A criterion missing either its name or its value after trimming is dropped, so a row
        // with a name but no value filters nothing.
        const SearchCriterion trimmed {trimAnsi(c.name), trimAnsi(c.value)};
        if (!trimmed.name.isEmpty() && !trimmed.value.isEmpty())
            usable << trimmed;
    }
    return usable;
}

bool MatchPass::criterionHolds(const PropertyDocument &document, const SearchCriterion &criterion, bool exact)
{
    const QString &name = criterion.name;
    QString actual;
    // The custom property is read by its name as given and then with A to Z lowered, such as
    // "Client" and then "client"; when neither reads, the value is empty.
    if (!readCustom(document, name, actual) && !readCustom(document, lowerAZ(name), actual))
        actual.clear();
    // This comparison is case-sensitive, so "title" is not a direct property and is read only as a
    // custom one.
    if (directProperties().contains(name, Qt::CaseSensitive)) {
        // A custom property of a built-in's name never stands in for the built-in.
        actual.clear();
        try {
            actual = document.builtIn(name);
        } catch (const std::exception &) {
            actual.clear();
        }
    }
    // An empty or unreadable property never matches, not even as a substring.
    if (actual.isEmpty())
        return false;
    const QString wanted = upperAZ(criterion.value);
    const QString have = upperAZ(actual);
    // Exact compares whole values; otherwise the wanted text may occur anywhere, so "ACME" holds
    // for "Acme Ltd".
    return exact ? have == wanted : have.contains(wanted);
}

MatchReport MatchPass::run(const QStringList &paths, const QList<SearchCriterion> &criteria, const bool &exactMatchOnly,
                           const bool &running)
{
    MatchReport report;
    if (paths.isEmpty())
        return report;
    const QList<SearchCriterion> usable = usableCriteria(criteria);
    report.matchAll = usable.isEmpty();

    m_progress.setStatus(QStringLiteral("Building Office Document List"));
    if (report.matchAll) {
        for (const QString &path : paths)
            if (DocumentKind(path) != DocKind::None)
                report.matched << path;
        return report;
    }
    const DocumentBatches batches = SortByDocumentKind(paths);
    const QStringList &doc = batches.doc, &ppt = batches.ppt, &xls = batches.xls;
    const int total = ShowPassProgress(m_progress, batches, ReadingCaption);

    auto finish = [this] {
        m_progress.hideWindow();
        m_progress.processEvents();
    };
    // Stop may already have been pressed before any reader is launched.
    if (!running) {
        report.stopped = true;
        finish();
        return report;
    }

    int completed = 0;
    QElapsedTimer sinceEvents;
    // One reader serves each kind, and it is launched only when that kind has paths.
    for (const QStringList *kind : {&xls, &doc, &ppt}) {
        if (kind->isEmpty())
            continue;
        // A reader that cannot start ends the whole run with readerFailed set, keeping the matches
        // so far.
        std::unique_ptr<PropertyReader> reader = LaunchPropertyReader(m_factory, m_messages, &report.failureText);
        if (!reader) {
            report.readerFailed = true;
            finish();
            return report;
        }
        m_progress.processEvents();
        if (!running) {
            report.stopped = true;
            finish();
            return report;
        }

        for (const QString &path : *kind) {
            m_progress.setStatus(QStringLiteral("Opening Document: ") + path);
            std::unique_ptr<PropertyDocument> document;
            try {
                // A document whose open throws is treated like one the reader did not return, and
                // it goes to unopened.
                document = reader->getdocumentproperties(path);
            } catch (const std::exception &) {
            }
            if (document) {
                ++report.opened;
                m_progress.setStatus(QStringLiteral("Reading Document: ") + path);
                if (allHold(*document, usable, exactMatchOnly))
                    report.matched << path;
                // Only read: nothing may be written back when the document is released.
                document->discard();
                document.reset();
                // completed is shown before it is incremented, so the first document reads "0 of
                // total".
                m_progress.setStatus(QStringLiteral("Completed File: ") + QString::number(completed)
                                     + QStringLiteral(" of ") + QString::number(total) + QLatin1Char(' ') + path);
                ++completed;
                m_progress.step();
            } else {
                report.unopened << path;
            }
            // A run of unreadable documents must not keep Stop waiting either. Events run at
            // most every few milliseconds: often enough for Stop and the window, rarely enough
            // that thousands of small documents do not pay for a turn of the loop each.
            if (!sinceEvents.isValid() || sinceEvents.elapsed() >= EventsEveryMillis) {
                m_progress.processEvents();
                sinceEvents.start();
            }
            if (!running) {
                report.stopped = true;
                finish();
                return report;
            }
        }
    }

    m_progress.setStatus(QStringLiteral("Office Document List Build Complete"));
    m_progress.processEvents();
    m_progress.setBarVisible(false);
    m_progress.processEvents();
    finish();
    return report;
}
