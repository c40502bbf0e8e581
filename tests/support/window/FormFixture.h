// A real main window in a program folder of its own, with scripted dialogs.
#pragma once

#include "ScriptedDialogs.h"
#include "ScriptedFileManager.h"
#include "window/uMain.h"

#include <QTemporaryDir>

#include <memory>

class FormFixture
{
public:
    // The window is created at once unless deferred (to place a list file first).
    explicit FormFixture(bool createNow = true);
    ~FormFixture();

    QString programDir() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    TForm1 *create();
    // Creates a window of a class derived from TForm1 (to make a step fail).
    template<typename Form>
    Form *createAs()
    {
        auto form = std::make_unique<Form>(environment());
        Form *result = form.get();
        adopt(std::move(form));
        return result;
    }
    TForm1 *form() const { return m_form.get(); }
    void destroy();

    // The status bar's panel texts.
    QString panel(int index) const;

    ScriptedDialogs dialogs;
    ScriptedFileManager fileManager;

private:
    TForm1::Environment environment();
    void adopt(std::unique_ptr<TForm1> form);

    QTemporaryDir m_dir;
    std::unique_ptr<TForm1> m_form;
};
