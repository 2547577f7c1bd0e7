// The frame window and the application object. A frame carries a title, an
// icon, a menu built from a registered menu table and one client window;
// menu commands go to the client first, then to the frame's own table. The
// application builds its main window (InitMainWindow), creates it and runs
// the message loop until the quit message.
#pragma once

#include <QMenuBar>
#include <string>

#include "platform/ui/window.h"

namespace kivui {

class TFrameWindow : public TWindow {
  public:
    // The client is made a child of the frame; it may be null. The frame
    // covers the screen's work area but for a row of icons at its bottom.
    TFrameWindow(QWidget* parent, const char* title, TWindow* client);

    TWindow* GetClientWindow() const { return client_; }
    // Builds the menu bar from the registered menu; false when it is missing.
    bool AssignMenu(const char* menuName);
    // The registered icon; false when it is missing.
    bool SetIcon(const char* iconName);
    QMenuBar* MenuBar() const { return menuBar_; }
    // The menu item of a command, for tests and for enabling items.
    QAction* MenuItem(int command) const;

    // Creates the client (and other child windows), sets up and shows the frame.
    bool Create() override;
    bool EvCommand(int id, int notifyCode = BN_CLICKED) override;

  private:
    void PlaceByDefault();

    TWindow* client_;
    QMenuBar* menuBar_ = nullptr;
};

class TApplication {
  public:
    // The name is the program's application name (Latin-1).
    explicit TApplication(const char* name);
    virtual ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    const std::string& GetName() const { return name_; }
    TFrameWindow* GetMainWindow() const { return mainWindow_; }
    // Takes ownership.
    void SetMainWindow(TFrameWindow* window);

    // InitMainWindow, creation of the main window, then the message loop;
    // returns the quit message's code. Needs a QApplication.
    virtual int Run();

  protected:
    virtual void InitMainWindow() = 0;

  private:
    std::string name_;
    TFrameWindow* mainWindow_ = nullptr;
};

}  // namespace kivui
