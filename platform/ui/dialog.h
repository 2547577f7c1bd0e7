// The dialog base: a dialog built from a template (registered by resource
// name, or given directly), with its controls made before the constructor of
// a derived dialog runs, so it can look them up by id at once. Execute runs it
// modally in a nested message loop and returns the code it was closed with;
// Create shows it modeless. SetupWindow runs when the window is made, before it
// shows. Commands from its controls arrive by id (see TWindow); OK and Cancel
// have the usual defaults. Enter clicks the focused push button, else the
// default button (else sends IDOK); Escape and the system menu's Close send
// IDCANCEL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialogunits.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

class QEventLoop;

namespace kivui {

enum class TransferDirection { GetData, SetData };

class TDialog : public TWindow {
  public:
    // A missing resource gives an empty dialog that cannot run: Execute
    // returns -1 and Create false, as DialogBox does.
    TDialog(QWidget* parent, const char* resourceName);
    TDialog(QWidget* parent, const DialogTemplate& dialogTemplate);
    ~TDialog() override;

    bool IsValid() const { return valid_; }
    const std::string& ResourceName() const { return resourceName_; }

    // Modal run: disables the parent's top-level window, shows the dialog and
    // runs a nested loop until CloseWindow; returns its code (-1: no dialog).
    virtual int Execute();
    // Modeless (and child dialogs such as property pages): set up, and shown
    // when the template has kDsVisible (else the caller shows it).
    bool Create() override;
    // Modal: ends the run with the code. Modeless: destroys the window.
    virtual void CloseWindow(int code = IDCANCEL);
    bool IsModal() const { return modal_; }
    // The code of the last close.
    int CloseCode() const { return closeCode_; }

    // Defaults of the standard buttons: CmOk asks CanClose, moves the
    // controls' data out (TransferData) and closes with IDOK; CmCancel closes
    // with IDCANCEL.
    virtual void CmOk();
    virtual void CmCancel();
    virtual bool CanClose() { return true; }
    bool EvCommand(int id, int notifyCode = BN_CLICKED) override;

    // The control with the id among the dialog's children, or null.
    QWidget* GetDlgItem(int id) const;
    template <class T>
    T* Item(int id) const {
        return dynamic_cast<T*>(GetDlgItem(id));
    }
    TListBox* ListBox(int id) const { return Item<TListBox>(id); }
    TEdit* Edit(int id) const { return Item<TEdit>(id); }
    TStatic* Static(int id) const { return Item<TStatic>(id); }
    TButton* Button(int id) const { return Item<TButton>(id); }
    TCheckBox* CheckBox(int id) const { return Item<TCheckBox>(id); }
    TRadioButton* RadioButton(int id) const { return Item<TRadioButton>(id); }
    TGauge* Gauge(int id) const { return Item<TGauge>(id); }

    // The dialog-item helpers. Texts are Latin-1; GetDlgItemText copies at
    // most size - 1 bytes and returns the bytes copied.
    bool SetDlgItemText(int id, const char* text);
    int GetDlgItemText(int id, char* buffer, int size) const;
    bool SetDlgItemInt(int id, long value);
    // The leading decimal number of the text; ok (when given) tells whether
    // there was one.
    long GetDlgItemInt(int id, bool* ok = nullptr) const;
    bool CheckDlgButton(int id, int state);
    int IsDlgButtonChecked(int id) const;
    // Checks check and unchecks the other buttons with ids first..last.
    bool CheckRadioButton(int first, int last, int check);
    bool EnableDlgItem(int id, bool enable);
    bool ShowDlgItem(int id, bool show);
    bool SetFocusItem(int id);

    // Dialog units of this dialog's font.
    const BaseUnits& Units() const { return units_; }
    QRect MapDialogRect(int x, int y, int cx, int cy) const;

    // Transfer: controls bound to buffers of the caller. SetupWindow fills the
    // controls from them, CmOk fills them from the controls.
    void TransferText(int id, char* buffer, int size);
    void TransferCheck(int id, uint16_t* state);
    virtual void TransferData(TransferDirection direction);

  protected:
    // Fills the bound controls (TransferData(SetData)); a derived dialog's
    // SetupWindow calls it first.
    void SetupWindow() override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void Build(const DialogTemplate* dialogTemplate);
    void PlaceWindow();

    struct Binding {
        int id;
        char* text;
        int size;
        uint16_t* check;
    };

    std::string resourceName_;
    bool valid_ = false;
    bool child_ = false;
    bool visibleStyle_ = false;
    BaseUnits units_{0, 0};
    QPoint position_;  // pixels, relative to the parent's client area
    std::vector<Binding> bindings_;
    bool modal_ = false;
    bool endRequested_ = false;
    int closeCode_ = IDCANCEL;
    QEventLoop* loop_ = nullptr;
};

}  // namespace kivui
