/*
 * Helpers shared by document passes: making a property reader with one failure report for every
 * pass, and preparing the progress window before a pass starts.
 */
#include "explorer/shared/passreader.h"

#include "explorer/shared/documentkind.h"
#include "explorer/shared/progresssink.h"
#include "platform/messages.h"
#include "platform/propertystore/propertystore.h"

std::unique_ptr<PropertyReader> LaunchPropertyReader(const ReaderMaker &make, Messages &messages, QString *failure)
{
    // Kept when make returns null; a thrown exception's message replaces it. Only std::exception
    // is caught.
    QString reason = QStringLiteral("no property reader");
    try {
        if (std::unique_ptr<PropertyReader> reader = make())
            return reader;
    } catch (const std::exception &e) {
        reason = QString::fromStdString(e.what());
    }
    messages.show(QStringLiteral("Unable To Launch Microsoft Office Application"));
    if (failure)
        *failure = reason;
    return nullptr;
}

const QString ReadingCaption = QStringLiteral("Reading Documents, Please Wait ...");

int ShowPassProgress(ProgressSink &progress, const DocumentBatches &batches, const QString &caption)
{
    const int total = batches.total();
    progress.setCaption(caption);
    progress.setBarVisible(true);
    progress.setTotal(total);
    progress.showWindow();
    // Lets the window paint before the caller's loop over the documents begins.
    progress.processEvents();
    return total;
}
