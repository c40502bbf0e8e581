// LIKE matching on any pattern and text: the input, read as UTF-8, is the pattern up to its first
// NUL and the text after it (no NUL: the whole input is the pattern, the text is empty). Where
// the two are small enough, the result must agree with the rule read left to right, worked out
// here as a table over every pattern position and text position.
#include "FuzzCheck.h"

#include "filter/LikePattern.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// The rule: "%" takes any run of code units, "_" exactly one, every other character itself; a
// "%" that is not the pattern's last character never starts at the very end of the text.
// rest[j] tells whether the pattern from position i on matches the text from position j on.
bool ruleMatches(QStringView text, QStringView pattern)
{
    const qsizetype n = text.size();
    std::vector<char> rest(size_t(n + 1), 0);
    rest[size_t(n)] = 1; // the empty pattern matches the empty text only
    for (qsizetype i = pattern.size(); i-- > 0;) {
        const QChar c = pattern[i];
        std::vector<char> here(size_t(n + 1), 0);
        if (c == QLatin1Char('%')) {
            const bool last = i == pattern.size() - 1;
            bool anyLater = false; // rest matches at some position from j on, before the end
            for (qsizetype j = n; j >= 0; --j) {
                if (j < n)
                    anyLater = anyLater || rest[size_t(j)];
                here[size_t(j)] = last || anyLater;
            }
        } else {
            for (qsizetype j = 0; j < n; ++j)
                here[size_t(j)] = (c == QLatin1Char('_') || c == text[j]) && rest[size_t(j + 1)];
        }
        rest.swap(here);
    }
    return rest[0];
}

// Beyond this many pattern-text position pairs the rule's table is not worked out.
constexpr qsizetype MaxCheckedCells = 1 << 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('\0');
    const QString pattern = QString::fromUtf8(split < 0 ? bytes : bytes.first(split));
    const QString text = split < 0 ? QString() : QString::fromUtf8(bytes.sliced(split + 1));

    const LikePattern compiled(pattern);
    const bool matched = compiled.matches(text);
    FUZZ_CHECK(compiled.pattern() == pattern);
    FUZZ_CHECK(likeMatch(text, pattern) == matched);
    if ((pattern.size() + 1) * (text.size() + 1) <= MaxCheckedCells)
        FUZZ_CHECK(ruleMatches(text, pattern) == matched);
    return 0;
}
