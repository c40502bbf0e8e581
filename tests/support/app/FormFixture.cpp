/*
 * Holds a main window under test. The scripted dialogs are installed with Guard before any window
 * exists, and again with each window that adopt() takes. The destructor drops the window before it
 * uninstalls the dialogs.
 */
#include "FormFixture.h"

#include "Guard.h"
#include "TStatusBar.h"

FormFixture::FormFixture(bool createNow)
{
    Guard::install(&dialogs, nullptr, QStringLiteral("Tamberlink"));
    if (createNow)
        create();
}

FormFixture::~FormFixture()
{
    destroy();
    Guard::uninstall(&dialogs);
}

TForm1::Environment FormFixture::environment()
{
    TForm1::Environment environment;
    environment.programDir = m_dir.path();
    environment.dialogs = &dialogs;
    return environment;
}

void FormFixture::adopt(std::unique_ptr<TForm1> form)
{
    m_form = std::move(form);
    Guard::install(&dialogs, m_form.get(), QStringLiteral("Tamberlink"));
}

TForm1 *FormFixture::create()
{
    adopt(std::make_unique<TForm1>(environment()));
    return m_form.get();
}

void FormFixture::destroy()
{
    m_form.reset();
}

QString FormFixture::panel(int index) const
{
    // Empty when no window exists, for example after destroy() or before a deferred create().
    return m_form ? m_form->statusBar()->panelText(index) : QString();
}
