#include "platform/Placement.h"

#include "platform/Screen.h"
#include "platform/VbError.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>

namespace vb {

namespace {

// How long a window without a frame is watched after its showing: 25 waits of 20 ms.
constexpr int kFrameWaits = 25;
constexpr int kFrameWaitMs = 20;

const QString kPlacingWatch = QStringLiteral("vb.placing");

void MoveToCentre(Form* w, const QRect& area)
{
    const float l = float(area.left()) + (float(area.width()) - float(w->Width())) / 2.0f;
    const float t = float(area.top()) + (float(area.height()) - float(w->Height())) / 2.0f;
    w->Move(CLng(l), CLng(t));
}

void MoveInside(Form* w, const QRect& area)
{
    const int width = std::min(w->Width(), area.width());
    const int height = std::min(w->Height(), area.height());
    // Only a side that the area cannot hold is given a size; the other keeps its client size.
    w->Move(std::clamp(w->Left(), area.left(), area.left() + area.width() - width),
            std::clamp(w->Top(), area.top(), area.top() + area.height() - height), width < w->Width() ? width : -1,
            height < w->Height() ? height : -1);
}

// Applies a placing from the start: the sizes asked for (a side not given gets back the client size
// it had when the window was placed, with the frame as it now is), then the place.
void Apply(Form* w, const WindowPlace& p, QSize clientTwips)
{
    const bool centred = !p.centreIn.isEmpty();
    const int frameW = w->Width() - w->ScaleWidth();
    const int frameH = w->Height() - w->ScaleHeight();
    w->Move(centred ? w->Left() : p.bounds.left(), centred ? w->Top() : p.bounds.top(),
            p.bounds.width() >= 0 ? p.bounds.width() : clientTwips.width() + frameW,
            p.bounds.height() >= 0 ? p.bounds.height() : clientTwips.height() + frameH);
    if (centred)
        MoveToCentre(w, p.centreIn);
    const QRect& in = p.keepInside;
    if (!in.isEmpty() && (w->Width() > in.width() || w->Height() > in.height()))
        MoveInside(w, in);
}

// Watches a shown window for its frame, which arrives with a move or resize after the showing: it
// is looked for then, and every 20 ms until the bound; then the placing is applied once more.
class PlacingWatch : public QObject {
public:
    PlacingWatch(Form* w, const WindowPlace& p) : QObject(w), window(w), place(p)
    {
        client = QSize(w->ScaleWidth(), w->ScaleHeight());
        setObjectName(kPlacingWatch);
        Apply(w, place, client);
        w->installEventFilter(this);
        if (w->isVisible())
            poll();
    }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (obj == window && !done) {
            const QEvent::Type type = e->type();
            if (type == QEvent::Show)
                QTimer::singleShot(0, this, [this] { poll(); });
            else if ((type == QEvent::Move || type == QEvent::Resize) && window->isVisible())
                QTimer::singleShot(0, this, [this] {
                    if (framed())
                        finish();
                });
        }
        return false;
    }

private:
    bool framed() const { return window->frameGeometry().size() != window->geometry().size(); }

    void poll()
    {
        if (done || !window->isVisible())
            return;
        const bool noManager = QGuiApplication::platformName() == QLatin1String("offscreen");
        if (framed() || noManager || waits >= kFrameWaits) {
            finish();
            return;
        }
        ++waits;
        QTimer::singleShot(kFrameWaitMs, this, [this] { poll(); });
    }

    void finish()
    {
        if (done || !window->isVisible())
            return;
        done = true;
        window->removeEventFilter(this);
        deleteLater();
        // The user may have minimised or maximised it already; then the window system's place stands.
        if (window->WindowState() != vbNormal)
            return;
        Apply(window, place, client);
        if (place.maximise)
            window->SetWindowState(vbMaximized);
    }

    Form* window;
    WindowPlace place;
    QSize client;
    int waits = 0;
    bool done = false;
};

} // namespace

void PlaceWindow(Form* w, const WindowPlace& place)
{
    for (QObject* old : w->findChildren<QObject*>(kPlacingWatch, Qt::FindDirectChildrenOnly))
        delete old;
    new PlacingWatch(w, place);
}

void CentreWindow(Form* w, const QRect& areaTwips)
{
    PlaceWindow(w, {QRect(0, 0, -1, -1), areaTwips, QRect(), false});
}

QRect ActiveWindowAreaTwips()
{
    auto* active = qobject_cast<Form*>(QApplication::activeWindow());
    if (!active || !active->isVisible())
        return ScreenAreaTwips();
    return QRect(active->Left(), active->Top(), active->Width(), active->Height());
}

} // namespace vb
