// Names that are not UTF-8 (legal on Linux) on the real window: dropped from a file manager's
// URL, walked, stored in the list file, shown, narrowed to by a folder click and dragged out,
// all as the bytes they are.
#include "FormFixture.h"
#include "collect/FolderTree.h"
#include "collect/FolderTreeModel.h"
#include "grid/GridDataController.h"
#include "grid/GridModel.h"
#include "grid/GridView.h"
#include "list/ListRow.h"
#include "list/TdxMemData.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"

#include <QCheckBox>
#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

class RecordingForm : public TForm1
{
public:
    using TForm1::TForm1;
    QList<QUrl> dragged;

protected:
    Qt::DropAction execDrag(std::unique_ptr<QMimeData> data) override
    {
        dragged = data->urls();
        return Qt::CopyAction;
    }
};

// Every path below folder (folder included), from the system's own listing, with the
// attributes the list should show: 16 for a folder, 32 for a file.
void walkBytes(const QByteArray &path, QMap<QByteArray, qint32> *out)
{
    struct stat status;
    QCOMPARE(::lstat(path.constData(), &status), 0);
    out->insert(path, S_ISDIR(status.st_mode) ? 16 : 32);
    if (!S_ISDIR(status.st_mode))
        return;
    DIR *dir = ::opendir(path.constData());
    QVERIFY(dir);
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    for (const QByteArray &name : names)
        walkBytes(path + '/' + name, out);
}

void makeFile(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "x", 1), 1);
    ::close(fd);
}

} // namespace

class TestByteNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void folderWithBytesThatAreNotUtf8();
};

void TestByteNames::folderWithBytesThatAreNotUtf8()
{
    QTemporaryDir dir;
    // "caf\xE9" in Latin-1, two levels below it, and names with other bytes that are not UTF-8.
    const QByteArray top = QFile::encodeName(dir.path()) + "/caf\xE9";
    QCOMPARE(::mkdir(top.constData(), 0755), 0);
    QCOMPARE(::mkdir((top + "/sub\xE9").constData(), 0755), 0);
    QCOMPARE(::mkdir((top + "/sub\xE9/deeper\xC3").constData(), 0755), 0);
    makeFile(top + "/a.txt");
    makeFile(top + "/sub\xE9/file\xFF");
    makeFile(top + "/sub\xE9/deeper\xC3/last\xED\xB2\x80");
    makeFile(QFile::encodeName(dir.path()) + "/cafe-plain.txt");
    QMap<QByteArray, qint32> expected;
    walkBytes(top, &expected);
    QCOMPARE(expected.size(), 6);
    const auto removeAll = qScopeGuard([&] {
        for (auto it = expected.keyValueBegin(); it != expected.keyValueEnd(); ++it)
            if (it->second == 32)
                ::unlink(it->first.constData());
        ::rmdir((top + "/sub\xE9/deeper\xC3").constData());
        ::rmdir((top + "/sub\xE9").constData());
        ::rmdir(top.constData());
    });

    FormFixture f(false);
    auto *form = f.createAs<RecordingForm>();
    form->setPumpInterval(0);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    form->findChild<QCheckBox *>(u"CheckBox1"_s)->setChecked(true);

    // A file manager sends the folder's bytes percent-encoded.
    QMimeData data;
    data.setUrls({QUrl::fromEncoded("file://" + top.toPercentEncoding("/"))});
    const QPointF at(form->width() / 2.0, form->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form, &drop);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QVERIFY2(f.dialogs.errors().isEmpty(), qPrintable(f.dialogs.errors().join(u'\n')));

    // Every entry, with its true attributes.
    QMap<QByteArray, qint32> collected;
    form->table()->rows().forEach([&](const ListRow *row) {
        collected.insert(row->fileName.toByteArray(), row->attributes);
    });
    QCOMPARE(collected, expected);

    // The list file holds the same bytes.
    TdxMemData reloaded;
    reloaded.LoadFromBinaryFile(f.filePath(u"Tamberlink.dat"_s));
    QMap<QByteArray, qint32> stored;
    reloaded.rows().forEach([&](const ListRow *row) {
        stored.insert(row->fileName.toByteArray(), row->attributes);
    });
    QCOMPARE(stored, expected);

    // Shown with U+FFFD for each such byte.
    const QModelIndex first =
            form->gridView()->model()->index(0, GridDataController::FileNameColumn);
    const QString shown = first.data().toString();
    QVERIFY2(shown.contains(QChar::ReplacementCharacter), qPrintable(shown));
    QVERIFY(!shown.contains(QChar(0xDCE9)));

    // A click on the folder in the tree narrows the grid to it and selects its entries.
    auto *view = form->findChild<QTreeView *>(u"cxTreeView1"_s);
    auto *model = static_cast<FolderTreeModel *>(view->model());
    FolderTree *tree = form->folderTree();
    const FolderNode *node = tree->root();
    QStringList pieces = PathText::fromBytes(top).split(u'/', Qt::SkipEmptyParts);
    pieces.prepend(u"/"_s);
    for (const QString &piece : pieces)
        node = node ? tree->FindChildAtLevel(node, piece, node->level()) : nullptr;
    QVERIFY(node);
    QCOMPARE(model->indexFromNode(node).data().toString(),
             u"caf"_s + QChar(QChar::ReplacementCharacter));
    view->selectionModel()->setCurrentIndex(model->indexFromNode(node),
                                            QItemSelectionModel::ClearAndSelect);
    form->cxTreeView1Click();
    QCOMPARE(form->gridController()->rowCount(), int(expected.size()));
    QCOMPARE(form->gridController()->selectedCount(), int(expected.size()));

    // Dragged out as the bytes, percent-encoded, each naming the file that exists.
    const QPoint press = form->gridView()->rowRect(0).center();
    form->cxGrid1DBTableView1MouseDown(Qt::LeftButton, Qt::NoModifier, press);
    form->cxGrid1DBTableView1MouseMove(Qt::LeftButton, Qt::NoModifier, press + QPoint(10, 0));
    QCOMPARE(form->dragged.size(), expected.size());
    QSet<QByteArray> draggedPaths;
    for (const QUrl &url : std::as_const(form->dragged)) {
        const QByteArray encoded = url.toEncoded();
        QVERIFY2(encoded.startsWith("file:///"), encoded.constData());
        draggedPaths.insert(QByteArray::fromPercentEncoding(encoded.sliced(7)));
    }
    QCOMPARE(draggedPaths, QSet<QByteArray>(expected.keyBegin(), expected.keyEnd()));
}

QTEST_MAIN(TestByteNames)
#include "tst_bytenames.moc"
