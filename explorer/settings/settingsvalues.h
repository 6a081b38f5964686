#pragma once
// The values the settings dialog edits, read from and written to the registry by its
// table: the explorer's view options, the contents index output options and the
// verify tool's rule options. No widget here; the dialog copies them to its controls.
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class SettingsStore;

struct SettingsValues {
    static const QString explorerKey;   // \Software\BRCT\Tessaly
    static const QString indexKey;      // \Software\BRCT\Tessaly\metaindex
    static const QString searchKey;     // \Software\BRCT\Tessaly\siftmoor
    static const QString builderKey;    // \Software\BRCT\KOVAMSO

    // " Explorer Settings "
    QString bPath;
    bool showLocation = true;
    bool textBottom = true;
    int viewStyle = 1; // 1 "Large Icons" .. 4 "Detail"; 0 none selected

    // Contents index "General" and "Template Files"
    bool multipage = false;
    int columns = 2; // 1..5
    QString subDirectory = QStringLiteral("meta_ndx");
    QString indexFile = QStringLiteral("metaindex");
    bool useTemplates = false;
    QString singlePageTemplate, categoryTemplate, detailTemplate;

    // " Rules "
    bool autoSize = false, multiLine = false, protectName = false;
    QString schema;
    QStringList ruleBases; // the combo's list

    // Values that could not be read (stored in a form the dialog cannot take): they keep
    // their form value on screen and are not written back over what is stored until the
    // user changes them (see takeChangedValues).
    QSet<QString> unreadable;
    // The texts of the read failures, in reading order.
    QStringList readErrors;

    // GetDefaults. `programRoot` is what an absent default folder shows.
    void load(SettingsStore &store, const QString &programRoot = QStringLiteral("/"));
    // Re-reads the rule options after the rule-base editor closed.
    void reloadRuleOptions(SettingsStore &store);
    // Each value as "&Update" writes it, keyed by its name in lower case.
    QMap<QString, QString> texts() const;
    // A value that could not be read but that differs from what the dialog showed for it
    // (`shown`) was changed by the user: it is written from now on.
    void takeChangedValues(const SettingsValues &shown);
    // SetDefaults, top to bottom. Throws SettingsError on a failed write (values written
    // before it stay written). Returns, one line each, the values that were not saved
    // and why.
    QStringList save(SettingsStore &store) const;

    // A template path the dialog may store: empty, or one without a ".." step.
    static bool isUsableTemplatePath(const QString &path);
};
