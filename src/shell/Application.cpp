#include "Application.h"

#include <QWidget>
#include <exception>
#include <new>

#include "model/MapModel.h"
#include "platform/Dialogs.h"
#include "platform/OutOfMemory.h"

QString TApplication::FailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return OutOfMemoryMessage();
  } catch (const EMapError& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
  }
  return QStringLiteral("予期しないエラーが発生しました。");
}

// The commands that change the document build the new state before they
// make it current, so a failure leaves the document and the windows as they
// were, and the box can say so.
bool TApplication::Deliver(const std::function<bool()>& deliver) {
  try {
    return deliver();
  } catch (...) {
    const QString text = FailureText(std::current_exception());
    try {
      Dialogs().Error(QApplication::activeWindow(), text);
    } catch (...) {
      // Not even the box could be shown: the program goes on without it.
    }
  }
  return false;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  return Deliver([&] { return QApplication::notify(receiver, event); });
}
