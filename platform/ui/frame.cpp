#include "platform/ui/frame.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <cstdio>

#include "platform/ui/look.h"
#include "platform/ui/resources.h"
#include "platform/ui/text.h"

namespace kivui {
namespace {
constexpr const char* kCommandProperty = "kivuiCommand";
}

TFrameWindow::TFrameWindow(QWidget* parent, const char* title, TWindow* client)
    : TWindow(parent, title), client_(client) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (client_ != nullptr) {
        client_->setParent(this);
        // A plain client window is painted in the window colour, white.
        client_->setBackgroundRole(QPalette::Base);
        client_->setAutoFillBackground(true);
        layout->addWidget(client_);
    }
    PlaceByDefault();
}

void TFrameWindow::PlaceByDefault() {
    // A frame made without a place of its own gets the default that Windows
    // gave such a window: from the top left of the screen's work area across
    // to its right edge and down to the row of icons along its bottom. The
    // programs' dialogs are placed from the frame's client area, so they lie
    // over it as they did. The decoration is not known before the window is
    // on screen; a title bar and a border are left for it.
    const QScreen* where = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (where == nullptr) {
        resize(640, 480);
        return;
    }
    const QRect area = where->availableGeometry();
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int border = style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 1;
    const int iconRow = 2 * caption;
    resize(area.width() - 2 * border, area.height() - caption - 2 * border - iconRow);
    move(area.topLeft());
}

bool TFrameWindow::AssignMenu(const char* menuName) {
    const MenuTemplate* menu = FindMenu(menuName);
    if (menu == nullptr) {
        std::fprintf(stderr, "kivui: menu resource \"%s\" not found\n", menuName ? menuName : "");
        return false;
    }
    if (menuBar_ == nullptr) {
        menuBar_ = new QMenuBar(this);
        layout()->setMenuBar(menuBar_);
    }
    menuBar_->clear();
    QMenu* popup = nullptr;
    std::string popupName;
    for (const MenuItemTemplate& row : menu->items) {
        const std::string name = row.popup ? row.popup : "";
        if (popup == nullptr || name != popupName) {
            popup = menuBar_->addMenu(ToQt(name));
            popupName = name;
        }
        if (row.item == nullptr) {
            popup->addSeparator();
            continue;
        }
        QAction* action = popup->addAction(ToQt(row.item));
        action->setProperty(kCommandProperty, row.command);
        const int command = row.command;
        connect(action, &QAction::triggered, this, [this, command] { EvCommand(command); });
    }
    return true;
}

QAction* TFrameWindow::MenuItem(int command) const {
    if (menuBar_ == nullptr) return nullptr;
    for (QAction* top : menuBar_->actions()) {
        if (top->menu() == nullptr) continue;
        for (QAction* action : top->menu()->actions()) {
            const QVariant id = action->property(kCommandProperty);
            if (id.isValid() && id.toInt() == command) return action;
        }
    }
    return nullptr;
}

bool TFrameWindow::SetIcon(const char* iconName) {
    const QIcon icon = LoadIcon(iconName);
    if (icon.isNull()) return false;
    setWindowIcon(icon);
    return true;
}

bool TFrameWindow::Create() {
    // Creates the client with the frame's other child windows.
    EnsureSetup();
    show();
    return true;
}

bool TFrameWindow::EvCommand(int id, int notifyCode) {
    if (client_ != nullptr && client_->EvCommand(id, notifyCode)) return true;
    return TWindow::EvCommand(id, notifyCode);
}

TApplication::TApplication(const char* name) : name_(name ? name : "") {
    if (qApp != nullptr) QApplication::setApplicationName(ToQt(name_));
    EnsureLook();
}

TApplication::~TApplication() { delete mainWindow_; }

void TApplication::SetMainWindow(TFrameWindow* window) {
    if (window != mainWindow_) delete mainWindow_;
    mainWindow_ = window;
}

int TApplication::Run() {
    if (qApp == nullptr) {
        std::fprintf(stderr, "%s: no application object\n", name_.c_str());
        return 1;
    }
    InitMainWindow();
    if (mainWindow_ == nullptr || !mainWindow_->Create()) {
        std::fprintf(stderr, "%s: cannot create the main window\n", name_.c_str());
        return 1;
    }
    return QApplication::exec();
}

}  // namespace kivui
