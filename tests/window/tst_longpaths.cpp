// Paths longer than 1,024 bytes on the real window: a dropped file keeps its whole path through
// a restart, the tree, the drag-out, Export and Rename, each of which acts on that file and
// nothing else (least of all the folder that holds it); a path beyond the system's limit is
// refused at the drop.
#include "DropEvents.h"
#include "FormFixture.h"
#include "RecordingForm.h"
#include "TestFiles.h"
#include "collect/FolderTree.h"
#include "collect/FolderTreeModel.h"
#include "grid/GridDataController.h"
#include "grid/GridView.h"
#include "list/TdxMemData.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>

using namespace Qt::StringLiterals;

using namespace TestFiles;

namespace {

// A folder path of exactly the given number of bytes below root, made of names of at most 200
// bytes (the system takes 255), each ending in a two-byte character.
QString folderOfBytes(const QString &root, qsizetype bytes)
{
    QString path = root;
    qsizetype left = bytes - root.toUtf8().size();
    for (int n = 0; left > 0; ++n) {
        // The name's bytes; what is left after it must make a name too ("/12-é" at least).
        qsizetype take = qMin<qsizetype>(200, left - 1);
        if (left - (take + 1) > 0 && left - (take + 1) < 7)
            take -= 7;
        const qsizetype plain = take - 2;
        QString name = QString::number(n) + u'-';
        name += QString(plain - name.size(), u'd');
        path += u'/' + name + QChar(0x00E9);
        left -= take + 1;
    }
    return path;
}

QStringList rowPaths(TForm1 *form)
{
    QStringList paths;
    form->table()->rows().forEach(
            [&](ListRow *row) { paths.append(TdxMemData::fileNameText(row)); });
    return paths;
}

// A drop from a file manager, and its queued intake.
void dropAndTakeIn(TForm1 *form, const QStringList &paths)
{
    sendDrop(form, paths);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

const FolderNode *nodeOf(const FolderTree *tree, const QString &folder)
{
    const FolderNode *node = tree->FindChildAtLevel(tree->root(), u"/"_s, 0);
    for (const QString &piece : folder.split(u'/', Qt::SkipEmptyParts)) {
        if (!node)
            return nullptr;
        node = tree->FindChildAtLevel(node, piece, node->level());
    }
    return node;
}

// Clicks the node as a user does: the tree shows it, the mouse presses and releases on it.
void clickNode(TForm1 *form, const FolderNode *node)
{
    auto *view = form->findChild<QTreeView *>(u"cxTreeView1"_s);
    auto *model = static_cast<FolderTreeModel *>(view->model());
    view->expandAll();
    const QModelIndex index = model->indexFromNode(node);
    QVERIFY(index.isValid());
    view->scrollTo(index);
    // Near the start of the text: a deep node's long name may reach beyond the view.
    const QRect rect = view->visualRect(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      QPoint(rect.left() + 5, rect.center().y()));
    QCoreApplication::processEvents();
}

// A press on the grid's first row and a move of 8 pixels with the button held.
void dragFirstRow(TForm1 *form)
{
    QWidget *viewport = form->gridView()->viewport();
    const QPoint at = form->gridView()->rowRect(0).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    const QPoint to = at + QPoint(8, 0);
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

void clickButton(TForm1 *form, const QString &name)
{
    QTest::mouseClick(form->findChild<QPushButton *>(name), Qt::LeftButton);
}

} // namespace

class TestLongPaths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void droppedFileIsTheOneActedOn_data();
    void droppedFileIsTheOneActedOn();
    void pathBeyondTheSystemsLimitIsRefusedAtTheDrop();
};

void TestLongPaths::droppedFileIsTheOneActedOn_data()
{
    QTest::addColumn<int>("folderBytes"); // the path of the folder holding the file
    QTest::addColumn<int>("pathBytes"); // the file's

    // A cut at 1,024 bytes fell inside a folder's name.
    QTest::newRow("1,100 bytes in nested folders") << 1089 << 1100;
    // A cut at 1,024 bytes named the folder, and Rename moved it with all it holds.
    QTest::newRow("the folder's path exactly 1,024 bytes") << 1024 << 1035;
    QTest::newRow("4,095 bytes, the system's longest") << 4084 << 4095;
}

void TestLongPaths::droppedFileIsTheOneActedOn()
{
    QFETCH(int, folderBytes);
    QFETCH(int, pathBytes);

    QTemporaryDir data;
    QVERIFY(data.isValid());
    const QString folder = folderOfBytes(data.path(), folderBytes);
    QCOMPARE(folder.toUtf8().size(), folderBytes);
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + u"/victim.txt"_s;
    QCOMPARE(path.toUtf8().size(), pathBytes);
    writeContent(path, "victim");
    writeContent(folder + u"/other.txt"_s, "sibling");

    FormFixture f(false);
    auto *form = f.createAs<RecordingForm>();
    form->setPumpInterval(0);
    dropAndTakeIn(form, {path});
    QVERIFY2(f.dialogs.errors().isEmpty(), qPrintable(f.dialogs.errors().join(u'\n')));
    QCOMPARE(rowPaths(form), QStringList {path});

    // Restarted: the list file holds the whole path.
    f.destroy();
    form = f.createAs<RecordingForm>();
    form->setPumpInterval(0);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QVERIFY2(f.dialogs.errors().isEmpty(), qPrintable(f.dialogs.errors().join(u'\n')));
    QCOMPARE(rowPaths(form), QStringList {path});

    // The folder's node narrows the grid to the file (its LIKE pattern is the folder's path).
    const FolderNode *node = nodeOf(form->folderTree(), folder);
    QVERIFY(node);
    QCOMPARE(node->childCount(), 0);
    clickNode(form, node);
    GridDataController *grid = form->gridController();
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(TdxMemData::fileNameText(grid->rowAt(0)), path);
    QCOMPARE(grid->selectedCount(), 1);

    // The drag-out carries the file.
    dragFirstRow(form);
    QCOMPARE(form->drags.size(), 1);
    QCOMPARE(form->drags.constFirst().size(), 1);
    QCOMPARE(form->drags.constFirst().constFirst().toLocalFile(), path);

    // Export writes it as one line.
    QTemporaryDir out;
    const QString exported = out.filePath(u"export.txt"_s);
    f.dialogs.fileAnswers.enqueue(exported);
    clickButton(form, u"Button3"_s);
    QVERIFY2(f.dialogs.errors().isEmpty(), qPrintable(f.dialogs.errors().join(u'\n')));
    QCOMPARE(contentOf(exported), QFile::encodeName(path) + "\r\n");

    // Rename moves the file, and only the file: its folder stays with the rest of its content.
    const QString renamed = data.filePath(u"renamed.txt"_s);
    const QString list = out.filePath(u"rename.txt"_s);
    writeContent(list, QFile::encodeName(renamed) + "\r\n");
    f.dialogs.fileAnswers.enqueue(list);
    clickButton(form, u"Button1"_s);
    QVERIFY2(f.dialogs.errors().isEmpty(), qPrintable(f.dialogs.errors().join(u'\n')));
    QCOMPARE(f.panel(0), u"Renamed: 1 - Errors: 0"_s);
    QCOMPARE(contentOf(renamed), QByteArray("victim"));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(entriesOf(folder), QStringList {u"other.txt"_s});
    QCOMPARE(contentOf(folder + u"/other.txt"_s), QByteArray("sibling"));
}

void TestLongPaths::pathBeyondTheSystemsLimitIsRefusedAtTheDrop()
{
    // No file manager drops such a path, but nothing stops another program from sending one:
    // it is refused, and nothing of it is stored.
    QTemporaryDir data;
    QVERIFY(data.isValid());
    const QString first = data.filePath(u"first.txt"_s);
    writeContent(first, "first");
    const QString tooLong = folderOfBytes(data.path(), 4085) + u"/victim.txt"_s;
    QCOMPARE(tooLong.toUtf8().size(), 4096);

    FormFixture f(false);
    auto *form = f.createAs<RecordingForm>();
    form->setPumpInterval(0);
    dropAndTakeIn(form, {first});
    QSignalSpy saved(form, &TForm1::listFileSaved);
    const QByteArray listBefore = contentOf(f.filePath(u"Tamberlink.dat"_s));

    dropAndTakeIn(form, {tooLong});
    QCOMPARE(f.dialogs.errors(),
             QStringList {u"Cannot add \""_s + tooLong + u"\". File name too long."_s});
    QCOMPARE(rowPaths(form), QStringList {first});
    QCOMPARE(form->folderTree()->root()->childCount(), 1);
    QVERIFY(!nodeOf(form->folderTree(), folderOfBytes(data.path(), 4085)));
    // The drop ended with the error: the list file stays as the last drop left it.
    QCOMPARE(saved.count(), 0);
    QCOMPARE(contentOf(f.filePath(u"Tamberlink.dat"_s)), listBefore);
}

QTEST_MAIN(TestLongPaths)
#include "tst_longpaths.moc"
