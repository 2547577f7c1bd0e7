#include "platform/ui/window.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <vector>

#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/text.h"

namespace kivui {
namespace {

// Swallows the input events of disabled top-level windows. Qt's own modality
// cannot be used: it blocks every other window, while the programs need other
// windows (the Grail client's timeout dialog, the collector's main dialog while
// a collection dialog runs) to stay usable, as they did on Windows.
class InputBlocker : public QObject {
  public:
    std::map<QWidget*, int> disabled;

    bool eventFilter(QObject* object, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Shortcut:
            case QEvent::ShortcutOverride:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
                break;
            case QEvent::Close:
                // The user cannot close a disabled window; the program still can.
                if (!event->spontaneous()) return false;
                break;
            default:
                return false;
        }
        auto* widget = qobject_cast<QWidget*>(object);
        if (widget == nullptr) return false;
        if (disabled.count(widget->window()) == 0) return false;
        if (event->type() == QEvent::ShortcutOverride) event->accept();
        if (event->type() == QEvent::Close) event->ignore();
        return true;
    }
};

InputBlocker& Blocker() {
    static InputBlocker blocker;
    static QPointer<QCoreApplication> installedOn;
    if (installedOn != QCoreApplication::instance() && qApp != nullptr) {
        qApp->installEventFilter(&blocker);
        installedOn = QCoreApplication::instance();
    }
    return blocker;
}

}  // namespace

TWindow::TWindow(QWidget* parent, const char* title) : QWidget(parent) {
    EnsureLook();
    if (title != nullptr) setWindowTitle(ToQt(title));
}

TWindow::~TWindow() = default;

void TWindow::EnsureSetup() {
    if (created_) return;
    created_ = true;
    destroyed_ = false;
    // Child windows made before this one is created are created with it, in
    // the order they were made, before its own set-up (as the framework did:
    // a hidden Grail client inside a page connects when the page is made).
    for (QObject* child : children()) {
        auto* window = dynamic_cast<TWindow*>(child);
        if (window != nullptr && !window->isWindow() && !window->IsCreated()) window->Create();
    }
    SetupWindow();
}

bool TWindow::Create() {
    EnsureSetup();
    // hide() marks a child as hidden on purpose, so it stays hidden when its
    // parent shows.
    if (hidden_) {
        hide();
    } else {
        show();
    }
    return true;
}

void TWindow::Destroy() {
    if (created_ && !destroyed_) {
        destroyed_ = true;
        CleanupWindow();
    }
    created_ = false;
    hide();
}

TWindow* TWindow::Parent() const { return dynamic_cast<TWindow*>(parentWidget()); }

void TWindow::OnCommand(int id, std::function<void()> handler) {
    handlers_[{id, BN_CLICKED}] = std::move(handler);
}

void TWindow::OnNotify(int id, int notifyCode, std::function<void()> handler) {
    handlers_[{id, notifyCode}] = std::move(handler);
}

bool TWindow::EvCommand(int id, int notifyCode) {
    auto it = handlers_.find({id, notifyCode});
    if (it == handlers_.end()) return false;
    // A copy: the handler may replace its own table entry while it runs.
    std::function<void()> handler = it->second;
    handler();
    return true;
}

void TWindow::PostCommand(int id, int notifyCode) {
    QMetaObject::invokeMethod(
        this, [this, id, notifyCode] { EvCommand(id, notifyCode); }, Qt::QueuedConnection);
}

int TWindow::MessageBox(const char* text, const char* caption, uint32_t style) {
    return win::MessageBox(this, text, caption, style);
}

void TWindow::SetCaption(const char* title) { setWindowTitle(ToQt(title)); }

int TWindow::GetCaption(char* buffer, int size) const {
    return FromQt(windowTitle(), buffer, size);
}

void TWindow::UpdateWindow() { repaint(); }

void DisableWindow(QWidget* window) {
    if (window == nullptr) return;
    InputBlocker& blocker = Blocker();
    QWidget* top = window->window();
    if (blocker.disabled[top]++ == 0) {
        QObject::connect(top, &QObject::destroyed, &blocker,
                         [top] { Blocker().disabled.erase(top); });
    }
}

void EnableWindow(QWidget* window) {
    if (window == nullptr) return;
    InputBlocker& blocker = Blocker();
    auto it = blocker.disabled.find(window->window());
    if (it == blocker.disabled.end()) return;
    if (--it->second <= 0) {
        QObject::disconnect(it->first, &QObject::destroyed, &blocker, nullptr);
        blocker.disabled.erase(it);
    }
}

bool IsWindowEnabled(const QWidget* widget) {
    if (widget == nullptr) return false;
    if (!widget->isEnabled()) return false;
    return Blocker().disabled.count(widget->window()) == 0;
}

int RunQtDialog(QDialog* dialog, QWidget* owner, bool taskModal) {
    std::vector<QPointer<QWidget>> disabled;
    if (taskModal) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top != dialog && top->isVisible()) disabled.emplace_back(top);
        }
    } else if (owner != nullptr) {
        disabled.emplace_back(owner->window());
    }
    for (QWidget* w : disabled) DisableWindow(w);
    dialog->setWindowModality(Qt::NonModal);
    QEventLoop loop;
    QObject::connect(dialog, &QDialog::finished, &loop, [&loop](int result) { loop.exit(result); });
    dialog->show();
    dialog->activateWindow();
    loop.exec();
    for (QWidget* w : disabled) {
        if (w != nullptr) EnableWindow(w);
    }
    return dialog->result();
}

void PostQuitMessage(int exitCode) {
    QMetaObject::invokeMethod(
        qApp, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

}  // namespace kivui
