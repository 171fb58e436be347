#include "platform/Form.h"

#include "platform/Controls.h"
#include "platform/Keys.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"

#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <xcb/xcb.h>

namespace vb {

namespace {
std::vector<Form*>& formList()
{
    static std::vector<Form*> list;
    return list;
}

Form* lastActiveForm = nullptr;

std::function<void()>& lastFormUnloaded()
{
    static std::function<void()> f;
    return f;
}
} // namespace

const std::vector<Form*>& Forms() { return formList(); }

void OnLastFormUnloaded(std::function<void()> action) { lastFormUnloaded() = std::move(action); }

// One application-wide filter gives each window the first look at the keys typed into it.
class KeyRouter : public QObject {
public:
    static void ensureInstalled()
    {
        static KeyRouter* router = nullptr;
        if (!router && qApp) {
            router = new KeyRouter(qApp);
            qApp->installEventFilter(router);
        }
    }

protected:
    explicit KeyRouter(QObject* parent) : QObject(parent) {}

    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() != QEvent::KeyPress && ev->type() != QEvent::KeyRelease)
            return false;
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w)
            return false;
        // A key event travels from the focused widget up through its parents; act on its first stop only.
        QWidget* focus = QApplication::focusWidget();
        if (focus ? w != focus : !w->isWindow())
            return false;
        auto* form = qobject_cast<Form*>(w->window());
        if (!form)
            return false;
        return form->routeKey(static_cast<QKeyEvent*>(ev));
    }
};

// A click or key that the window system sends to a window blocked by a modal one never reaches
// that window: Qt drops it. It is seen here first, so that a minimised modal window, which the
// user could not otherwise get back to, comes back.
class BlockedInputWatch : public QAbstractNativeEventFilter {
    static constexpr uint16_t kXi2ButtonPress = 4;

public:
    static void ensureInstalled()
    {
        static BlockedInputWatch* watch = nullptr;
        if (!watch && qApp && QGuiApplication::platformName() == QLatin1String("xcb")) {
            watch = new BlockedInputWatch;
            qApp->installNativeEventFilter(watch);
        }
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        WId target = 0;
        switch (ev->response_type & 0x7f) {
        case XCB_BUTTON_PRESS: target = static_cast<const xcb_button_press_event_t*>(message)->event; break;
        case XCB_KEY_PRESS: target = static_cast<const xcb_key_press_event_t*>(message)->event; break;
        case XCB_GE_GENERIC:
            // The mouse comes through XInput 2 where the server has it: a button press is event
            // type 4, with the window it is reported to at byte 24.
            if (static_cast<const xcb_ge_generic_event_t*>(message)->event_type == kXi2ButtonPress) {
                xcb_window_t w = 0;
                std::memcpy(&w, static_cast<const char*>(message) + 24, sizeof w);
                target = w;
            }
            break;
        default: return false;
        }
        if (Form::minimisedModal() && Form::ownsOtherWindow(target))
            QTimer::singleShot(0, qApp, [] { Form::recallMinimisedModal(); });
        return false;
    }
};

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    KeyRouter::ensureInstalled();
    keepLeastSize();
}

Form::~Form()
{
    auto& list = formList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (lastActiveForm == this)
        lastActiveForm = nullptr;
    if (modalLoop)
        modalLoop->quit();
}

void Form::Load()
{
    if (loaded)
        return;
    loaded = true;
    formList().push_back(this);
    Form_Load();
}

void Form::Show(bool modal)
{
    Load();
    if (!loaded) // the load itself may have unloaded the window
        return;
    if (modal) {
        BlockedInputWatch::ensureInstalled();
        setWindowModality(Qt::ApplicationModal);
        show();
        bringToFront();
        QEventLoop loop;
        modalLoop = &loop;
        loop.exec();
        modalLoop = nullptr;
        setWindowModality(Qt::NonModal);
    } else {
        show();
        bringToFront();
    }
}

void Form::bringToFront()
{
    // The headless platform used by the tests cannot raise windows and says so on every call.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        raise();
    activateWindow();
}

Form* Form::minimisedModal()
{
    auto* modal = qobject_cast<Form*>(QApplication::activeModalWidget());
    return modal && modal->isMinimized() ? modal : nullptr;
}

bool Form::ownsOtherWindow(WId window)
{
    const Form* modal = minimisedModal();
    return std::any_of(formList().begin(), formList().end(),
                       [&](const Form* f) { return f != modal && f->internalWinId() == window; });
}

void Form::recallMinimisedModal()
{
    Form* modal = minimisedModal();
    if (!modal)
        return;
    modal->setWindowState(modal->windowState() & ~Qt::WindowMinimized);
    modal->bringToFront();
}

void Form::Hide()
{
    hide();
    if (modalLoop)
        modalLoop->quit();
}

bool Form::Unload(int mode)
{
    if (!loaded || unloading)
        return !loaded;
    unloading = true;
    int cancel = 0;
    Form_QueryUnload(cancel, mode);
    if (!cancel)
        Form_Unload(cancel);
    if (cancel) {
        unloading = false;
        return false;
    }
    loaded = false;
    activatedOnce = false;
    auto& list = formList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (lastActiveForm == this)
        lastActiveForm = nullptr;
    hide();
    if (modalLoop)
        modalLoop->quit();
    unloading = false;
    emit Unloaded();
    if (DeleteOnUnload)
        deleteLater();
    if (formList().empty() && lastFormUnloaded())
        lastFormUnloaded()();
    return true;
}

void Form::closeEvent(QCloseEvent* e)
{
    // The close box and the window manager's close go through the same unload as code does.
    e->ignore();
    if (!loaded) {
        e->accept();
        return;
    }
    Unload(vbFormControlMenu);
}

void Form::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Another window activated while the modal window is minimised: the modal one comes back.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (const Form* modal = minimisedModal(); modal && modal != this)
            recallMinimisedModal();
    }
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && loaded) {
        // Activation counts only when the active window changes within the program.
        if (lastActiveForm != this) {
            lastActiveForm = this;
            activatedOnce = true;
            Form_Activate();
        }
    }
}

void Form::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (loaded) {
        resizedOuterPx = frameGeometry().size();
        Form_Resize();
    }
}

void Form::resizeIfFramedAnew()
{
    // The frame comes after the showing, with a move of the client area but no change of its size:
    // the outer size that Form_Resize measures has changed all the same.
    if (!loaded || !isVisible() || WindowState() == vbMinimized || frameGeometry().size() == resizedOuterPx)
        return;
    resizedOuterPx = frameGeometry().size();
    Form_Resize();
}

bool Form::routeKey(QKeyEvent* e)
{
    if (e->type() == QEvent::KeyRelease)
        return KeyPreview && previewKeyUp(e);
    if (KeyPreview && previewKeyDown(e))
        return true;
    // Enter and Esc with Ctrl or Alt are other keys.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return routeEnter();
    if (e->key() == Qt::Key_Escape)
        return clickIfActive(CancelButton);
    return false;
}

bool Form::previewKeyUp(QKeyEvent* e)
{
    int code = VirtualKeyOf(e);
    Form_KeyUp(code, ShiftMaskFromQt(e->modifiers()));
    return code == 0;
}

bool Form::previewKeyDown(QKeyEvent* e)
{
    int code = VirtualKeyOf(e);
    Form_KeyDown(code, ShiftMaskFromQt(e->modifiers()));
    if (code == 0)
        return true;
    int ascii = KeyAsciiOf(e);
    if (!ascii || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    Form_KeyPress(ascii);
    return ascii == 0;
}

bool Form::routeEnter()
{
    QWidget* focus = QApplication::focusWidget();
    // A focused button takes Enter itself; a multi-line edit keeps it for its new line.
    if (auto* b = qobject_cast<QPushButton*>(focus)) {
        if (b->isEnabled())
            b->click();
        return true;
    }
    auto* pte = qobject_cast<QPlainTextEdit*>(focus);
    auto* te = qobject_cast<QTextEdit*>(focus);
    if ((pte && !pte->isReadOnly()) || (te && !te->isReadOnly()))
        return false;
    return clickIfActive(DefaultButton);
}

bool Form::clickIfActive(QWidget* button)
{
    auto* b = qobject_cast<QAbstractButton*>(button);
    if (!b || !b->isEnabled() || !b->isVisible())
        return false;
    b->click();
    return true;
}

int Form::Left() const { return PixelsToTwipsX(frameGeometry().x()); }
int Form::Top() const { return PixelsToTwipsY(frameGeometry().y()); }
int Form::Width() const { return PixelsToTwipsX(frameGeometry().width()); }
int Form::Height() const { return PixelsToTwipsY(frameGeometry().height()); }
void Form::SetLeft(int twips) { Move(twips, Top()); }
void Form::SetTop(int twips) { Move(Left(), twips); }
void Form::SetWidth(int twips) { Move(Left(), Top(), twips, Height()); }
void Form::SetHeight(int twips) { Move(Left(), Top(), Width(), twips); }

void Form::Move(int left, int top, int width, int height)
{
    move(TwipsToPixelsX(left), TwipsToPixelsY(top));
    if (width < 0 && height < 0)
        return;
    // Outer size: take off what the window frame adds around the client area (nothing before the
    // window manager has framed the window). A side not given keeps its client size.
    const QSize frame = frameGeometry().size() - geometry().size();
    const int w = width >= 0 ? TwipsToPixelsX(width) - frame.width() : geometry().width();
    const int h = height >= 0 ? TwipsToPixelsY(height) - frame.height() : geometry().height();
    resize(std::max(w, 1), std::max(h, 1));
}

bool Form::event(QEvent* e)
{
    // Decided before handling: a deferred delete ends this object inside QWidget::event.
    const QEvent::Type type = e->type();
    const bool placing = type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show;
    const bool handled = QWidget::event(e);
    if (placing) {
        keepLeastSize();
        resizeIfFramedAnew();
    }
    return handled;
}

QSize Form::LeastSizeTwips()
{
    // As the window system the program was made for keeps every window that can be resized.
    return {2040, 585};
}

void Form::keepLeastSize()
{
    if (minimumSize() == maximumSize())
        return;
    const QSize least(TwipsToPixelsX(LeastSizeTwips().width()), TwipsToPixelsY(LeastSizeTwips().height()));
    const QSize client = (least - (frameGeometry().size() - geometry().size())).expandedTo(QSize(1, 1));
    if (minimumSize() != client)
        setMinimumSize(client);
}

int Form::ScaleWidth() const { return PixelsToTwipsX(width()); }
int Form::ScaleHeight() const { return PixelsToTwipsY(height()); }

void Form::SetClientSizeTwips(int w, int h) { resize(TwipsToPixelsX(w), TwipsToPixelsY(h)); }

void Form::ApplyLayout(const FormLayout& layout)
{
    setFont(UiFont(9));
    if (layout.icon)
        setWindowIcon(SvgIcon(QString::fromLatin1(layout.icon)));
    SetClientSizeTwips(layout.clientWidthTwips, layout.clientHeightTwips);
}

int Form::WindowState() const
{
    if (isMinimized())
        return vbMinimized;
    if (isMaximized())
        return vbMaximized;
    return vbNormal;
}

void Form::SetWindowState(int state)
{
    Qt::WindowStates s = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    if (state == vbMinimized)
        s |= Qt::WindowMinimized;
    else if (state == vbMaximized)
        s |= Qt::WindowMaximized;
    setWindowState(s);
}

} // namespace vb
