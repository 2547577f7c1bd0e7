#include "collect/working.h"

#include "collect/resources.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

namespace collect {
namespace {
// The gauge's place in the window, in pixels.
constexpr int kGaugeX = 10, kGaugeY = 65, kGaugeWidth = 270, kGaugeHeight = 15, kGaugeMargin = 1;
}  // namespace

WorkingWindow::WorkingWindow(kivui::TWindow* parent) : parent_(parent) {}

WorkingWindow::~WorkingWindow() { Remove(); }

void WorkingWindow::Show(const char* text) {
    if (!dialog_) {
        dialog_ = std::make_unique<kivui::TDialog>(parent_, "WORKING");
        dialog_->Create();
    }
    dialog_->SetDlgItemText(kWorkingTextId, text);
    dialog_->show();
    dialog_->UpdateWindow();
}

void WorkingWindow::AddGauge(int range) {
    if (!dialog_ || gauge_) return;
    gauge_ = new kivui::TGauge(dialog_.get(), "", kGaugeId, kGaugeX, kGaugeY, kGaugeWidth,
                               kGaugeHeight, true, kGaugeMargin);
    gauge_->SetRange(0, range);
    gauge_->SetValue(0);
    gauge_->show();
}

void WorkingWindow::SetGaugeRange(int range) {
    if (gauge_) gauge_->SetRange(0, range);
}

void WorkingWindow::SetGauge(int position) {
    if (!gauge_) return;
    gauge_->SetValue(position);
    gauge_->repaint();
}

void WorkingWindow::StepGauge() {
    if (!gauge_) return;
    gauge_->DeltaValue(1);
    gauge_->repaint();
}

void WorkingWindow::RemoveGauge() { delete gauge_.data(); }

void WorkingWindow::Remove() {
    RemoveGauge();
    if (dialog_) {
        dialog_->Destroy();
        dialog_.reset();
    }
}

}  // namespace collect
