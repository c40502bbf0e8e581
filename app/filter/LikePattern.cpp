#include "filter/LikePattern.h"

// Read left to right, the rule tries the rest of the pattern after a "%" at every position of
// the text from the current one on, except the very end (a final "%" takes everything). Only
// the rest "%" matches an empty text under the rule, so that exception changes the result only
// for the second-last character of a pattern ending in "%%": that "%" must start before the
// end. Such a pattern P therefore matches T exactly when T is not empty and P without its last
// "%" matches T without its last code unit under plain wildcard rules (a "%" may also start at
// the end). Plain wildcard matching needs no backtracking: the text must begin with the run
// before the first "%" and end with the run after the last one, and every run in between is
// best taken at its leftmost place, since a later place never leaves more room for the runs
// that follow.

namespace {

constexpr QChar AnyRun = QLatin1Char('%');
constexpr QChar AnyChar = QLatin1Char('_');

} // namespace

LikePattern::LikePattern(QStringView pattern)
    : m_pattern(pattern.toString())
{
    qsizetype length = m_pattern.size();
    if (length >= 2 && m_pattern.at(length - 1) == AnyRun && m_pattern.at(length - 2) == AnyRun) {
        m_needsOneMore = true;
        --length;
    }

    auto makeSegment = [this](qsizetype begin, qsizetype end) {
        Segment segment;
        segment.begin = begin;
        segment.length = end - begin;
        segment.hasAnyChar = segmentText(segment).contains(AnyChar);
        return segment;
    };

    const qsizetype firstPercent = QStringView(m_pattern).first(length).indexOf(AnyRun);
    if (firstPercent < 0) {
        m_head = makeSegment(0, length);
        return;
    }
    m_hasPercent = true;
    m_head = makeSegment(0, firstPercent);
    qsizetype begin = firstPercent + 1;
    for (qsizetype i = begin; i < length; ++i) {
        if (m_pattern.at(i) != AnyRun)
            continue;
        if (i > begin)
            m_middle.push_back(makeSegment(begin, i));
        begin = i + 1;
    }
    m_tail = makeSegment(begin, length);
}

QStringView LikePattern::segmentText(const Segment &segment) const
{
    return QStringView(m_pattern).sliced(segment.begin, segment.length);
}

// The caller makes sure that the segment fits: pos + length <= text.size().
bool LikePattern::segmentMatchesAt(const Segment &segment, QStringView text, qsizetype pos) const
{
    const QStringView expected = segmentText(segment);
    if (!segment.hasAnyChar)
        return text.sliced(pos, segment.length) == expected;
    for (qsizetype i = 0; i < segment.length; ++i) {
        const QChar c = expected.at(i);
        if (c != AnyChar && c != text.at(pos + i))
            return false;
    }
    return true;
}

qsizetype LikePattern::findSegment(const Segment &segment, QStringView text, qsizetype from) const
{
    if (!segment.hasAnyChar)
        return text.indexOf(segmentText(segment), from, Qt::CaseSensitive);
    for (qsizetype pos = from; pos + segment.length <= text.size(); ++pos) {
        if (segmentMatchesAt(segment, text, pos))
            return pos;
    }
    return -1;
}

bool LikePattern::matches(QStringView text) const
{
    if (m_needsOneMore) {
        if (text.isEmpty())
            return false;
        text.chop(1);
    }
    const qsizetype size = text.size();
    if (!m_hasPercent)
        return size == m_head.length && segmentMatchesAt(m_head, text, 0);

    if (m_head.length + m_tail.length > size)
        return false;
    if (!segmentMatchesAt(m_head, text, 0) || !segmentMatchesAt(m_tail, text, size - m_tail.length))
        return false;

    // The middle runs must fit between the head and the tail.
    const QStringView between = text.first(size - m_tail.length);
    qsizetype pos = m_head.length;
    for (const Segment &segment : m_middle) {
        const qsizetype found = findSegment(segment, between, pos);
        if (found < 0)
            return false;
        pos = found + segment.length;
    }
    return true;
}

bool likeMatch(QStringView text, QStringView pattern)
{
    return LikePattern(pattern).matches(text);
}
