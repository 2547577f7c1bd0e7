/*
 * Switches the custom controls off around one message box and leaves them on afterwards, whatever
 * the answer.
 */
#include "config/message.h"

#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"

int StandardMessageBox(QWidget* owner, const char* text, const char* caption, uint32_t style) {
    kivui::EnableCustomControls(false);
    const int answer = win::MessageBox(owner, text, caption, style);
    kivui::EnableCustomControls(true);
    return answer;
}
