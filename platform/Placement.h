#pragma once
// Where a window stands on the screen. A window manager frames a window only after it is shown, so
// until then its outer size is its client size: a placing is applied at once, and once more, from
// the start, when the frame is known (or it is known that none will come); only then is the window
// maximised, so that the size it is restored to is the placed one.
#include "platform/Form.h"

#include <QRect>

namespace vb {

// How a window is to stand; all in twips.
struct WindowPlace {
    // Outer bounds. A width or height below 0 keeps the client size the window had when it was
    // placed, on that side: the frame comes on top of it.
    QRect bounds;
    // When not empty: the window stands in the middle of this area by its outer size instead, the
    // halves single precision and rounded to whole twips (an exact half to the even neighbour) only
    // at the move; a window larger than the area gets a negative offset, as computed.
    QRect centreIn;
    // When not empty and the window is larger than it: the longer sides are reduced to the area's,
    // and the window is moved the least that brings it inside.
    QRect keepInside;
    bool maximise = false;
};

// Places w as above. The second application, and the maximising, are left out when the window is
// minimised or maximised by then. A later placing replaces an earlier one still waiting for its frame.
void PlaceWindow(Form* w, const WindowPlace& place);

// PlaceWindow centred in areaTwips, keeping its size.
void CentreWindow(Form* w, const QRect& areaTwips);

// The outer bounds in twips of the program's active window, or the screen's area when no window of
// the program is active (as at start-up, before the main window exists).
QRect ActiveWindowAreaTwips();

} // namespace vb
