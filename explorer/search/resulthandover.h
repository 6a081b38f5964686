#pragma once
// What the result list's commands hand on: the selected found documents, never a placeholder.
#include <QString>
#include <QStringList>

struct ResultItem {
    QString text;
    bool placeholder = false; // "No Files Found..." and its kin carry no picture
};

struct ResultHandOver {
    enum class Kind { Empty, ReadOne, Batch };
    Kind kind = Kind::Empty;
    QStringList files;

    // The selected items in list order, placeholders left out: one document is read into
    // the builder, several become its batch, none opens it empty.
    static ResultHandOver forBuilder(const QList<ResultItem> &selected);
    // The documents among the selected items, in list order.
    static QStringList documents(const QList<ResultItem> &selected);
};
