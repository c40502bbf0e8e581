/*
 * Owns a main window built from an environment that points at the fixture's temporary program
 * folder, its scripted dialogs and its scripted file manager. destroy() resets the window, so a
 * test can create another one over the same folder, and the destructor calls destroy() too.
 */
#include "FormFixture.h"

#include "window/TStatusBar.h"

FormFixture::FormFixture(bool createNow)
{
    if (createNow)
        create();
}

FormFixture::~FormFixture()
{
    destroy();
}

TForm1::Environment FormFixture::environment()
{
    TForm1::Environment environment;
    environment.programDir = m_dir.path();
    environment.dialogs = &dialogs;
    environment.fileManager = &fileManager;
    return environment;
}

void FormFixture::adopt(std::unique_ptr<TForm1> form)
{
    m_form = std::move(form);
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
    // Empty when there is no window.
    return m_form ? m_form->statusBar()->panelText(index) : QString();
}
