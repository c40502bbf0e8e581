// The folder tree: path pieces, merging, node paths, clearing, scale, and its item model.
#include "collect/FolderTree.h"
#include "collect/FolderTreeModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a QStringList from string-view literals so data rows can list paths inline; an empty list
// gives an empty QStringList, which nodeAt treats as the root itself.
QStringList paths(std::initializer_list<QStringView> list)
{
    QStringList out;
    for (QStringView v : list)
        out << v.toString();
    return out;
}

// "Tamberlink<C:<Users,Data>,D:>": every node's text, its children in order between < and >.
void dumpNode(const FolderNode *node, QString &out)
{
    // A leaf prints only its text, so a bare "Tamberlink" means the root has no children; brackets
    // appear only when at least one child exists.
    out += node->text();
    if (node->childCount() == 0)
        return;
    out += QLatin1Char('<');
    // Children are written in row order, so every dump comparison also checks sibling order; a
    // comma goes before each child but the first.
    for (int i = 0; i < node->childCount(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        dumpNode(node->child(i), out);
    }
    out += QLatin1Char('>');
}

// Starts at the root, so the root's own text leads every string the rows compare against.
QString dump(const FolderTree &tree)
{
    QString out;
    dumpNode(tree.root(), out);
    return out;
}

// Follows the nodes whose texts are given, matching them exactly, from the root down.
const FolderNode *nodeAt(const FolderTree &tree, const QStringList &texts)
{
    // With an empty texts list the loop never runs and the root is returned.
    const FolderNode *node = tree.root();
    for (const QString &text : texts) {
        const FolderNode *next = nullptr;
        // Stops scanning once a match is set; if a text is absent, node becomes null and the node
        // check keeps every later step null, so a failed step at any depth returns nullptr.
        // Matching uses ==, so callers must give the stored spelling, not a case variant.
        for (int i = 0; node && i < node->childCount() && !next; ++i) {
            if (node->child(i)->text() == text)
                next = node->child(i);
        }
        node = next;
    }
    return node;
}

// The separator handed to each FolderTree; rows built with kPosix expect POSIX piece rules and
// rows with kWindows expect Windows rules.
const QChar kWindows = QLatin1Char('\\');
const QChar kPosix = QLatin1Char('/');

} // namespace

// Each *_data slot fills a table of rows, and QtTest runs its partner slot once per row, reading
// the columns with QFETCH.
class TestFolderTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pathPart_data();
    void pathPart();
    void workedExample_data();
    void workedExample();
    void addToTree_data();
    void addToTree();
    void findChildAtLevel_data();
    void findChildAtLevel();
    void nodePath_data();
    void nodePath();
    void clearTreeThenRebuild();
    void deepPathIsClearedWithoutRecursion();
    void manySubfoldersStayLinear();
    void modelFollowsTree_data();
    void modelFollowsTree();
    void modelClear();
    void modelIndexConversions();
};

// Rows give the expected piece n of a text; an empty expected string means no piece, and addToTree
// later treats the first empty piece as the end of a path.
void TestFolderTree::pathPart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("posix");
    QTest::addColumn<QString>("expected");

    const QString bs = QStringLiteral("\\");
    const QString sl = QStringLiteral("/");
    // Piece 0 is the text before the first delimiter and piece 1 the text between the first and
    // second; the text after the last delimiter, a file name, is never returned.
    QTest::newRow("piece 0") << u"C:\\Users\\a.txt"_s << bs << 0 << false << u"C:"_s;
    QTest::newRow("piece 1") << u"C:\\Users\\a.txt"_s << bs << 1 << false << u"Users"_s;
    QTest::newRow("name after the last separator")
            << u"C:\\Users\\a.txt"_s << bs << 2 << false << QString();
    // A trailing delimiter turns the last name into a piece, so "Data" counts here, while the
    // empty text after it does not.
    QTest::newRow("trailing separator") << u"C:\\Data\\"_s << bs << 1 << false << u"Data"_s;
    QTest::newRow("after trailing separator") << u"C:\\Data\\"_s << bs << 2 << false << QString();
    // A leading delimiter leaves piece 0 empty under Windows rules, so "\\\\server\\share\\x" has
    // no first piece.
    QTest::newRow("leading separator")
            << u"\\\\server\\share\\x"_s << bs << 0 << false << QString();
    // In "C:\\\\Temp\\x.txt" the empty gap is piece 1, yet PathPart still returns "Temp" at n=2;
    // only callers that stop at the first empty piece skip it.
    QTest::newRow("between adjacent separators")
            << u"C:\\\\Temp\\x.txt"_s << bs << 1 << false << QString();
    QTest::newRow("after adjacent separators")
            << u"C:\\\\Temp\\x.txt"_s << bs << 2 << false << u"Temp"_s;
    QTest::newRow("no separator") << u"a.txt"_s << bs << 0 << false << QString();
    QTest::newRow("empty text") << QString() << bs << 0 << false << QString();
    QTest::newRow("beyond the last separator") << u"C:\\a"_s << bs << 5 << false << QString();
    QTest::newRow("blanks kept") << u" C: \\ x \\f"_s << bs << 1 << false << u" x "_s;
    // The delimiter may be longer than one character; "a::b::c" splits on "::".
    QTest::newRow("longer delimiter") << u"a::b::c"_s << u"::"_s << 1 << false << u"b"_s;
    // Even with "/" as the delimiter, Windows rules give no root piece: the empty text before the
    // leading slash is piece 0.
    QTest::newRow("slash is plain under Windows rules")
            << u"/home/a.txt"_s << sl << 0 << false << QString();

    // POSIX rules make a leading separator the piece "/", shifting the numbering: piece 1 is
    // "home", 2 is "ann", and 3 lands on the file name, so it is empty.
    QTest::newRow("posix root") << u"/home/ann/a.txt"_s << sl << 0 << true << u"/"_s;
    QTest::newRow("posix piece 1") << u"/home/ann/a.txt"_s << sl << 1 << true << u"home"_s;
    QTest::newRow("posix piece 2") << u"/home/ann/a.txt"_s << sl << 2 << true << u"ann"_s;
    QTest::newRow("posix name") << u"/home/ann/a.txt"_s << sl << 3 << true << QString();
    QTest::newRow("posix root alone") << u"/"_s << sl << 0 << true << u"/"_s;
    // "//x" still yields "/" as piece 0, but piece 1 is the empty gap between the two slashes.
    QTest::newRow("posix double root") << u"//x"_s << sl << 0 << true << u"/"_s;
    QTest::newRow("posix double root, piece 1") << u"//x"_s << sl << 1 << true << QString();
    // Without a leading separator POSIX numbering matches Windows: piece 0 is the first folder.
    QTest::newRow("posix relative") << u"home/ann/a"_s << sl << 0 << true << u"home"_s;
}

void TestFolderTree::pathPart()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(int, n);
    QFETCH(bool, posix);
    QFETCH(QString, expected);

    // Maps the row's flag to PathStyle; PathPart is called as a static member, so no tree is
    // built.
    const auto style = posix ? FolderTree::PathStyle::Posix : FolderTree::PathStyle::Windows;
    QCOMPARE(FolderTree::PathPart(text, delimiter, n, style), expected);
}

// Each row adds paths one at a time and gives the dump expected after every step, so a step that
// should change nothing still fails if it adds a node.
void TestFolderTree::workedExample_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("dumps"); // the tree after each path

    QTest::newRow("windows") << kWindows
                             << paths({u"C:\\Users\\a.txt", u"c:\\users\\b.txt",
                                       u"\\\\server\\share\\x", u"C:\\Data\\", u"C:\\\\Temp\\x.txt",
                                       u"D:\\Ärger\\a.txt", u"D:\\ärger\\b.txt"})
                             << paths({u"Tamberlink<C:<Users>>", u"Tamberlink<C:<Users>>",
                                       u"Tamberlink<C:<Users>>", u"Tamberlink<C:<Users,Data>>",
                                       u"Tamberlink<C:<Users,Data>>",
                                       u"Tamberlink<C:<Users,Data>,D:<Ärger>>",
                                       u"Tamberlink<C:<Users,Data>,D:<Ärger,ärger>>"});

    // The same steps with POSIX paths; "//server" still adds the root folder "/".
    QTest::newRow("posix") << kPosix
                           << paths({u"/Home/Users/a.txt", u"/home/users/b.txt",
                                     u"//server/share/x", u"/Home/Data/", u"/Home//Temp/x.txt",
                                     u"/mnt/Ärger/a.txt", u"/mnt/ärger/b.txt"})
                           << paths({u"Tamberlink</<Home<Users>>>", u"Tamberlink</<Home<Users>>>",
                                     u"Tamberlink</<Home<Users>>>",
                                     u"Tamberlink</<Home<Users,Data>>>",
                                     u"Tamberlink</<Home<Users,Data>>>",
                                     u"Tamberlink</<Home<Users,Data>,mnt<Ärger>>>",
                                     u"Tamberlink</<Home<Users,Data>,mnt<Ärger,ärger>>>"});
}

void TestFolderTree::workedExample()
{
    QFETCH(QChar, separator);
    QFETCH(QStringList, paths);
    QFETCH(QStringList, dumps);

    FolderTree tree(separator);
    // A fresh tree already holds its root, so the dump before any path is the root text alone.
    QCOMPARE(dump(tree), u"Tamberlink"_s);
    for (int i = 0; i < paths.size(); ++i) {
        tree.AddToTree(paths[i]);
        // On a mismatch the message names the path and the actual dump, pointing at the step that
        // diverged.
        QVERIFY2(dump(tree) == dumps[i], qPrintable(paths[i] + u" gave "_s + dump(tree)));
    }
}

void TestFolderTree::addToTree_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("expected");

    QTest::newRow("file name is never a node")
            << kWindows << paths({u"C:\\Users\\a.txt"}) << u"Tamberlink<C:<Users>>"_s;
    // Without a trailing separator "Photos" is read as a file name, so only C: is added.
    QTest::newRow("folder without trailing separator")
            << kWindows << paths({u"C:\\Photos"}) << u"Tamberlink<C:>"_s;
    QTest::newRow("folder with trailing separator")
            << kWindows << paths({u"C:\\Photos\\"}) << u"Tamberlink<C:<Photos>>"_s;
    QTest::newRow("drive root") << kWindows << paths({u"C:\\"}) << u"Tamberlink<C:>"_s;
    // Both paths add nothing, even "\\x\\y\\z" whose later pieces are non-empty: insertion ends at
    // the first empty piece.
    QTest::newRow("leading separator")
            << kWindows << paths({u"\\\\server\\share\\x", u"\\x\\y\\z"}) << u"Tamberlink"_s;
    // "C:\\a\\\\b\\c" has pieces C:, a, then an empty gap, so a is added and b and c are not.
    QTest::newRow("adjacent separators")
            << kWindows << paths({u"C:\\\\Temp\\x.txt", u"C:\\a\\\\b\\c"})
            << u"Tamberlink<C:<a>>"_s;
    QTest::newRow("no separator") << kWindows << paths({u"a.txt", u""}) << u"Tamberlink"_s;
    QTest::newRow("relative path")
            << kWindows << paths({u"docs\\sub\\f.txt"}) << u"Tamberlink<docs<sub>>"_s;
    // " a " and "a" become separate siblings because blanks are kept.
    QTest::newRow("blanks are kept")
            << kWindows << paths({u"C:\\ a \\f", u"C:\\a\\f"}) << u"Tamberlink<C:< a ,a>>"_s;
    // The second path matches C: and Users ignoring ASCII case and adds x; the third path's X then
    // matches x, so each node keeps the spelling seen first.
    QTest::newRow("ascii letters fold, first spelling kept")
            << kWindows << paths({u"C:\\Users\\a", u"c:\\USERS\\x\\b", u"C:\\users\\X\\c"})
            << u"Tamberlink<C:<Users<x>>>"_s;
    // Only ASCII letters fold: Ä/ä, é/É and ß/SS each stay two siblings, with no Unicode case
    // mapping.
    QTest::newRow("letters outside ascii do not fold")
            << kWindows
            << paths({u"C:\\Ärger\\a", u"C:\\ärger\\b", u"C:\\école\\c", u"C:\\ÉCOLE\\d",
                      u"C:\\straße\\e", u"C:\\STRASSE\\f"})
            << u"Tamberlink<C:<Ärger,ärger,école,ÉCOLE,straße,STRASSE>>"_s;
    // Characters one bit away from a letter: folding by masking 0x20 would merge them.
    QTest::newRow("only a-z fold") << kWindows
                                   << paths({u"C:\\x[\\a", u"C:\\X{\\b", u"C:\\@\\c", u"C:\\`\\d",
                                             u"C:\\1\\e", u"C:\\\x11\\f"})
                                   << u"Tamberlink<C:<x[,X{,@,`,1,\x11>>"_s;
    // Matching is per parent, so x under a and x under b are two nodes.
    QTest::newRow("same piece under two parents")
            << kWindows << paths({u"C:\\a\\x\\f", u"C:\\b\\x\\f"})
            << u"Tamberlink<C:<a<x>,b<x>>>"_s;
    // New siblings are appended, so rows follow first appearance, not sort order; "C:\\B\\z\\f"
    // matches the existing b and adds z under it.
    QTest::newRow("order of first appearance")
            << kWindows << paths({u"C:\\b\\f", u"C:\\a\\f", u"D:\\f", u"C:\\c\\f", u"C:\\B\\z\\f"})
            << u"Tamberlink<C:<b<z>,a,c>,D:>"_s;
    // Consecutive paths that share text: only the pieces ending inside it are the same.
    QTest::newRow("shared text across a piece boundary")
            << kWindows << paths({u"C:\\ab\\x", u"C:\\abc\\y", u"C:\\ab\\z\\w"})
            << u"Tamberlink<C:<ab<z>,abc>>"_s;
    // After a deeper path, "C:\\a\\b\\h\\f" must find b again and add h beside c, not under c.
    QTest::newRow("previous path deeper")
            << kWindows << paths({u"C:\\a\\b\\c\\f", u"C:\\a\\g", u"C:\\a\\b\\h\\f"})
            << u"Tamberlink<C:<a<b<c,h>>>>"_s;
    // The first two paths end after C: at the empty gap; "C:\\b\\f" then adds b directly under C:.
    QTest::newRow("previous path stopped early")
            << kWindows << paths({u"C:\\\\a\\f", u"C:\\\\a\\g\\f", u"C:\\b\\f"})
            << u"Tamberlink<C:<b>>"_s;
    // "C:\\a" adds only C:; the longer path adds a and b; the last adds nothing, since b is a file
    // name there.
    QTest::newRow("previous path is a prefix")
            << kWindows << paths({u"C:\\a", u"C:\\a\\b\\f", u"C:\\a\\b"})
            << u"Tamberlink<C:<a<b>>>"_s;
    // Only backslashes split: "/home/a.txt" has none and adds nothing, and "C:/x\\y\\f" gives
    // pieces "C:/x" and "y".
    QTest::newRow("slash is plain under Windows rules")
            << kWindows << paths({u"/home/a.txt", u"C:/x\\y\\f"}) << u"Tamberlink<C:/x<y>>"_s;
    {
        // Enough siblings that lookups go through the index; every one is found again.
        QStringList list;
        // The expected dump lists d0 to d39 in insertion order, each with the single child g.
        QString expected = u"Tamberlink<C:<"_s;
        for (int i = 0; i < 40; ++i) {
            list << u"C:\\d%1\\f"_s.arg(i);
            expected += u"d%1<g>"_s.arg(i) + (i < 39 ? u","_s : u">>"_s);
        }
        // Re-adding in reverse order and opposite case must hit each existing node; any miss would
        // append a duplicate sibling and lengthen the dump.
        for (int i = 39; i >= 0; --i)
            list << u"c:\\D%1\\g\\f"_s.arg(i);
        QTest::newRow("many siblings") << kWindows << list << expected;
    }

    QTest::newRow("posix root folder")
            << kPosix << paths({u"/home/ann/a.txt"}) << u"Tamberlink</<home<ann>>>"_s;
    QTest::newRow("posix file at the root") << kPosix << paths({u"/a.txt"}) << u"Tamberlink</>"_s;
    QTest::newRow("posix root alone") << kPosix << paths({u"/"}) << u"Tamberlink</>"_s;
    // "//x" adds only "/", and "//x/y/z" adds nothing more because piece 1 is empty.
    QTest::newRow("posix double leading separator")
            << kPosix << paths({u"//x", u"//x/y/z"}) << u"Tamberlink</>"_s;
    QTest::newRow("posix relative path")
            << kPosix << paths({u"home/ann/a"}) << u"Tamberlink<home<ann>>"_s;
    // A relative "home" and an absolute "/home" are separate: the absolute one hangs under the "/"
    // node.
    QTest::newRow("posix relative and absolute apart")
            << kPosix << paths({u"home/a/f", u"/home/a/f"}) << u"Tamberlink<home<a>,/<home<a>>>"_s;
    QTest::newRow("posix trailing separator")
            << kPosix << paths({u"/srv/Photos/"}) << u"Tamberlink</<srv<Photos>>>"_s;
    QTest::newRow("posix adjacent separators")
            << kPosix << paths({u"/srv//tmp/x"}) << u"Tamberlink</<srv>>"_s;
    // Under POSIX rules a backslash is ordinary text, so "C:\\x" is a single folder name.
    QTest::newRow("posix backslash is plain")
            << kPosix << paths({u"/C:\\x/a"}) << u"Tamberlink</<C:\\x>>"_s;
    // ASCII folding works the same under POSIX rules: "HOME" matches the stored "Home".
    QTest::newRow("posix ascii folding")
            << kPosix << paths({u"/Home/a", u"/HOME/b/c"}) << u"Tamberlink</<Home<b>>>"_s;
    QTest::newRow("posix non-ascii")
            << kPosix << paths({u"/Ärger/a", u"/ärger/b"}) << u"Tamberlink</<Ärger,ärger>>"_s;
}

void TestFolderTree::addToTree()
{
    QFETCH(QChar, separator);
    QFETCH(QStringList, paths);
    QFETCH(QString, expected);

    // Every path goes into one tree, and then the whole tree is compared.
    FolderTree tree(separator);
    for (const QString &path : paths)
        tree.AddToTree(path);
    QCOMPARE(dump(tree), expected);

    // Each path alone in a fresh tree gives the chain that PathPart describes.
    for (const QString &path : paths) {
        FolderTree single(separator);
        single.AddToTree(path);
        QStringList chain;
        // A single path builds a chain: each node must have exactly one child, and a node's level
        // equals its depth, with the root at level 0.
        for (const FolderNode *node = single.root(); node->childCount() > 0;) {
            QCOMPARE(node->childCount(), 1);
            node = node->child(0);
            QCOMPARE(node->level(), chain.size() + 1);
            chain << node->text();
        }
        QStringList pieces;
        // Collects pieces until the first empty one, where AddToTree is expected to stop. For
        // "C:\\\\Temp\\x.txt" this gives just ["C:"], although PathPart returns "Temp" at n=2.
        for (;;) {
            const QString piece = FolderTree::PathPart(path, QString(separator), int(pieces.size()),
                                                       single.style());
            if (piece.isEmpty())
                break;
            pieces << piece;
        }
        // The chain and the pieces must match exactly; for the empty path both are empty.
        QCOMPARE(chain, pieces);
    }
}

void TestFolderTree::findChildAtLevel_data()
{
    QTest::addColumn<QStringList>("under");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // empty: none

    // An empty expected value marks a lookup that must return nullptr.
    QTest::newRow("exact") << paths({u"C:"}) << u"Users"_s << u"Users"_s;
    QTest::newRow("lower case") << paths({u"C:"}) << u"users"_s << u"Users"_s;
    QTest::newRow("upper case") << paths({u"C:"}) << u"USERS"_s << u"Users"_s;
    // An empty under list searches among the root's children, where "c:" folds onto "C:".
    QTest::newRow("first level") << paths({}) << u"c:"_s << u"C:"_s;
    // Matching covers the whole text: a shorter prefix and a text with an extra blank both miss.
    QTest::newRow("shorter") << paths({u"C:"}) << u"User"_s << QString();
    QTest::newRow("longer") << paths({u"C:"}) << u"Users "_s << QString();
    QTest::newRow("non-ascii case") << paths({u"C:"}) << u"ärger"_s << QString();
    QTest::newRow("non-ascii exact") << paths({u"C:"}) << u"Ärger"_s << u"Ärger"_s;
    // Only direct children are searched; Users sits under C:, so a search from the root misses it.
    QTest::newRow("children only, not deeper") << paths({}) << u"Users"_s << QString();
    QTest::newRow("empty text") << paths({u"C:"}) << QString() << QString();
}

void TestFolderTree::findChildAtLevel()
{
    QFETCH(QStringList, under);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    // Fixture: the root holds C:, which holds Users and Ärger, in that order.
    FolderTree tree(kWindows);
    tree.AddToTree(u"C:\\Users\\a.txt"_s);
    tree.AddToTree(u"C:\\Ärger\\a.txt"_s);
    const FolderNode *node = nodeAt(tree, under);
    QVERIFY(node);
    // The level passed is the parent's own level, read from the node being searched.
    const FolderNode *found = tree.FindChildAtLevel(node, text, node->level());
    if (expected.isEmpty()) {
        QVERIFY(!found);
    } else {
        QVERIFY(found);
        QCOMPARE(found->text(), expected);
        // A hit must be a direct child of the searched node.
        QCOMPARE(found->parent(), node);
    }
}

void TestFolderTree::nodePath_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("node"); // texts from the root down
    QTest::addColumn<QString>("expected");

    const QStringList users = paths({u"C:\\Users\\b\\a.txt"});
    // The root's path is empty; its text never appears in any nodePath.
    QTest::newRow("root") << kWindows << users << paths({}) << QString();
    QTest::newRow("drive") << kWindows << users << paths({u"C:"}) << u"C:"_s;
    QTest::newRow("folder") << kWindows << users << paths({u"C:", u"Users"}) << u"C:\\Users"_s;
    QTest::newRow("deeper") << kWindows << users << paths({u"C:", u"Users", u"b"})
                            << u"C:\\Users\\b"_s;
    // nodePath joins the stored texts, so it yields the first spellings "Users" and "X".
    QTest::newRow("first spelling") << kWindows << paths({u"C:\\Users\\a", u"c:\\USERS\\X\\b"})
                                    << paths({u"C:", u"Users", u"X"}) << u"C:\\Users\\X"_s;
    // Under Windows rules "/" is an ordinary first piece, and texts join with the tree's
    // backslash: "/" then "\\" then "x".
    QTest::newRow("slash piece under Windows rules")
            << kWindows << paths({u"/\\x\\a"}) << paths({u"/", u"x"}) << u"/\\x"_s;

    const QStringList ann = paths({u"/home/ann/a.txt"});
    QTest::newRow("posix root") << kPosix << ann << paths({}) << QString();
    // The POSIX root folder's path is "/", and below it no second slash is added: "/home", not
    // "//home".
    QTest::newRow("posix root folder") << kPosix << ann << paths({u"/"}) << u"/"_s;
    QTest::newRow("posix below the root folder")
            << kPosix << ann << paths({u"/", u"home"}) << u"/home"_s;
    QTest::newRow("posix deeper") << kPosix << ann << paths({u"/", u"home", u"ann"})
                                  << u"/home/ann"_s;
    QTest::newRow("posix relative")
            << kPosix << paths({u"home/ann/a"}) << paths({u"home", u"ann"}) << u"home/ann"_s;
}

void TestFolderTree::nodePath()
{
    QFETCH(QChar, separator);
    QFETCH(QStringList, paths);
    QFETCH(QStringList, node);
    QFETCH(QString, expected);

    FolderTree tree(separator);
    for (const QString &path : paths)
        tree.AddToTree(path);
    const FolderNode *found = nodeAt(tree, node);
    QVERIFY(found);
    // The found node's level must equal the number of texts followed to reach it.
    QCOMPARE(found->level(), node.size());
    QCOMPARE(tree.nodePath(found), expected);
    // A null node gives an empty string.
    QCOMPARE(tree.nodePath(nullptr), QString());
}

void TestFolderTree::clearTreeThenRebuild()
{
    FolderTree tree(kWindows);
    // The spies show that each ClearTree call emits aboutToClear and cleared once.
    QSignalSpy aboutToClear(&tree, &FolderTree::aboutToClear);
    QSignalSpy cleared(&tree, &FolderTree::cleared);

    tree.AddToTree(u"D:\\y\\f"_s);
    tree.AddToTree(u"C:\\a\\x"_s);
    tree.ClearTree();
    QCOMPARE(dump(tree), u"Tamberlink"_s);
    // nodeCount leaves out the root: 0 when empty, 2 after a path that adds C: and a.
    QCOMPARE(tree.nodeCount(), 0);
    QCOMPARE(aboutToClear.count(), 1);
    QCOMPARE(cleared.count(), 1);

    // The next path shares its folders' text with the last one before the clear; its branch
    // must still be built anew.
    tree.AddToTree(u"C:\\a\\z"_s);
    QCOMPARE(dump(tree), u"Tamberlink<C:<a>>"_s);
    QCOMPARE(tree.nodeCount(), 2);
    // The rebuilt drive must report row 0 and level 1 and link back to the root, with its child
    // linked to it.
    const FolderNode *drive = tree.root()->child(0);
    QCOMPARE(drive->row(), 0);
    QCOMPARE(drive->level(), 1);
    QCOMPARE(drive->parent(), tree.root());
    QCOMPARE(drive->child(0)->parent(), drive);

    tree.ClearTree();
    // Clearing an empty tree still emits cleared, so three ClearTree calls give a count of 3.
    tree.ClearTree();
    QCOMPARE(dump(tree), u"Tamberlink"_s);
    QCOMPARE(cleared.count(), 3);
}

void TestFolderTree::deepPathIsClearedWithoutRecursion()
{
    // Far deeper than any real path, deep enough that freeing nodes recursively would
    // overflow the stack.
    constexpr int depth = 300000;
    // Builds "a\\" 300000 times plus "f": 300000 folders named a and a file f, 600001 characters.
    QString path;
    path.reserve(depth * 2 + 1);
    for (int i = 0; i < depth; ++i)
        path += u"a\\"_s;
    path += u"f"_s;

    FolderTree tree(kWindows);
    tree.AddToTree(path);
    // Replacing "f" with "b\\g" makes b the last folder, so the second add follows the existing a
    // chain and adds only b: depth + 1 nodes.
    path.chop(1);
    path += u"b\\g"_s;
    tree.AddToTree(path);
    QCOMPARE(tree.nodeCount(), depth + 1);

    // Taking the last child at each level reaches b, below the deepest a.
    const FolderNode *node = tree.root();
    while (node->childCount() > 0)
        node = node->child(node->childCount() - 1);
    QCOMPARE(node->text(), u"b"_s);
    QCOMPARE(node->level(), depth + 1);
    // 300001 texts of one character joined by 300000 backslashes make depth * 2 + 1 characters.
    QCOMPARE(tree.nodePath(node).size(), depth * 2 + 1);

    tree.ClearTree();
    QCOMPARE(tree.nodeCount(), 0);
    // Rebuilds the full chain, so the tree's destructor has to free 300001 deep nodes as well.
    tree.AddToTree(path);
    // and the destructor frees them once more
}

void TestFolderTree::manySubfoldersStayLinear()
{
    constexpr int count = 50000;
    FolderTree tree(kWindows);
    // Zero-padded to five digits, d00000 to d49999, so toUpper changes only the d.
    const auto name = [](int i) { return u"d%1"_s.arg(i, 5, 10, QLatin1Char('0')); };

    for (int i = 0; i < count; ++i) {
        tree.AddToTree(u"C:\\big\\"_s + name(i) + u"\\f1.txt"_s);
        // The second file in each folder must match the folder just added rather than add a
        // sibling.
        tree.AddToTree(u"C:\\big\\"_s + name(i) + u"\\f2.txt"_s);
    }
    // Found again in another case and order: every lookup is a hit among 50,000 siblings.
    for (int i = count - 1; i >= 0; --i)
        tree.AddToTree(u"c:\\BIG\\"_s + name(i).toUpper() + u"\\x.txt"_s);

    // C:, big and the 50000 d folders give count + 2.
    QCOMPARE(tree.nodeCount(), count + 2); // one node per folder, none per file
    const FolderNode *big = tree.root()->child(0)->child(0);
    QCOMPARE(big->childCount(), count);
    QCOMPARE(big->child(0)->text(), name(0));
    QCOMPARE(big->child(count - 1)->text(), name(count - 1));
    // row() must give a child's position among its siblings, checked here for a middle child.
    QCOMPARE(big->child(count / 2)->row(), count / 2);

    // A scan of the siblings would look at about count * count / 2 children.
    QVERIFY2(tree.childProbeCount() < quint64(8) * 3 * count,
             qPrintable(QString::number(tree.childProbeCount())));
}

void TestFolderTree::modelFollowsTree_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QStringList>("paths");
    // Each entry is the parent's display text and the first row of one rowsInserted signal.
    QTest::addColumn<QStringList>("inserts"); // parent text @ row, one per node

    // Traced: C: at root row 0, a under C:, B as row 1 of C:, D: at root row 1, a under D:, then x
    // under the first a; "\\\\s\\f" and "C:\\b\\f" add nothing.
    QTest::newRow("windows") << kWindows
                             << paths({u"C:\\a\\f", u"c:\\B\\f", u"D:\\a\\f", u"C:\\A\\x\\f",
                                       u"\\\\s\\f", u"C:\\b\\f"})
                             << paths({u"Tamberlink@0", u"C:@0", u"C:@1", u"Tamberlink@1", u"D:@0",
                                       u"a@0"});
    // "/" at root row 0, home under it, ann under home, srv as row 1 of "/", and rel as root row
    // 1; "//x" adds nothing.
    QTest::newRow("posix") << kPosix << paths({u"/home/ann/a", u"//x", u"/srv/a", u"rel/a"})
                           << paths({u"Tamberlink@0", u"/@0", u"home@0", u"/@1", u"Tamberlink@1"});
}

void TestFolderTree::modelFollowsTree()
{
    QFETCH(QChar, separator);
    QFETCH(QStringList, paths);
    QFETCH(QStringList, inserts);

    FolderTree tree(separator);
    FolderTreeModel model(&tree);
    // The tester checks the model's consistency on every change and reports any breach as a QtTest
    // failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    for (const QString &path : paths)
        tree.AddToTree(path);

    QStringList seen;
    for (const QList<QVariant> &args : inserted) {
        const auto parent = args.at(0).value<QModelIndex>();
        // Each signal must cover exactly one row, first equal to last.
        QCOMPARE(args.at(1).toInt(), args.at(2).toInt()); // one row at a time
        seen << parent.data().toString() + u"@"_s + QString::number(args.at(1).toInt());
    }
    QCOMPARE(seen, inserts);
    // Growth must show up only as row inserts, never as a reset or a layout change.
    QCOMPARE(reset.count(), 0);
    QCOMPARE(layout.count(), 0);
    // The model has one top-level row for the tree root; rootIndex() is that row, and its rows
    // mirror the root's children.
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.rowCount(model.rootIndex()), tree.root()->childCount());

    tree.ClearTree();
    QCOMPARE(model.rowCount(model.rootIndex()), 0);
    for (const QString &path : paths)
        tree.AddToTree(path);
    // Clearing and rebuilding must announce the same inserts again, so the total doubles, still
    // without a reset.
    QCOMPARE(inserted.count(), 2 * inserts.size());
    QCOMPARE(reset.count(), 0);
}

void TestFolderTree::modelClear()
{
    FolderTree tree(kWindows);
    FolderTreeModel model(&tree);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy aboutToRemove(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    tree.ClearTree(); // nothing below the root: nothing to announce
    QCOMPARE(aboutToRemove.count(), 0);
    QCOMPARE(removed.count(), 0);

    tree.AddToTree(u"C:\\Users\\a.txt"_s);
    tree.AddToTree(u"D:\\x\\a.txt"_s);
    tree.AddToTree(u"E:\\a.txt"_s);
    // Persistent indexes follow the root row and the Users row across the clear.
    const QPersistentModelIndex root = model.rootIndex();
    const QPersistentModelIndex users = model.index(0, 0, model.index(0, 0, root));
    QCOMPARE(users.data().toString(), u"Users"_s);

    // The clear is announced as one removal of rows 0 to 2 (C:, D:, E:) under the root index, not
    // as a reset.
    tree.ClearTree();
    QCOMPARE(aboutToRemove.count(), 1);
    QCOMPARE(removed.count(), 1);
    const QList<QVariant> args = removed.takeFirst();
    QCOMPARE(args.at(0).value<QModelIndex>(), model.rootIndex());
    QCOMPARE(args.at(1).toInt(), 0);
    QCOMPARE(args.at(2).toInt(), 2);
    QCOMPARE(reset.count(), 0);

    // The root row survives the clear, while indexes of removed descendants become invalid.
    QVERIFY(root.isValid());
    QCOMPARE(root.data().toString(), u"Tamberlink"_s);
    QVERIFY(!users.isValid());
    QCOMPARE(model.rowCount(root), 0);

    // Paths added after a clear appear under the same persistent root index.
    tree.AddToTree(u"F:\\a\\b"_s);
    QCOMPARE(model.index(0, 0, root).data().toString(), u"F:"_s);
}

void TestFolderTree::modelIndexConversions()
{
    FolderTree tree(kWindows);
    tree.AddToTree(u"C:\\Users\\a.txt"_s);
    tree.AddToTree(u"C:\\Data\\b\\c.txt"_s);
    FolderTreeModel model(&tree);

    QCOMPARE(model.nodeFromIndex(model.rootIndex()), tree.root());
    // The invalid index maps to null, not to the tree root, which sits at the model's single
    // top-level row.
    QCOMPARE(model.nodeFromIndex(QModelIndex()), nullptr);
    QVERIFY(!model.indexFromNode(nullptr).isValid());

    const FolderNode *b = nodeAt(tree, paths({u"C:", u"Data", u"b"}));
    const QModelIndex index = model.indexFromNode(b);
    QCOMPARE(index.data().toString(), u"b"_s);
    QCOMPARE(model.nodeFromIndex(index), b);
    QCOMPARE(model.nodeFromIndex(index.parent()), b->parent());
    // Data is row 1 of C: because Users came first; rebuilding that index through index() must
    // give b's parent index.
    QCOMPARE(model.index(1, 0, model.indexFromNode(b->parent()->parent())), index.parent());
    // Items can be selected but not edited.
    QVERIFY(!(model.flags(index) & Qt::ItemIsEditable));
    QVERIFY(model.flags(index) & Qt::ItemIsSelectable);

    // An index of another model never passes for a node.
    FolderTree other(kWindows);
    FolderTreeModel otherModel(&other);
    // The root index of another model maps to null, not to this tree's root.
    QCOMPARE(model.nodeFromIndex(otherModel.rootIndex()), nullptr);
}

QTEST_MAIN(TestFolderTree)
#include "tst_foldertree.moc"
