// Where the main window stands: its saved bounds and state between runs, and where it starts on
// the screens there are.
#include "session/frmMain.h"

#include "platform/Placement.h"
#include "platform/Registry.h"
#include "platform/Screen.h"
#include "session/frmMain_Private.h"
#include "support/ErrorTrap.h"
#include "support/modRegistry.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdint>

using frmmain::kModule;

namespace {

const QString kPositionKey = QStringLiteral("Software\\Quorvane\\WindowPosition");

// A rectangle in twips, wide enough for any saved 32-bit values and their sums.
struct TwipsRect {
    int64_t left, top, width, height;
    static TwipsRect Of(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }
    int64_t Overlap(const TwipsRect& o) const
    {
        const int64_t w = std::min(left + width, o.left + o.width) - std::max(left, o.left);
        const int64_t h = std::min(top + height, o.top + o.height) - std::max(top, o.top);
        return w > 0 && h > 0 ? w * h : 0;
    }
};

// The screen that holds most of the bounds, or null when none holds any of them.
QScreen* ScreenOf(const TwipsRect& bounds)
{
    QScreen* best = nullptr;
    int64_t most = 0;
    for (QScreen* s : QGuiApplication::screens()) {
        const int64_t overlap = bounds.Overlap(TwipsRect::Of(vb::PixelsToTwips(s->geometry())));
        if (overlap > most) {
            most = overlap;
            best = s;
        }
    }
    return best;
}

} // namespace

void frmMain::FormPos_Save()
{
    TrapErrors(kModule, QStringLiteral("FormPos_Save"), [&] {
        const int32_t left = Left();
        const int32_t top = Top();
        const int32_t width = Width();
        const int32_t height = Height();
        const int32_t state = WindowState();
        // One write, so that two copies closing at once never leave a mix of both windows.
        std::vector<std::pair<QString, int32_t>> values;
        if (state != vb::vbMaximized) {
            values = {{QStringLiteral("Left"), left},
                      {QStringLiteral("Top"), top},
                      {QStringLiteral("Width"), width},
                      {QStringLiteral("Height"), height}};
        }
        values.emplace_back(QStringLiteral("State"), state);
        SaveRegDWords(HKEY_CURRENT_USER, kPositionKey, values);
    });
}

bool frmMain::FormPos_Read(int32_t& plngLeft, int32_t& plngTop, int32_t& plngWidth, int32_t& plngHeight,
                           int32_t& plngWindowState)
{
    bool result = false;
    TrapErrors(kModule, QStringLiteral("FormPos_Read"), [&] {
        plngLeft = plngTop = plngWidth = plngHeight = plngWindowState = 0;
        // The five reads are one use of the store.
        const RegistryUse use;
        plngLeft = GetRegDWord(HKEY_CURRENT_USER, kPositionKey, QStringLiteral("Left"), 0);
        plngTop = GetRegDWord(HKEY_CURRENT_USER, kPositionKey, QStringLiteral("Top"), 0);
        plngWidth = GetRegDWord(HKEY_CURRENT_USER, kPositionKey, QStringLiteral("Width"), 0);
        plngHeight = GetRegDWord(HKEY_CURRENT_USER, kPositionKey, QStringLiteral("Height"), 0);
        plngWindowState = GetRegDWord(HKEY_CURRENT_USER, kPositionKey, QStringLiteral("State"), 0);
        result = plngWidth > 0;
    });
    return result;
}

void frmMain::SetFormPosition()
{
    TrapErrors(kModule, QStringLiteral("SetFormPosition"), [&] {
        // Nothing saved: centred on the screen at the design size, inside the screen's available area.
        vb::WindowPlace place{QRect(0, 0, -1, -1), vb::ScreenAreaTwips(), vb::AvailableAreaTwips(), false};
        int32_t left = 0, top = 0, width = 0, height = 0, state = 0;
        if (FormPos_Read(left, top, width, height, state)) {
            // Any size the window could have had comes back; a side below the least that the window
            // takes comes back at that least. A size the screen cannot hold gives way to the design
            // size, inside that screen. Bounds partly on a screen are restored as they are; bounds on
            // no screen at all are centred, keeping a sound size.
            const QSize least = LeastSizeTwips();
            width = std::max(width, least.width());
            height = std::max(height, least.height());
            QScreen* screen = ScreenOf({left, top, width, height});
            const QRect area =
                vb::PixelsToTwips((screen ? screen : QGuiApplication::primaryScreen())->availableGeometry());
            const bool sizeSound = width <= area.width() && height <= area.height();
            // Bounds on no screen may hold any saved values: only their size is taken.
            place.bounds = QRect(screen ? left : 0, screen ? top : 0, sizeSound ? width : -1, sizeSound ? height : -1);
            if (screen) {
                place.centreIn = QRect();
                place.keepInside = sizeSound ? QRect() : area;
            }
            place.maximise = state == vb::vbMaximized;
        }
        vb::PlaceWindow(this, place);
    });
}
