#include "window/FormAccessible.h"

#include "grid/AccessibleFactory.h"
#include "window/uMain.h"

#include <QAccessibleWidget>

namespace {

// A plain widget that is a window answers as a client area (a "filler" to AT-SPI); the main
// window is the application's frame, as every top-level window of a desktop program is.
class FrameAccessible : public QAccessibleWidget
{
public:
    explicit FrameAccessible(TForm1 *form)
        : QAccessibleWidget(form, QAccessible::Window)
    { }
};

} // namespace

void FormAccessible::install()
{
    installAccessibleFactory<TForm1, FrameAccessible>();
}
