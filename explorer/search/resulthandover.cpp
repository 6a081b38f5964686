/*
 * Turns the result list's selected rows into the documents a command hands on, dropping
 * placeholder rows and choosing a single read, a batch or an empty hand-over by their count.
 */
#include "explorer/search/resulthandover.h"

QStringList ResultHandOver::documents(const QList<ResultItem> &selected)
{
    QStringList files;
    for (const ResultItem &item : selected)
        if (!item.placeholder)
            files << item.text;
    return files;
}

ResultHandOver ResultHandOver::forBuilder(const QList<ResultItem> &selected)
{
    ResultHandOver handOver;
    handOver.files = documents(selected);
    if (handOver.files.size() == 1)
        handOver.kind = Kind::ReadOne;
    else if (handOver.files.size() > 1)
        handOver.kind = Kind::Batch;
    return handOver;
}
