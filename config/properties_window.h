// The properties program kvconfig: the application object, its main window
// and the run of the property dialog.
#pragma once

#include <memory>
#include <vector>

#include "config/command_word.h"
#include "config/resources.h"
#include "platform/ui/frame.h"
#include "platform/ui/property_dialog.h"

// Posted by PropertiesWindow once its window is set up.
inline constexpr int CM_RUNDIALOG = 123;

// The option word of the properties dialog: tabs of disabled pages are hidden
// and the controls get the variable-pitch font.
inline constexpr uint16_t kPropertyOptions = kPropHideDisabled | kPropVariableFont;

inline constexpr char kStartQuestion[] = "Do you want start Kiv Pro?";
inline constexpr char kStartFailed[] = "Could not execute KIV.EXE";
inline constexpr char kStatisticsProgram[] = "kiv.exe";

// The client of the main window: keeps the command word and owns the property
// dialog while it runs.
class PropertiesWindow : public kivui::TWindow {
  public:
    explicit PropertiesWindow(const char* commandWord);
    ~PropertiesWindow() override;

    const char* CommandWord() const { return commandWord; }
    // Command 123: runs the dialog, the question of "/generalstart", and ends the program.
    void CmRunDialog();

  protected:
    void SetupWindow() override;

  private:
    void AddPages();

    char commandWord[kCommandWordSize];
    std::unique_ptr<TPropertyDialog> dialog;
    std::vector<std::unique_ptr<TPropertyPage>> pages;
};

class PropertiesApp : public kivui::TApplication {
  public:
    explicit PropertiesApp(const char* commandWord);

  protected:
    // The frame "KivConfig" with the icon "IKON" and PropertiesWindow as its
    // client.
    void InitMainWindow() override;

  private:
    char commandWord[kCommandWordSize];
};
