// The progress window "WORKING": a modeless dialog of the window that runs a
// collection, with the phase in text 102 and, for some phases, a gauge 998.
#pragma once

#include <QPointer>
#include <memory>

#include "collect/progress.h"

namespace kivui {
class TDialog;
class TGauge;
class TWindow;
}  // namespace kivui

namespace collect {

class WorkingWindow : public Progress {
  public:
    explicit WorkingWindow(kivui::TWindow* parent);
    ~WorkingWindow() override;

    void Show(const char* text) override;
    void AddGauge(int range) override;
    void SetGaugeRange(int range) override;
    void SetGauge(int position) override;
    void StepGauge() override;
    void RemoveGauge() override;
    void Remove() override;

    // The dialog while it is open, for tests.
    kivui::TDialog* Dialog() const { return dialog_.get(); }

  private:
    kivui::TWindow* parent_;
    std::unique_ptr<kivui::TDialog> dialog_;
    QPointer<kivui::TGauge> gauge_;
};

}  // namespace collect
