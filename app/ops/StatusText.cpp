/*
 * Builds the status bar's texts by joining fixed words with counts or version numbers; the
 * stopped-drop text extends the plain added text.
 */
#include "ops/StatusText.h"

QString StatusText::totals(int inView, int selected, const QString &message)
{
    // For example, totals(5, 2, "Ready") gives "Total In View: 5   Selected: 2   Ready".
    return QStringLiteral("Total In View: ") + QString::number(inView)
            + QStringLiteral("   Selected: ") + QString::number(selected) + QStringLiteral("   ")
            + message;
}

QString StatusText::totalAdded(int added)
{
    return QStringLiteral("Total Added: ") + QString::number(added);
}

QString StatusText::totalAddedStopped(int added)
{
    return totalAdded(added) + QStringLiteral(" (stopped)");
}

QString StatusText::versionText(int major, int minor, int patch, int tweak)
{
    // Any negative part counts as no version, giving "v" alone.
    if (major < 0 || minor < 0 || patch < 0 || tweak < 0)
        return QStringLiteral("v");
    return QStringLiteral("v%1.%2.%3.%4").arg(major).arg(minor).arg(patch).arg(tweak);
}

QString StatusText::versionText()
{
#if defined(TAMBERLINK_VERSION_MAJOR) && defined(TAMBERLINK_VERSION_TWEAK)
    // The build's version macros are used only when the major and tweak ones are defined.
    return versionText(TAMBERLINK_VERSION_MAJOR, TAMBERLINK_VERSION_MINOR, TAMBERLINK_VERSION_PATCH,
                       TAMBERLINK_VERSION_TWEAK);
#else
    return QStringLiteral("v");
#endif
}
