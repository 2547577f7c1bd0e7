// The preview window: the generated screen as a caller sees it, its buttons
// under it, the host's log beside it and the screen's title in the status bar.
//
// A button that calls the screen plug-in (action 3, "KIVPRO.DLL") runs it
// again with the button's parameter and shows the new page; other buttons
// belong to the host and stay disabled. F5 ("Reload") generates the current
// page again, for editing templates. What the plug-in shows in message boxes
// appears in message boxes here.
//
// Under the log, the findings panel lists what the template checker finds in
// the shown page's template; a click on a finding outlines its record on the
// screen.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <string>
#include <vector>

#include "host/preview/preview_session.h"
#include "templatecheck/check.h"

class QLabel;
class QListWidget;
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
    // What the checker found in the shown page's template, in the panel's order.
    const std::vector<templatecheck::Finding>& Findings() const { return findings_; }
    QListWidget* FindingsPanel() const { return findingsPanel_; }

  private:
    void ShowPage();
    void ShowMessages();
    void CheckTemplate();
    // Outlines the record of finding `row` on the screen (none for -1).
    void OutlineFinding(int row);

    PreviewSession& session_;
    PreviewPage page_;
    std::string current_;  // the parameters of the shown page
    QLabel* screen_ = nullptr;
    QWidget* buttonBar_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    QListWidget* findingsPanel_ = nullptr;
    std::vector<templatecheck::Finding> findings_;
    QImage screenImage_;  // the rendered screen without an outline
};
