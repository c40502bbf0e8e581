// LIKE matching of FileName against folder patterns.
//
// "%" stands for any run of characters, "_" for exactly one UTF-16 code unit; there is no
// escape character and no folding of case. One trap is part of the rule: a "%" that is not the
// pattern's last character never starts at the very end of the text, so "ab%%" does not match
// "ab" (but matches "abc"), and "%%" does not match "" while "%" does.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

class LikePattern
{
public:
    // The empty pattern, which matches only the empty text.
    LikePattern() = default;
    explicit LikePattern(QStringView pattern);

    const QString &pattern() const { return m_pattern; }

    // Linear in the text for patterns without "_" (a pattern "C:\Users%" is one prefix compare);
    // never worse than text length times pattern length.
    bool matches(QStringView text) const;

private:
    // A run of the pattern between two "%" signs.
    struct Segment
    {
        qsizetype begin = 0;
        qsizetype length = 0;
        bool hasAnyChar = false; // holds "_"
    };

    QStringView segmentText(const Segment &segment) const;
    bool segmentMatchesAt(const Segment &segment, QStringView text, qsizetype pos) const;
    qsizetype findSegment(const Segment &segment, QStringView text, qsizetype from) const;

    QString m_pattern;
    bool m_hasPercent = false;
    // The pattern ends in "%%": the text must keep at least one code unit for the second-last
    // "%", and the final "%" then takes the rest.
    bool m_needsOneMore = false;
    Segment m_head; // before the first "%" (the whole pattern without one)
    std::vector<Segment> m_middle; // non-empty runs between "%" signs, in order
    Segment m_tail; // after the last "%"
};

// One-off form; for many texts compile a LikePattern once.
bool likeMatch(QStringView text, QStringView pattern);
