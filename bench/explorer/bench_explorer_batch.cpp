// The builder's batch update of 2,000 documents with the explorer showing their folder
// (in the list alone, then also expanded in the tree), against the same pass with the
// explorer showing another folder. Each save renames a file of the folder, so the shown
// folder must not cost the pass. Prints the times (from one run: the best of three rounds
// each, in turns) and the ratios to the other folder (goal: at most 1.2). A run's time
// includes the explorer taking in the folder's changes after the pass.
#include "explorer/builder/tkbform.h"
#include "explorer/window/shelllist.h"
#include "explorer/window/startup.h"
#include "explorer/window/texpform.h"
#include "platform/messages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QListView>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int Documents = 2000;

QStringList copyDocuments(const QString &folder, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString target = folder + QStringLiteral("/document %1.doc").arg(i, 4, 10, QLatin1Char('0'));
        QFile::copy(QStringLiteral(BRCT_FIXTURES "/sample.doc"), target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        paths << target;
    }
    return paths;
}

// Lets the explorer's models work until they have been quiet for `quiet` ms; returns when
// their last change came (ms on `clock`), or -1 when none came.
qint64 settle(const QList<QFileSystemModel *> &models, const QElapsedTimer &clock, int quiet = 300)
{
    qint64 last = -1;
    const auto mark = [&] { last = clock.elapsed(); };
    QList<QMetaObject::Connection> connections;
    for (QFileSystemModel *model : models)
        connections << QObject::connect(model, &QAbstractItemModel::dataChanged, mark)
                    << QObject::connect(model, &QAbstractItemModel::rowsInserted, mark)
                    << QObject::connect(model, &QAbstractItemModel::rowsRemoved, mark)
                    << QObject::connect(model, &QAbstractItemModel::layoutChanged, mark)
                    << QObject::connect(model, &QFileSystemModel::directoryLoaded, mark);
    const qint64 start = clock.elapsed();
    while (clock.elapsed() - std::max(last, start) < quiet) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    for (const auto &c : connections)
        QObject::disconnect(c);
    return last;
}

QList<QFileSystemModel *> modelsOf(const TexpForm &explorer)
{
    return {explorer.list->model(), explorer.shellModel};
}

void showFolder(TexpForm &explorer, const QString &folder, int rows, bool expandInTree)
{
    explorer.showFolder(folder);
    const QModelIndex inTree = explorer.shellModel->index(folder);
    if (expandInTree)
        explorer.shell->expand(inTree);
    else
        explorer.shell->collapse(inTree);
    QElapsedTimer wait;
    wait.start();
    const QModelIndex root = explorer.list->iconView()->rootIndex();
    while (explorer.list->model()->rowCount(root) < rows && wait.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    settle(modelsOf(explorer), wait);
}

// One Update of the builder over `batch`; seconds until the pass and the explorer are done.
double update(TexpForm &explorer, const QStringList &batch, const QString &keyword)
{
    TkbForm form(&explorer);
    form.BatchFiles = batch;
    form.edit22->setPlainText(keyword);
    QElapsedTimer clock;
    clock.start();
    form.Button34Click();
    const qint64 passEnd = clock.elapsed();
    const qint64 lastChange = std::max(passEnd, settle(modelsOf(explorer), clock));
    std::printf("    (the pass %.2f s, the explorer after it %.2f s)\n", passEnd / 1000.0, (lastChange - passEnd) / 1000.0);
    return lastChange / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir program;
    QDir(program.path()).mkpath(QStringLiteral("schemas"));
    qputenv("BRCT_PROGRAM_FOLDER", (program.path() + QStringLiteral("/")).toUtf8());
    qputenv("BRCT_REGISTRY", program.filePath(QStringLiteral("registry.ini")).toUtf8());
    QApplication app(argc, argv);
    RecordingMessages messages;
    setAppMessages(&messages);
    createLongLivedWindows();

    QTemporaryDir documents, other;
    const QStringList batch = copyDocuments(documents.path(), Documents);
    copyDocuments(other.path(), 1);

    TexpForm explorer;
    explorer.show();
    enum Case { Theirs, Tree, Other };
    const char *const names[] = {"their folder", "their folder, expanded in the tree", "another folder"};
    double best[] = {1e9, 1e9, 1e9};
    for (int round = 0; round < 3; ++round) {
        const QList<Case> order = round % 2 == 0 ? QList<Case> {Theirs, Other, Tree} : QList<Case> {Tree, Other, Theirs};
        for (Case c : order) {
            // Only one of the two folders is expanded in the tree at a time.
            if (c == Other)
                showFolder(explorer, documents.path(), Documents, false);
            showFolder(explorer, c == Other ? other.path() : documents.path(), c == Other ? 1 : Documents, c == Tree);
            const double seconds = update(explorer, batch, QStringLiteral("round %1 case %2").arg(round).arg(int(c)));
            best[c] = std::min(best[c], seconds);
            std::printf("  round %d, explorer showing %s: %.2f s\n", round + 1, names[c], seconds);
            std::fflush(stdout);
        }
    }
    std::printf("batch update of %d documents\n", Documents);
    for (Case c : {Theirs, Tree, Other})
        std::printf("  explorer showing %-36s %.2f s\n", (QByteArray(names[c]) + ':').constData(), best[c]);
    std::printf("  ratio, their folder / another folder: %.2f (goal: at most 1.2)\n", best[Theirs] / best[Other]);
    std::printf("  ratio, expanded in the tree / another folder: %.2f (goal: at most 1.2)\n", best[Tree] / best[Other]);
    const bool complete = messages.texts().size() == 9 && messages.texts().count(QStringLiteral("Update Complete")) == 9;
    if (!complete)
        std::printf("  passes did not all complete: %s\n", qPrintable(messages.texts().join(QStringLiteral(" | "))));
    destroyLongLivedWindows();
    setAppMessages(nullptr);
    return complete ? 0 : 1;
}
