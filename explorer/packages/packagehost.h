#pragma once
// The host procedures of the package reader: open chosen documents of a package with
// their programs, and extract the chosen documents of a batch of packages into a folder.
// No command of this version's windows runs them yet.
#include "explorer/packages/packagesettings.h"
#include "explorer/packages/xmlpack.h"

#include <QStringList>

class Messages;
class PackageHostUi;

class PackageHost {
public:
    PackageHost(PackageSettings &settings, PackageHostUi &ui, Messages &messages);

    // Opens documents of one package (the explorer's double click, the search window's
    // Open); with `batch` (the explorer's Open on several files) each path in turn.
    void OpenPackageDocuments(const QStringList &packagePaths, bool batch = false);
    // Extracts documents of every package that the package search found.
    void getlistFinished(const QStringList &packagePaths);

    // The counters of the last procedure.
    const ExtractionCounters &counters() const { return m_counters; }

    // 1: protected="No", 2: protected="Yes", 0: otherwise.
    static int entryTag(const QString &entry);

private:
    QString extractionFolder() const;

    PackageSettings &m_settings;
    PackageHostUi &m_ui;
    Messages &m_messages;
    ExtractionCounters m_counters;
};
