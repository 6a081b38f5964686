// Schema rules: the save sweep, the editor choice of a value cell, drop-down value files.
#include "explorer/builder/builderschemas.h"
#include "explorer/shared/gridmodel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a two-column grid with "Name" and "Value" in header row 0 and one data row per pair from
// row 1; GridModel's constructor and setCell take the column before the row.
GridModel gridOf(const QList<QPair<QString, QString>> &rows)
{
    GridModel g(2, int(rows.size()) + 1);
    g.setCell(0, 0, QStringLiteral("Name"));
    g.setCell(1, 0, QStringLiteral("Value"));
    for (int i = 0; i < rows.size(); ++i) {
        g.setCell(0, i + 1, rows[i].first);
        g.setCell(1, i + 1, rows[i].second);
    }
    return g;
}

// Of six data rows, two are removed: row 3 (blank name, empty value) and row 5 (both empty). Row 1
// is blank too but stays, with its value emptied, so 5 rows remain and "orphan value" moves up to
// row 4.
TEST(BuilderSchemas, SaveSweepRemovesBlankRowsAndRespellsNames)
{
    GridModel g = gridOf({{QString(), QStringLiteral(" ")},
                          {QStringLiteral(" author "), QStringLiteral("x")},
                          {QStringLiteral("  "), QString()},
                          {QStringLiteral("Project "), QString()},
                          {QString(), QString()},
                          {QString(), QStringLiteral("orphan value")}});
    BuilderSchemas::sweepForSave(g);
    ASSERT_EQ(g.rowCount(), 5);
    EXPECT_EQ(g.cell(0, 0), QStringLiteral("Name"));
    EXPECT_EQ(g.cell(0, 1), QString()); // row 1 stays, emptied
    EXPECT_EQ(g.cell(1, 1), QString());
    // " author " is trimmed and respelled as the built-in "Author"; "Project " is only trimmed.
    EXPECT_EQ(g.cell(0, 2), QStringLiteral("Author"));
    EXPECT_EQ(g.cell(0, 3), QStringLiteral("Project"));
    EXPECT_EQ(g.cell(1, 4), QStringLiteral("orphan value"));
}

// The row name is trimmed and matched against the type grid without regard to case, while the type
// word must be spelled exactly, so "dropdown" gives the Normal editor.
TEST(BuilderSchemas, EditorChoice)
{
    GridModel types(2, 1);
    // Appends one name and type row to the type grid, after its header row.
    auto add = [&types](const QString &name, const QString &type) {
        types.setRowCount(types.rowCount() + 1);
        types.setCell(0, types.rowCount() - 1, name);
        types.setCell(1, types.rowCount() - 1, type);
    };
    add(QStringLiteral("Status"), QStringLiteral("DropDown"));
    add(QStringLiteral("lower"), QStringLiteral("dropdown"));
    add(QStringLiteral(" Due "), QStringLiteral("DropDown"));
    add(QStringLiteral("due"), QStringLiteral("Date"));
    add(QStringLiteral("Due"), QStringLiteral("Text"));
    const struct {
        const char *row;
        BuilderSchemas::Editor editor;
    } cases[] = {{"status", BuilderSchemas::Editor::DropDown},
                 {"lower", BuilderSchemas::Editor::Normal}, // type words are exact
                 {" DUE", BuilderSchemas::Editor::Date},    // last of the two words wins
                 {"Other", BuilderSchemas::Editor::Normal}};
    for (const auto &c : cases)
        EXPECT_EQ(BuilderSchemas::editorFor(types, QString::fromUtf8(c.row)), c.editor) << c.row;
}

TEST(BuilderSchemas, DropDownValuesComeFromDataFolderOnly)
{
    QTemporaryDir dir;
    // Points the program folder at the temporary folder; the data and schemas subfolders are
    // looked up under it.
    qputenv("BRCT_PROGRAM_FOLDER", (dir.path() + QStringLiteral("/")).toUtf8());
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    QFile f(dir.filePath(QStringLiteral("data/Status.dat")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Draft\r\nFinal\r\n");
    f.close();
    bool ok = false;
    // The file's CRLF lines become the list, and the line break that ends the file adds no empty
    // entry.
    EXPECT_EQ(BuilderSchemas::dropDownValues(QStringLiteral("Status"), &ok), (QStringList {QStringLiteral("Draft"), QStringLiteral("Final")}));
    EXPECT_TRUE(ok);
    BuilderSchemas::dropDownValues(QStringLiteral("Missing"), &ok);
    EXPECT_FALSE(ok);
    // A name that climbs out of the data folder is refused with ok false, even though the file it
    // points to exists.
    BuilderSchemas::dropDownValues(QStringLiteral("../data/Status"), &ok);
    EXPECT_FALSE(ok);
    // Field and schema names find their files whatever the case, as every builder name does.
    EXPECT_EQ(BuilderSchemas::dropDownValues(QStringLiteral("STATUS"), &ok).size(), 2);
    EXPECT_TRUE(ok);
    QDir(dir.path()).mkpath(QStringLiteral("schemas"));
    QFile pqs(dir.filePath(QStringLiteral("schemas/Records.pqs")));
    ASSERT_TRUE(pqs.open(QIODevice::WriteOnly));
    pqs.close();
    // An existing schema file is returned with its spelling on disk, while a name with no file
    // gives a new path under schemas with ".pqs" added as typed.
    EXPECT_EQ(BuilderSchemas::schemaPath(QStringLiteral("records")), dir.filePath(QStringLiteral("schemas/Records.pqs")));
    EXPECT_EQ(BuilderSchemas::schemaPath(QStringLiteral("new")), dir.filePath(QStringLiteral("schemas/new.pqs")));
    // Clears the variable so later tests do not find this temporary folder.
    qunsetenv("BRCT_PROGRAM_FOLDER");
}

} // namespace
