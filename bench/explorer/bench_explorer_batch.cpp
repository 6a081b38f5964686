// The builder's batch update of 2,000 documents with the explorer showing their folder,
// against the same pass with the explorer showing another folder. Each save renames a
// file of the folder, so the shown folder must not cost the pass. Prints both times (from
// one run: the better of two rounds each, alternating) and their ratio (goal: at most 1.2).
// A run's time includes the explorer taking in the folder's changes after the pass.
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

// Lets the explorer's model work until it has been quiet for `quiet` ms; returns when its
// last change came (ms on `clock`).
qint64 settle(QFileSystemModel *model, const QElapsedTimer &clock, int quiet = 300)
{
    qint64 last = clock.elapsed();
    const auto mark = [&] { last = clock.elapsed(); };
    QList<QMetaObject::Connection> connections {
        QObject::connect(model, &QAbstractItemModel::dataChanged, mark),
        QObject::connect(model, &QAbstractItemModel::rowsInserted, mark),
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, mark),
        QObject::connect(model, &QAbstractItemModel::layoutChanged, mark),
        QObject::connect(model, &QFileSystemModel::directoryLoaded, mark),
    };
    while (clock.elapsed() - last < quiet) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    for (const auto &c : connections)
        QObject::disconnect(c);
    return last;
}

void showFolder(TexpForm &explorer, const QString &folder, int rows)
{
    explorer.showFolder(folder);
    QElapsedTimer wait;
    wait.start();
    const QModelIndex root = explorer.list->iconView()->rootIndex();
    while (explorer.list->model()->rowCount(root) < rows && wait.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    settle(explorer.list->model(), wait);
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
    const qint64 lastChange = settle(explorer.list->model(), clock);
    return std::max(passEnd, lastChange) / 1000.0;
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
    double shown = 1e9, elsewhere = 1e9;
    for (int round = 0; round < 2; ++round) {
        for (bool theirFolder : {round == 0, round != 0}) {
            showFolder(explorer, theirFolder ? documents.path() : other.path(), theirFolder ? Documents : 1);
            const double seconds = update(explorer, batch, QStringLiteral("round %1 %2").arg(round).arg(theirFolder));
            (theirFolder ? shown : elsewhere) = std::min(theirFolder ? shown : elsewhere, seconds);
            std::printf("  round %d, explorer showing %s: %.2f s\n", round + 1,
                        theirFolder ? "their folder" : "another folder", seconds);
            std::fflush(stdout);
        }
    }
    std::printf("batch update of %d documents\n", Documents);
    std::printf("  explorer showing their folder:   %.2f s\n", shown);
    std::printf("  explorer showing another folder: %.2f s\n", elsewhere);
    std::printf("  ratio: %.2f (goal: at most 1.2)\n", shown / elsewhere);
    const bool complete = messages.texts().size() == 4 && messages.texts().count(QStringLiteral("Update Complete")) == 4;
    if (!complete)
        std::printf("  passes did not all complete: %s\n", qPrintable(messages.texts().join(QStringLiteral(" | "))));
    destroyLongLivedWindows();
    setAppMessages(nullptr);
    return complete ? 0 : 1;
}
