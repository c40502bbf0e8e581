// The main window as a screen reader sees it: a frame, named by its title, holding the controls.
#pragma once

namespace FormAccessible {

// Makes TForm1 windows answer so; done once, by the first window.
void install();

} // namespace FormAccessible
