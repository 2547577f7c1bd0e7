// The waiting cursor (the hourglass) over every window of the program while
// a long step runs. Calls nest; each BeginWaitCursor is undone by one
// EndWaitCursor, or use the WaitCursor object for one scope.
#pragma once

#include <QApplication>
#include <QCursor>

namespace kivui {

inline void BeginWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
inline void EndWaitCursor() { QApplication::restoreOverrideCursor(); }
inline bool IsWaitCursor() {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

class WaitCursor {
  public:
    WaitCursor() { BeginWaitCursor(); }
    ~WaitCursor() { EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace kivui
