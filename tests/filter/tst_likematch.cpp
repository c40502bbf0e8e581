/*
 * Checks likeMatch and LikePattern against referenceMatch, a direct backtracking reading of the
 * matching rule. A data-driven table covers the edge cases and path-like patterns, and each row is
 * also checked against referenceMatch itself. Every short string over a small alphabet and a
 * seeded stream of random strings then compare the compiled pattern with the rule. A timing table
 * shows that patterns with hundreds of "%" stay fast on a 4000-character text, where the reference
 * would not finish.
 */
#include "filter/LikePattern.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

namespace {

// The rule exactly as the program defines it, read left to right with backtracking. Exponential
// on patterns with many "%"; only for short strings.
bool referenceMatch(QStringView text, QStringView pattern)
{
    // Base case: once the pattern is used up, only the empty remainder of the text matches.
    if (pattern.isEmpty())
        return text.isEmpty();
    const QChar c = pattern.front();
    const QStringView rest = pattern.sliced(1);
    // A trailing "%" takes any rest of the text. Any other "%" hands the rest to a suffix that
    // starts before the end of the text, never at it. So "%%" against "" fails because the loop
    // never runs, and against "a" it succeeds, since pos 0 leaves "%" against "a".
    if (c == QLatin1Char('%')) {
        if (rest.isEmpty())
            return true;
        for (qsizetype pos = 0; pos < text.size(); ++pos) {
            if (referenceMatch(text.sliced(pos), rest))
                return true;
        }
        return false;
    }
    if (text.isEmpty())
        return false;
    // "_" takes exactly one UTF-16 code unit; any other pattern character must equal the text's
    // unit exactly, so case counts.
    if (c != QLatin1Char('_') && c != text.front())
        return false;
    return referenceMatch(text.sliced(1), rest);
}

// Every string over the alphabet with up to maxLength characters, the empty one first.
QStringList allStrings(const QString &alphabet, int maxLength)
{
    // previous holds the strings of exactly length - 1 characters, from which the next length is
    // built. With k letters the result has 1 + k + ... + k^maxLength entries.
    QStringList result {QString()};
    QStringList previous {QString()};
    for (int length = 1; length <= maxLength; ++length) {
        QStringList current;
        for (const QString &prefix : std::as_const(previous)) {
            for (const QChar c : alphabet)
                current.append(prefix + c);
        }
        // Strings are appended length by length, so shorter strings always come before longer
        // ones.
        result += current;
        previous = current;
    }
    return result;
}

QString randomString(QRandomGenerator &random, const QString &alphabet, int maxLength)
{
    // bounded(n) returns 0..n-1, so the length is uniform over 0..maxLength inclusive, and the
    // empty string is possible.
    const int length = random.bounded(maxLength + 1);
    QString text;
    for (int i = 0; i < length; ++i)
        text += alphabet.at(random.bounded(int(alphabet.size())));
    return text;
}

} // namespace

class TestLikeMatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rule_data();
    void rule();
    void compiledPatternIsReusable();
    void agreesWithRuleOnAllShortStrings();
    void agreesWithRuleOnRandomStrings();
    void manyPercentSignsStayFast_data();
    void manyPercentSignsStayFast();
};

void TestLikeMatch::rule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("expected");

    // A character outside the BMP, so its QString length is 2. It shows that "_" counts code
    // units, not characters.
    const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 code units

    QTest::newRow("empty pattern, empty text") << QString() << QString() << true;
    QTest::newRow("empty pattern, some text") << QStringLiteral("a") << QString() << false;
    QTest::newRow("% matches empty text") << QString() << QStringLiteral("%") << true;
    // A "%" that is not last may not start at the end of the text, so two of them need at least
    // one character.
    QTest::newRow("%% does not match empty text") << QString() << QStringLiteral("%%") << false;
    QTest::newRow("%% matches one character")
            << QStringLiteral("a") << QStringLiteral("%%") << true;
    QTest::newRow("%a against empty text") << QString() << QStringLiteral("%a") << false;
    QTest::newRow("_ against empty text") << QString() << QStringLiteral("_") << false;
    QTest::newRow("ab%% against ab") << QStringLiteral("ab") << QStringLiteral("ab%%") << false;
    QTest::newRow("ab%% against abc") << QStringLiteral("abc") << QStringLiteral("ab%%") << true;
    QTest::newRow("ab% against ab") << QStringLiteral("ab") << QStringLiteral("ab%") << true;
    // Same rule: of "%%%", the first two each need a later start, so "a" alone is too short.
    QTest::newRow("a%%% against a") << QStringLiteral("a") << QStringLiteral("a%%%") << false;
    QTest::newRow("a%%% against ab") << QStringLiteral("ab") << QStringLiteral("a%%%") << true;
    QTest::newRow("%%% against empty text") << QString() << QStringLiteral("%%%") << false;
    QTest::newRow("inner % matches nothing")
            << QStringLiteral("ab") << QStringLiteral("a%b") << true;
    QTest::newRow("inner % matches a run")
            << QStringLiteral("axxb") << QStringLiteral("a%b") << true;
    QTest::newRow("inner % at the end of text")
            << QStringLiteral("ab") << QStringLiteral("ab%b") << false;
    QTest::newRow("leading %") << QStringLiteral("xyzab") << QStringLiteral("%ab") << true;
    QTest::newRow("leading % needs the tail")
            << QStringLiteral("xyzabc") << QStringLiteral("%ab") << false;
    QTest::newRow("head and tail may not overlap")
            << QStringLiteral("aba") << QStringLiteral("ab%ba") << false;
    QTest::newRow("middle run taken leftmost")
            << QStringLiteral("abcbd") << QStringLiteral("a%b%d") << true;
    QTest::newRow("middle run needs a later place")
            << QStringLiteral("aXbYb_c") << QStringLiteral("a%b_c") << true;
    QTest::newRow("repeated runs") << QStringLiteral("aba") << QStringLiteral("%a%a") << true;
    QTest::newRow("repeated runs, too few")
            << QStringLiteral("ab") << QStringLiteral("%a%a") << false;
    QTest::newRow("_ is one character") << QStringLiteral("abc") << QStringLiteral("a_c") << true;
    QTest::newRow("_ is not zero characters")
            << QStringLiteral("ac") << QStringLiteral("a_c") << false;
    QTest::newRow("_ is not two characters")
            << QStringLiteral("abbc") << QStringLiteral("a_c") << false;
    QTest::newRow("_ is one UTF-16 code unit") << smiley << QStringLiteral("_") << false;
    QTest::newRow("__ takes a surrogate pair") << smiley << QStringLiteral("__") << true;
    QTest::newRow("no % means whole text")
            << QStringLiteral("abc") << QStringLiteral("ab") << false;
    QTest::newRow("literal % in text") << QStringLiteral("100%") << QStringLiteral("100%") << true;

    QTest::newRow("case differs") << QStringLiteral("c:\\users\\e.txt")
                                  << QStringLiteral("C:\\Users%") << false;
    QTest::newRow("case differs in the last run")
            << QStringLiteral("C:\\x\\Users") << QStringLiteral("C:%users") << false;
    QTest::newRow("case differs in a middle run")
            << QStringLiteral("C:\\x\\Users\\y") << QStringLiteral("C:%users%") << false;
    QTest::newRow("case differs in a middle run with _")
            << QStringLiteral("C:\\x\\Users\\y") << QStringLiteral("C:%_SERS%") << false;
    QTest::newRow("prefix of a longer folder name")
            << QStringLiteral("C:\\UsersOld\\d.txt") << QStringLiteral("C:\\Users%") << true;
    QTest::newRow("the folder itself")
            << QStringLiteral("C:\\Users") << QStringLiteral("C:\\Users%") << true;
    QTest::newRow("drive node") << QStringLiteral("C:") << QStringLiteral("C:%") << true;
    QTest::newRow("posix root node")
            << QStringLiteral("/home/ann/a.txt") << QStringLiteral("/%") << true;
    QTest::newRow("posix folder node")
            << QStringLiteral("/home/ann/a.txt") << QStringLiteral("/home%") << true;
    QTest::newRow("posix other folder")
            << QStringLiteral("/srv/a.txt") << QStringLiteral("/home%") << false;

    // Wildcards that are part of a folder's name.
    QTest::newRow("_ in node text, same name")
            << QStringLiteral("C:\\my_docs\\f.txt") << QStringLiteral("C:\\my_docs%") << true;
    QTest::newRow("_ in node text widens")
            << QStringLiteral("C:\\myXdocs\\f.txt") << QStringLiteral("C:\\my_docs%") << true;
    QTest::newRow("_ in node text, one character short")
            << QStringLiteral("C:\\mydocs\\f.txt") << QStringLiteral("C:\\my_docs%") << false;
    QTest::newRow("% in node text, same name")
            << QStringLiteral("C:\\100%\\a.txt") << QStringLiteral("C:\\100%%") << true;
    QTest::newRow("% in node text widens")
            << QStringLiteral("C:\\100 items\\a.txt") << QStringLiteral("C:\\100%%") << true;
    QTest::newRow("% in node text, nothing after")
            << QStringLiteral("C:\\100") << QStringLiteral("C:\\100%%") << false;
    QTest::newRow("% in node text, one more character")
            << QStringLiteral("C:\\1000") << QStringLiteral("C:\\100%%") << true;
}

void TestLikeMatch::rule()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, expected);

    // Checking referenceMatch first means a failure here blames the table row, not the code under
    // test.
    QCOMPARE(referenceMatch(text, pattern), expected); // the table itself follows the rule
    // Both the one-shot function and the compiled object must give the same answer for every row.
    QCOMPARE(likeMatch(text, pattern), expected);
    QCOMPARE(LikePattern(pattern).matches(text), expected);
}

void TestLikeMatch::compiledPatternIsReusable()
{
    const LikePattern pattern(QStringLiteral("C:\\Users%"));
    QCOMPARE(pattern.pattern(), QStringLiteral("C:\\Users%"));
    QVERIFY(pattern.matches(QStringLiteral("C:\\Users\\a.txt")));
    QVERIFY(!pattern.matches(QStringLiteral("D:\\x.txt")));
    QVERIFY(pattern.matches(QStringLiteral("C:\\Users")));
    QVERIFY(!pattern.matches(QStringLiteral("C:\\User")));

    // A default-constructed pattern behaves as the empty pattern and matches only empty text.
    const LikePattern empty;
    QVERIFY(empty.matches(QString()));
    QVERIFY(!empty.matches(QStringLiteral("a")));
}

void TestLikeMatch::agreesWithRuleOnAllShortStrings()
{
    // Texts hold the wildcard characters too: in a text they are ordinary characters.
    const QStringList patterns = allStrings(QStringLiteral("ab%_"), 5);
    const QStringList texts = allStrings(QStringLiteral("ab%"), 5);
    for (const QString &patternText : patterns) {
        const LikePattern pattern(patternText);
        for (const QString &text : texts) {
            if (pattern.matches(text) != referenceMatch(text, patternText))
                QFAIL(qPrintable(
                        QStringLiteral("text \"%1\", pattern \"%2\"").arg(text, patternText)));
        }
    }
}

void TestLikeMatch::agreesWithRuleOnRandomStrings()
{
    // A fixed seed makes every run draw the same 200000 pairs, so a failure reproduces.
    QRandomGenerator random(20240611);
    int matched = 0;
    for (int i = 0; i < 200000; ++i) {
        // "a" and "%" appear twice in the alphabet to weight them; texts are up to 14 units long
        // and patterns up to 10.
        const QString patternText = randomString(random, QStringLiteral("aab%%_"), 10);
        const QString text = randomString(random, QStringLiteral("aab"), 14);
        const bool expected = referenceMatch(text, patternText);
        // The bool adds 0 or 1, so matched counts the pairs the rule accepts.
        matched += expected;
        if (LikePattern(patternText).matches(text) != expected)
            QFAIL(qPrintable(QStringLiteral("text \"%1\", pattern \"%2\"").arg(text, patternText)));
    }
    // Both outcomes must be well represented, or the comparison proves little.
    QVERIFY2(matched > 20000 && matched < 180000, qPrintable(QString::number(matched)));
}

void TestLikeMatch::manyPercentSignsStayFast_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("expected");

    QString path = QStringLiteral("C:");
    // "C:" plus 571 copies of "\folder" is 2 + 3997 = 3999 characters. The next copy brings it
    // past 4000, so truncate keeps only that copy's backslash and the path ends in "\".
    while (path.size() < 4000)
        path += QStringLiteral("\\folder");
    path.truncate(4000);

    // 199 non-final "%" each need a later start and the last takes the rest, so a text of 4000
    // units easily matches.
    const QString percents(200, QLatin1Char('%'));
    QTest::newRow("200 % against a long path") << path << percents << true;
    // "\fold" followed by "%%" needs at least one more character after "fold", which every full
    // "\folder" gives.
    QTest::newRow("folder named of % signs")
            << path << QStringLiteral("C:\\") + percents + QStringLiteral("\\fold%%") << true;
    QTest::newRow("200 % then a missing end") << path << percents + QStringLiteral("x") << false;
    // Two long runs of "%" around a literal leave many ways to place "\folder" before the missing
    // "x" is found. A backtracking matcher would try them all.
    QTest::newRow("200 % around a run, missing end")
            << path << percents + QStringLiteral("\\folder") + percents + QStringLiteral("x")
            << false;
    // A literal prefix that differs at the first character fails at once, whatever follows.
    QTest::newRow("200 % against another drive")
            << path << QStringLiteral("D:\\") + percents << false;

    const QString as(4000, QLatin1Char('a'));
    QString runs;
    QString wildRuns;
    // runs asks for 100 "a" in order with gaps; wildRuns asks for each "a" to be followed by one
    // more character, so it needs at least 200 units.
    for (int i = 0; i < 100; ++i) {
        runs += QStringLiteral("%a");
        wildRuns += QStringLiteral("%a_");
    }
    // The text holds no "b", so every way of placing the 100 runs must be ruled out.
    QTest::newRow("many runs, no match") << as << runs + QStringLiteral("%b") << false;
    // After the 100th "a" plenty of text remains, which the final "%%" needs.
    QTest::newRow("many runs, match") << as << runs + QStringLiteral("%%") << true;
    QTest::newRow("many runs with _, match") << as << wildRuns + QStringLiteral("%%") << true;
    QTest::newRow("many runs with _, no match") << as << wildRuns + QStringLiteral("%b%") << false;
}

void TestLikeMatch::manyPercentSignsStayFast()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, expected);

    QElapsedTimer timer;
    timer.start();
    // Compilation is timed too. The 100 matches reuse one compiled object, so the bound covers one
    // build plus 100 matches.
    const LikePattern compiled(pattern);
    for (int i = 0; i < 100; ++i)
        QCOMPARE(compiled.matches(text), expected);
    // Backtracking would not finish at all; the bound is loose on purpose.
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
}

QTEST_MAIN(TestLikeMatch)
#include "tst_likematch.moc"
