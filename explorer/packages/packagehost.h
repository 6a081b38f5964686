#pragma once
// The host procedures of the package reader: open chosen documents of a package with
// their programs, and extract the chosen documents of a batch of packages into a folder.
// No command of this version's windows runs them yet.
#include "explorer/packages/packagesettings.h"
#include "explorer/packages/xmlpack.h"

#include <QStringList>

#include <optional>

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
    class BusyGuard;
    // What a batch does after a package.
    enum class Next { Go, Package, EndJob, EndWithoutSummary };

    QString extractionFolder() const;
    // The entries the user ticks (all of them without the dialog); nullopt when cancelled.
    // Opening also takes the dialog's folder into `folder`.
    std::optional<QStringList> chooseEntries(const QStringList &entries, QString &folder, bool opening);
    // The password for tag 2 entries (empty when none has one); nullopt, logged, when none was given.
    std::optional<QString> passwordFor(const QStringList &selection);

    // One package of OpenPackageDocuments; false ends the procedure.
    bool openPackage(const QString &packagePath, bool batch, BusyGuard &busy);
    void openEntry(const QString &packagePath, const QString &folder, const QString &text);
    // `written`: where the document meant for `target` landed; empty when nowhere.
    void openWritten(const QString &target, const QString &written);

    // One package of getlistFinished.
    Next extractPackage(const QString &packagePath, QStringList &failures, BusyGuard &busy);
    Next prepareFolder(const QString &folder, int selected, int total);
    Next folderFailed(const QStringList &lines);

    PackageSettings &m_settings;
    PackageHostUi &m_ui;
    Messages &m_messages;
    ExtractionCounters m_counters;
};
