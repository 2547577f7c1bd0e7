// The preview window: the generated screen as a caller sees it, its buttons
// under it, the host's log beside it and the screen's title in the status bar.
//
// A button that calls the screen plug-in (action 3, "KIVPRO.DLL") runs it
// again with the button's parameter and shows the new page; other buttons
// belong to the host and stay disabled. F5 ("Reload") generates the current
// page again, for editing templates. What the plug-in shows in message boxes
// appears in message boxes here.
#pragma once

#include <QMainWindow>
#include <string>

#include "host/preview/preview_session.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

class PreviewWindow : public QMainWindow {
  public:
    explicit PreviewWindow(PreviewSession& session, QWidget* parent = nullptr);

    // Runs the plug-in with `parameters` and shows what it made.
    void Open(const std::string& parameters);
    // Runs the current parameters again.
    void Reload();

    const PreviewPage& Page() const { return page_; }
    // The buttons of the shown screen, in the screen's order.
    QList<QPushButton*> ScreenButtons() const;

  private:
    void ShowPage();
    void ShowMessages();

    PreviewSession& session_;
    PreviewPage page_;
    std::string current_;  // the parameters of the shown page
    QLabel* screen_ = nullptr;
    QWidget* buttonBar_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
};
