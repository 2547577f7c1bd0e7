// The window base of the programs: a window that is created and then set up
// (SetupWindow runs once its children exist), receives commands by id (from
// menus, buttons and other windows, sent at once or posted to run from the
// message loop), and can be disabled while a modal dialog it owns runs.
// TDialog, TFrameWindow and the Grail client window derive from it.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

class QDialog;

namespace kivui {

// Command ids of the standard buttons (and of message box answers).
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Notification codes that travel with a control's command.
inline constexpr int BN_CLICKED = 0;  // also menu items and posted commands
inline constexpr int LBN_SELCHANGE = 1;
inline constexpr int LBN_DBLCLK = 2;
inline constexpr int EN_CHANGE = 0x0300;

class TWindow : public QWidget {
  public:
    // With a parent the window is a child window inside it; without one it is
    // a top-level window. The title is Latin-1.
    explicit TWindow(QWidget* parent = nullptr, const char* title = nullptr);
    // Does not call CleanupWindow: a virtual call from here would not reach
    // the derived class. A window whose clean-up must also run when it is
    // deleted calls Destroy() in its own destructor.
    ~TWindow() override;

    // Creates the child windows (TWindow children that are not top-level
    // windows) not created yet, runs SetupWindow, then shows the window
    // unless it was made hidden (SetHidden). False when it cannot be made.
    virtual bool Create();
    // Runs CleanupWindow once and hides the window; the object stays.
    virtual void Destroy();
    bool IsCreated() const { return created_; }
    // A window created hidden (the Grail client's window inside a page).
    void SetHidden(bool hidden) { hidden_ = hidden; }

    // The parent window of the layer, or null.
    TWindow* Parent() const;

    // The response table: a handler for a command id (notification BN_CLICKED)
    // or for a control's notification code.
    void OnCommand(int id, std::function<void()> handler);
    void OnNotify(int id, int notifyCode, std::function<void()> handler);
    template <class T>
    void OnCommand(int id, void (T::*handler)()) {
        OnCommand(id, [this, handler] { (static_cast<T*>(this)->*handler)(); });
    }
    template <class T>
    void OnNotify(int id, int notifyCode, void (T::*handler)()) {
        OnNotify(id, notifyCode, [this, handler] { (static_cast<T*>(this)->*handler)(); });
    }

    // Handles a command: the table's handler when there is one. Returns
    // whether something handled it. Derived windows add defaults.
    virtual bool EvCommand(int id, int notifyCode = BN_CLICKED);
    // Sent: handled before this returns.
    bool SendCommand(int id, int notifyCode = BN_CLICKED) { return EvCommand(id, notifyCode); }
    // Posted: handled from the message loop after the current handler has
    // returned; dropped when the window is deleted before then.
    void PostCommand(int id, int notifyCode = BN_CLICKED);

    // A message box owned by this window (see platform/ui/msgbox.h).
    int MessageBox(const char* text, const char* caption, uint32_t style);

    void SetCaption(const char* title);
    int GetCaption(char* buffer, int size) const;

    // Repaints the window at once ("show it and paint it at once").
    void UpdateWindow();

  protected:
    // Called by Create, after the window and its children exist; again after
    // Destroy when the window is made anew.
    virtual void SetupWindow() {}
    // Called once by Destroy.
    virtual void CleanupWindow() {}
    // Runs SetupWindow unless it has run since the window was last destroyed.
    void EnsureSetup();

  private:
    std::map<std::pair<int, int>, std::function<void()>> handlers_;
    bool created_ = false;
    bool destroyed_ = false;
    bool hidden_ = false;
};

// Windows disabled by modal runs do not take mouse or keyboard input; other
// top-level windows, even those they own, stay usable, as on Windows. Calls
// nest: a window is enabled again when every disable has been undone.
void DisableWindow(QWidget* window);
void EnableWindow(QWidget* window);
// False while the widget's top-level window is disabled by a modal run, or
// when the widget itself is disabled.
bool IsWindowEnabled(const QWidget* widget);

// Runs a Qt dialog (a message box, the file dialog) modally as the layer's
// dialogs run: the owner's window, or for a task-modal run every other
// top-level window, is disabled meanwhile. Returns the dialog's result.
int RunQtDialog(QDialog* dialog, QWidget* owner, bool taskModal);

// Ends the program's message loops with the exit code (posted, as WM_QUIT is).
void PostQuitMessage(int exitCode);

}  // namespace kivui
