// The grid as a screen reader sees it: a table of the rows in view, its columns named by their
// headers, each cell with the text the grid shows, and the selection.
#pragma once

class GridView;

namespace GridAccessible {

// Makes GridView widgets answer as tables; done once, by the first grid.
void install();

// Tells a listening screen reader that the focus is on the row in view (its first cell).
void announceFocusedRow(GridView *view, int displayRow);

} // namespace GridAccessible
