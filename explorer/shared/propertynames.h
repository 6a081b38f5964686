#pragma once
#include <QString>
#include <QStringList>

// The 39 built-in document property names in their fixed order and case.
const QStringList &BuiltInPropertyNames();
// The table's form of `name` (case-insensitive, first match), or `name` unchanged.
QString CanonicalPropertyName(const QString &name);
